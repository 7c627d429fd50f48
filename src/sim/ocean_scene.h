#pragma once
// What the sensors of a simulated instrument see: a water column with a thermocline and
// a halocline, a semi-diurnal tide with a little swell, and a tidal current. The
// instrument is either lowered and raised through the column (a cast), moored at a
// fixed depth, or sitting on the bottom as a tide gauge.

#include "sim/random_source.h"

#include <cstdint>

namespace halvane::sim {

enum class Deployment { Cast, Moored, TideGauge };

// What a sensor channel measures.
enum class Quantity { Pressure, Temperature, Conductivity, SoundVelocity, EmX, EmY, Heading };

struct SensorReadings {
    double pressureDbar = 0.0;
    double temperatureC = 0.0;
    double salinityPsu = 0.0;
    double conductivityMsCm = 0.0;
    double soundVelocityMs = 0.0;
    double emXCmS = 0.0; // current components in the instrument's own frame
    double emYCmS = 0.0;
    double headingDeg = 0.0;
};

struct CastShape {
    double maxPressureDbar = 120.0;
    double speedDbarPerS = 1.0;
    double surfaceSoakS = 10.0;
};

class OceanScene {
public:
    OceanScene(Deployment deployment, CastShape cast = {}) : deployment_(deployment), cast_(cast) {}

    // Readings `runMs` after the instrument started sampling (a cast starts at the
    // surface) at absolute model time `modelMs` (tides and currents follow it).
    SensorReadings Read(std::int64_t runMs, std::int64_t modelMs, RandomSource& noise) const;

    // Pressure of the cast or mooring without noise.
    double PressureAt(std::int64_t runMs, std::int64_t modelMs) const;

    Deployment GetDeployment() const { return deployment_; }

private:
    Deployment deployment_;
    CastShape cast_;
};

// Water properties at a depth (no noise).
double TemperatureAtDepth(double pressureDbar);
double SalinityAtDepth(double pressureDbar);
// Conductivity (mS/cm) of sea water, from the practical salinity scale with the pressure
// term left out; close enough for a simulated sensor.
double ConductivityFromSalinity(double salinity, double temperatureC);
// Speed of sound in sea water (Mackenzie's nine-term equation, depth taken as pressure).
double SoundVelocity(double temperatureC, double salinity, double pressureDbar);

} // namespace halvane::sim
