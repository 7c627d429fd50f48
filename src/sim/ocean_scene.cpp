/*
 * Turns a run time and a model time into one set of sensor readings. Read takes a noiseless
 * pressure from PressureAt, looks up temperature and salinity at that pressure, and works out
 * conductivity and sound velocity from them, so the channels agree with one another. Current and
 * heading follow model time only, apart from noise. The noise comes from the caller's
 * RandomSource, so adding or reordering draws changes the values that later channels get.
 */
#include "sim/ocean_scene.h"

#include <cmath>
#include <numbers>

namespace halvane::sim {

namespace {

constexpr double kTidePeriodS = 12.42 * 3600.0;
constexpr double kSwellPeriodS = 8.0;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

double TideLevel(double modelS) {
    return 1.6 * std::cos(kTwoPi * modelS / kTidePeriodS) + 0.04 * std::sin(kTwoPi * modelS / kSwellPeriodS);
}

// Practical salinity from the conductivity ratio at temperature t (PSS-78 without the
// pressure term).
double SalinityFromRatio(double r, double t) {
    const double rt = 0.6766097 + t * (2.00564e-2 + t * (1.104259e-4 + t * (-6.9698e-7 + t * 1.0031e-9)));
    const double rr = r / rt;
    const double s = std::sqrt(rr);
    const double base = 0.0080 + s * (-0.1692 + s * (25.3851 + s * (14.0941 + s * (-7.0261 + s * 2.7081))));
    const double dt = t - 15.0;
    const double correction =
        dt / (1.0 + 0.0162 * dt) *
        (0.0005 + s * (-0.0056 + s * (-0.0066 + s * (-0.0375 + s * (0.0636 + s * -0.0144)))));
    return base + correction;
}

} // namespace

// A smooth step centred on 35 dbar: close to 18 degrees at the surface, 12.25 at 35 dbar and
// approaching 6.5 below.
double TemperatureAtDepth(double p) {
    return 6.5 + 11.5 * 0.5 * (1.0 - std::tanh((p - 35.0) / 12.0));
}

double SalinityAtDepth(double p) {
    return 34.1 + 0.9 * (1.0 - std::exp(-p / 60.0));
}

double ConductivityFromSalinity(double salinity, double temperatureC) {
    // Bisection on the conductivity ratio: salinity grows monotonically with it.
    double lo = 0.0;
    double hi = 3.0;
    // Each pass halves the interval, so sixty passes take its width of 3 down to the limit of a
    // double. The ratio is then scaled by 42.914 mS/cm, the conductivity at salinity 35 and 15
    // degrees, where the ratio is 1.
    for (int i = 0; i < 60; ++i) {
        const double mid = 0.5 * (lo + hi);
        (SalinityFromRatio(mid, temperatureC) < salinity ? lo : hi) = mid;
    }
    return 42.914 * 0.5 * (lo + hi);
}

double SoundVelocity(double t, double s, double p) {
    const double d = p; // metres and decibars differ by about one percent here
    return 1448.96 + 4.591 * t - 5.304e-2 * t * t + 2.374e-4 * t * t * t + 1.340 * (s - 35.0) + 1.630e-2 * d +
           1.675e-7 * d * d - 1.025e-2 * t * (s - 35.0) - 7.139e-13 * t * d * d * d;
}

double OceanScene::PressureAt(std::int64_t runMs, std::int64_t modelMs) const {
    const double modelS = static_cast<double>(modelMs) / 1000.0;
    switch (deployment_) {
    case Deployment::Cast: {
        const double runS = static_cast<double>(runMs) / 1000.0;
        const double legS = cast_.maxPressureDbar / cast_.speedDbarPerS;
        const double cycleS = cast_.surfaceSoakS + 2.0 * legS;
        // The cast repeats without end, and a negative run time counts as the start. With the
        // default shape a leg takes 120 s and a cycle 250 s. At 200 s the instrument has travelled
        // 190 dbar, so it is on the way up at 240 - 190 = 50, and 50.3 is returned.
        const double inCycle = std::fmod(std::max(runS, 0.0), cycleS);
        if (inCycle < cast_.surfaceSoakS) {
            return 0.3;
        }
        const double travelled = (inCycle - cast_.surfaceSoakS) * cast_.speedDbarPerS;
        const double down =
            travelled <= cast_.maxPressureDbar ? travelled : 2.0 * cast_.maxPressureDbar - travelled;
        return 0.3 + down;
    }
    case Deployment::Moored:
        return 25.0 + TideLevel(modelS);
    case Deployment::TideGauge:
        return 8.0 + TideLevel(modelS);
    }
    return 0.0;
}

SensorReadings OceanScene::Read(std::int64_t runMs, std::int64_t modelMs, RandomSource& noise) const {
    SensorReadings r;
    const double modelS = static_cast<double>(modelMs) / 1000.0;
    const double p = PressureAt(runMs, modelMs);
    r.pressureDbar = p + noise.Gaussian(0.01);
    r.temperatureC = TemperatureAtDepth(p) + noise.Gaussian(0.002);
    r.salinityPsu = SalinityAtDepth(p);
    // Uses the temperature with its noise, so salinity recomputed from the two channels stays
    // close to the profile.
    r.conductivityMsCm = ConductivityFromSalinity(r.salinityPsu, r.temperatureC) + noise.Gaussian(0.002);
    r.soundVelocityMs = SoundVelocity(r.temperatureC, r.salinityPsu, p) + noise.Gaussian(0.01);

    // A tidal current that turns with the tide, seen from an instrument that swings.
    const double phase = kTwoPi * modelS / kTidePeriodS;
    // Runs from 3 cm/s at the turn of the tide, where the direction flips by 180 degrees, to 38 at
    // full flow.
    const double speed = 35.0 * std::abs(std::cos(phase)) + 3.0;
    const double directionDeg = std::cos(phase) >= 0.0 ? 45.0 : 225.0;
    r.headingDeg = std::fmod(120.0 + 25.0 * std::sin(kTwoPi * modelS / 600.0) + 360.0, 360.0);
    const double relative = (directionDeg - r.headingDeg) * std::numbers::pi / 180.0;
    r.emXCmS = speed * std::sin(relative) + noise.Gaussian(0.5);
    r.emYCmS = speed * std::cos(relative) + noise.Gaussian(0.5);
    // Heading noise is added only after the current has been resolved into x and y, so those
    // follow the true heading. Adding 360 before fmod keeps the result from going negative.
    r.headingDeg = std::fmod(r.headingDeg + noise.Gaussian(0.2) + 360.0, 360.0);
    return r;
}

} // namespace halvane::sim
