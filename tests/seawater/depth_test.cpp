#include "seawater/conversions.h"
#include "seawater/depth.h"

#include <gtest/gtest.h>

namespace halvane {
namespace {

struct DepthCheck {
    double lat;
    double pressure;
    double depth;
};

// UNESCO Technical Papers in Marine Science 44 (Fofonoff & Millard 1983), depth table:
// values are published to 0.01 m, so half of that is the tolerance.
constexpr double kTableTolerance = 0.005;

TEST(UnescoDepth, ReproducesPublishedTable) {
    const DepthCheck table[] = {
        {0, 500, 496.65},    {30, 500, 496.00},    {45, 500, 495.34},    {90, 500, 494.03},
        {0, 5000, 4915.04},  {30, 5000, 4908.56},  {45, 5000, 4902.08},  {90, 5000, 4889.13},
        {0, 10000, 9725.47}, {30, 10000, 9712.65}, {45, 10000, 9699.84}, {90, 10000, 9674.23},
    };
    for (const auto& check : table) {
        EXPECT_NEAR(UnescoDepth(check.pressure, check.lat), check.depth, kTableTolerance)
            << "lat " << check.lat << ", " << check.pressure << " dbar";
    }
}

TEST(UnescoDepth, ReproducesCheckValueAtThirtyDegrees) {
    // Same publication, check value given to 1 mm.
    EXPECT_NEAR(UnescoDepth(10000.0, 30.0), 9712.653, 0.0005);
}

TEST(UnescoDepth, IsZeroAtTheSurfaceAndNegativeAbove) {
    for (double lat : {-90.0, -30.0, 0.0, 50.432, 90.0}) {
        EXPECT_EQ(UnescoDepth(0.0, lat), 0.0) << lat;
        EXPECT_LT(UnescoDepth(-10.0, lat), 0.0) << lat;
    }
}

TEST(LocalGravity, MatchesEquatorAndPoleValues) {
    // Constants of the gravity formula itself: 9.780318 at the equator, x (1 + 0.0052788 +
    // 0.0000236) at the poles.
    EXPECT_DOUBLE_EQ(LocalGravity(0.0), 9.780318);
    EXPECT_NEAR(LocalGravity(90.0), 9.780318 * 1.0053024, 1e-12);
    EXPECT_NEAR(LocalGravity(-45.0), LocalGravity(45.0), 1e-15);
    EXPECT_DOUBLE_EQ(PressureToKgPerCm2(1000.0, 0.0), 1000.0 / 9.780318);
}

} // namespace
} // namespace halvane
