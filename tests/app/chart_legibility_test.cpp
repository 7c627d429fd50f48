// Chart labels that never run together, stacked axes with room for their labels, and
// series colours that stand out from the chart's navy.
#include <gtest/gtest.h>

#include <cmath>

#include "app/chart_legibility.h"

namespace halvane::app {
namespace {

// Pixel positions of the ticks a step puts on [lower, upper] drawn over `length` pixels.
std::vector<double> TickPixels(double lower, double upper, double step, int length) {
    std::vector<double> pixels;
    for (double tick = std::ceil(lower / step) * step; tick <= upper + step * 1e-9; tick += step) {
        pixels.push_back((tick - lower) / (upper - lower) * length);
    }
    return pixels;
}

TEST(AxisLabels, NeverCloserThanALabelAndAGapWhateverTheRangeAndLength) {
    // Ranges as a quiet sensor, a pressure sweep and an hour of samples give them.
    const double ranges[][2] = {{1480.0, 1485.0}, {-0.03, 0.04}, {0, 2500}, {12.3456, 12.4}, {0, 3600}};
    const int lengths[] = {40, 120, 250, 320, 800, 1900};
    const int extent = 42; // "1485.00" in an 8-point font
    const int gap = 10;
    for (const auto& r : ranges) {
        for (const int length : lengths) {
            const int most = MaxLabelCount(length, extent, gap);
            const double step = ValueTickStep(r[1] - r[0], most, 0.01);
            const std::vector<double> pixels = TickPixels(r[0], r[1], step, length);
            EXPECT_LE(static_cast<int>(pixels.size()), most + 1) << r[0] << ".." << r[1] << " on " << length;
            EXPECT_FALSE(pixels.empty() && length >= 250) << "a long axis has labels";
            for (std::size_t i = 1; i < pixels.size(); ++i) {
                EXPECT_GE(pixels[i] - pixels[i - 1], extent + gap - 1e-6)
                    << r[0] << ".." << r[1] << " on " << length << " px, step " << step;
            }
        }
    }
}

TEST(AxisLabels, StepsAreRoundNumbersNoFinerThanTheLeastStep) {
    struct Case {
        double range;
        int maxLabels;
        double least;
        double step;
    };
    const Case cases[] = {
        {5.0, 5, 0.1, 1.0},   {5.0, 2, 0.1, 2.5}, {0.07, 7, 0.1, 0.1}, {2500, 4, 0.1, 1000},
        {1.0, 100, 0.1, 0.1}, {0.0, 4, 0.1, 1.0}, {37, 3, 1, 20},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(ValueTickStep(c.range, c.maxLabels, c.least), c.step)
            << c.range << " / " << c.maxLabels;
    }
    EXPECT_EQ(MaxLabelCount(10, 42, 10), 0);
    EXPECT_GT(ValueTickStep(2500, 0, 0.1), 2500) << "an axis too short for two labels gets one";
    EXPECT_GT(TimeTickStep(3600, 0), 3600);
}

TEST(AxisLabels, TimeStepsAreWholeClockUnits) {
    struct Case {
        double seconds;
        int maxLabels;
        double step;
    };
    const Case cases[] = {
        {60, 6, 10},
        {60, 5, 15},
        {3600, 4, 900},
        {3600, 5, 900},
        {86400, 5, 21600},
        {7 * 86400, 3, 604800},
        {100 * 86400, 2, 56 * 86400},
        {3, 10, 1},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(TimeTickStep(c.seconds, c.maxLabels), c.step) << c.seconds << " / " << c.maxLabels;
    }
}

TEST(StackedAxes, EachAxisGetsItsOwnWidthAndAtLeastTheStandardSpacing) {
    EXPECT_EQ(StackedAxisOffsets({}, 60), (std::vector<int>{0}));
    EXPECT_EQ(StackedAxisOffsets({45, 45}, 60), (std::vector<int>{0, 60, 120}));
    EXPECT_EQ(StackedAxisOffsets({72, 45, 90}, 60), (std::vector<int>{0, 72, 132, 222}));
}

TEST(StackedAxes, AsManyFitAsLeaveThePlotAThirdOfTheRoom) {
    const std::vector<int> thirty = StackedAxisOffsets(std::vector<int>(30, 45), 60);
    struct Case {
        std::vector<int> offsets;
        int extent;
        int fit;
    };
    const Case cases[] = {
        {{0}, 500, 0},            // no axis
        {{0, 60, 120}, 500, 2},   // all fit
        {{0, 60, 120}, 180, 2},   // exactly: 120 for axes, 60 for the plot
        {{0, 60, 120}, 178, 1},   // 119 px for axes
        {thirty, 615, 6},         // 410 px for axes of 60
        {thirty, 1800 + 900, 30}, //
        {{0, 60, 120}, 90, 0},    // the plot keeps its least 40 px
        {{0, 60, 120}, 100, 1},   //
        {{0, 60, 120}, 0, 0},     // no room at all
        {{0, 60, 120}, -50, 0},   //
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StackedAxesThatFit(c.offsets, c.extent), c.fit)
            << c.extent << " px, " << c.offsets.size() - 1;
    }
}

TEST(SeriesColours, DimLinesAreLightenedUntilTheyStandOutAndBrightOnesAreKept) {
    const Rgb navy{0, 0, 64};
    const Rgb grey{128, 128, 128};
    const Rgb darkGreen{0, 128, 0};
    const Rgb green{0, 255, 0};
    EXPECT_EQ(WithContrast(green, navy, kSolidLineContrast), green);
    for (const Rgb dim : {grey, darkGreen}) {
        const Rgb lit = WithContrast(dim, navy, kDottedLineContrast);
        EXPECT_GE(ContrastRatio(lit, navy), kDottedLineContrast);
        EXPECT_GE(lit.Red, dim.Red);
        EXPECT_GE(lit.Green, dim.Green);
        EXPECT_NE(lit, dim);
    }
    // The hue stays: the green stays greener than it is red.
    const Rgb litGreen = WithContrast(darkGreen, navy, kDottedLineContrast);
    EXPECT_GT(litGreen.Green, litGreen.Red);
    EXPECT_NEAR(ContrastRatio({0, 0, 0}, {255, 255, 255}), 21.0, 1e-9);
}

} // namespace
} // namespace halvane::app
