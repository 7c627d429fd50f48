#include "seawater/conversions.h"
#include "seawater/density.h"

#include <gtest/gtest.h>

#include <cmath>

namespace halvane {
namespace {

struct DensityCheck {
    double salinity;
    double t68;
    double pressure; // dbar
    double density;  // kg/m^3
};

// EOS-80 check values (UNESCO Technical Papers in Marine Science 44, Fofonoff & Millard
// 1983), published to 1e-5 kg/m^3; half a unit in the last place is the tolerance.
constexpr double kCheckTolerance = 0.000005;

TEST(DensityAnomaly, ReproducesEos80CheckValues) {
    const DensityCheck table[] = {
        {0, 5, 0, 999.96675},       {0, 5, 10000, 1044.12802},   {0, 25, 0, 997.04796},
        {0, 25, 10000, 1037.90204}, {35, 5, 0, 1027.67547},      {35, 5, 10000, 1069.48914},
        {35, 25, 0, 1023.34306},    {35, 25, 10000, 1062.53817},
    };
    for (const auto& check : table) {
        const double t90 = Its90FromIpts68(check.t68);
        EXPECT_NEAR(DensityAnomaly(t90, check.pressure, check.salinity), check.density - 1000.0,
                    kCheckTolerance)
            << "S " << check.salinity << ", T68 " << check.t68 << ", " << check.pressure << " dbar";
    }
}

TEST(DensityAnomaly, TreatsNegativeSalinityAsHavingNoSquareRoot) {
    // The S^1.5 terms vanish instead of producing NaN; the linear terms still count, so a
    // reading just below zero lies just below fresh water's density.
    const double fresh = DensityAnomaly(10.0, 100.0, 0.0);
    const double slightlyNegative = DensityAnomaly(10.0, 100.0, -0.002);
    EXPECT_LT(slightlyNegative, fresh);
    EXPECT_NEAR(slightlyNegative, fresh, 0.005);
}

// Pressure just below the pole where 1 - p / K changes sign, found by bisection.
double PressureBelowCompressionPole(double t, double s) {
    double below = 1.0e4;
    double above = 1.0e6;
    for (int i = 0; i < 200; ++i) {
        const double middle = 0.5 * (below + above);
        (DensityAnomaly(t, middle, s) > -1000.0 ? below : above) = middle;
    }
    return below;
}

TEST(DensityAnomaly, ReturnsMinusThousandWhereCompressionVanishes) {
    // At warm temperatures the bulk modulus pressure term is negative, so far beyond the
    // equation's range 1 - p / K crosses zero. Around that pole the result must stay finite,
    // and where the compression is exactly zero it must be -1000 rather than infinity.
    int exactZeros = 0;
    for (double t = 24.0; t <= 34.0; t += 0.5) {
        const double pole = PressureBelowCompressionPole(t, 35.0);
        ASSERT_GT(DensityAnomaly(t, pole, 35.0), 1.0e6) << t;
        double pressure = pole;
        for (int i = 0; i < 20; ++i) {
            pressure = std::nextafter(pressure, 0.0);
        }
        for (int i = 0; i < 40; ++i) {
            const double sigma = DensityAnomaly(t, pressure, 35.0);
            ASSERT_TRUE(std::isfinite(sigma)) << t << " degC, " << pressure << " dbar";
            exactZeros += sigma == -1000.0 ? 1 : 0;
            pressure = std::nextafter(pressure, 1.0e9);
        }
    }
    EXPECT_GT(exactZeros, 0);
}

} // namespace
} // namespace halvane
