#include "seawater/conversions.h"
#include "seawater/salinity.h"

#include <gtest/gtest.h>

namespace halvane {
namespace {

constexpr double kT68 = 1.00024;

struct SalinityCheck {
    double ratio; // C / 42.914
    double t68;
    double pressure;
    double salinity;
};

// PSS-78 check values of UNESCO Technical Papers in Marine Science 44 (Fofonoff & Millard
// 1983), published to 1e-6; half a unit in the last place is the tolerance.
constexpr double kSalinityTolerance = 0.0000005;
// Conductivity-ratio check values of the same publication, also to 1e-6, so the tolerance
// on conductivity is half a unit of the ratio times 42.914 mS/cm.
constexpr double kConductivityTolerance = 0.0000005 * kStandardConductivity;

TEST(PracticalSalinity, ReproducesPss78CheckValues) {
    const SalinityCheck table[] = {
        {1.0, 15, 0, 35.000000},
        {1.2, 20, 2000, 37.245628},
        {0.65, 5, 1500, 27.995347},
    };
    for (const auto& check : table) {
        EXPECT_NEAR(PracticalSalinity(check.t68 / kT68, check.pressure, check.ratio * kStandardConductivity),
                    check.salinity, kSalinityTolerance)
            << "R " << check.ratio << ", T68 " << check.t68 << ", " << check.pressure << " dbar";
    }
}

TEST(PracticalSalinity, ReproducesDeepCheckValue) {
    // Same publication: R = 1.888091 at T68 = 40, 10000 dbar is S = 40.0000. R is given to
    // 1e-6, which alone moves S by 1.1e-5, so the tolerance is that.
    EXPECT_NEAR(PracticalSalinity(40.0 / kT68, 10000.0, 1.888091 * kStandardConductivity), 40.0, 0.000011);
}

TEST(ConductivityFromSalinity, ReproducesPss78CheckValues) {
    const SalinityCheck table[] = {
        {0.654990, 10, 0, 25}, {0.506244, 0, 1000, 25},   {0.662975, 10, 1000, 25},
        {1.000073, 10, 0, 40}, {1.529967, 30, 0, 40}, {1.888091, 40, 10000, 40}, {1.0, 15, 0, 35},
    };
    for (const auto& check : table) {
        EXPECT_NEAR(ConductivityFromSalinity(check.salinity, check.t68 / kT68, check.pressure),
                    check.ratio * kStandardConductivity, kConductivityTolerance)
            << "S " << check.salinity << ", T68 " << check.t68 << ", " << check.pressure << " dbar";
    }
}

TEST(ConductivityFromSalinity, InvertsPracticalSalinityOverTheScaleRange) {
    // Eleven Newton steps reach full double precision; 1e-9 mS/cm leaves room for rounding.
    for (double s : {2.0, 10.0, 25.0, 35.0, 42.0}) {
        for (double t : {-2.0, 0.0, 15.0, 35.0}) {
            for (double p : {0.0, 3000.0, 10000.0}) {
                const double c = ConductivityFromSalinity(s, t, p);
                EXPECT_NEAR(PracticalSalinity(t, p, c), s, 1e-9) << s << " " << t << " " << p;
            }
        }
    }
}

TEST(ConductivityFromSalinity, GivesZeroForFreshWater) {
    // The inversion has no root at S <= 0; zero conductivity is the physical limit.
    EXPECT_EQ(ConductivityFromSalinity(0.0, 10.0, 0.0), 0.0);
    EXPECT_EQ(ConductivityFromSalinity(-1.0, 10.0, 0.0), 0.0);
}

TEST(PracticalSalinity, ZeroConductivityGivesTheScaleConstant) {
    // 0.008 + 0.0005 dT / (1 + 0.0162 dT), dT = T68 - 15: exact at 15 degC, negative at 0.
    EXPECT_NEAR(PracticalSalinity(15.0 / kT68, 0.0, 0.0), 0.008, 1e-15);
    const double dT = -15.0;
    EXPECT_NEAR(PracticalSalinity(0.0, 0.0, 0.0), 0.008 + 0.0005 * dT / (1 + 0.0162 * dT), 1e-15);
    EXPECT_NEAR(PracticalSalinity(0.0, 0.0, 0.0), -0.0019, 0.00005);
    // Not clamped: pressure does not matter when the ratio is zero, and no NaN appears.
    EXPECT_NEAR(PracticalSalinity(15.0 / kT68, 5000.0, 0.0), 0.008, 1e-15);
}

TEST(PracticalSalinity, IsNotClampedToTheScaleRange) {
    // The calculator's default entry 42.914 mS/cm at 0 degC lies far above the scale.
    const double s = PracticalSalinity(0.0, 0.0, kStandardConductivity);
    EXPECT_GT(s, 50.0);
    EXPECT_LT(s, 60.0);
}

} // namespace
} // namespace halvane
