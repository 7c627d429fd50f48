// A line is drawn by the stretch it lights on each pixel line: the least to the greatest
// reading of its points there, widened to where it enters and leaves.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <vector>

#include "app/line_thinning.h"

namespace halvane::app {

// Stretches by their numbers in failure messages.
void PrintTo(const PixelSpan& s, std::ostream* out) {
    *out << "line " << s.Line << ": " << s.From << " .. " << s.To;
}

namespace {

using Line = std::vector<PixelPoint>;
using Spans = std::vector<PixelSpan>;
constexpr double kGap = std::numeric_limits<double>::quiet_NaN();

bool SameSpans(const Spans& a, const Spans& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].Line != b[i].Line || std::abs(a[i].From - b[i].From) > 1e-9 ||
            std::abs(a[i].To - b[i].To) > 1e-9) {
            return false;
        }
    }
    return true;
}

TEST(LineThinning, EachPixelLineGetsTheStretchTheLineLightsOnIt) {
    struct Case {
        const char* what;
        PixelLines lines;
        Line points;
        Spans lit;
    };
    const Case cases[] = {
        {"a run in one column spans its least to its greatest, wherever it starts and ends",
         PixelLines::Columns,
         {{10.1, 50}, {10.2, 20}, {10.4, 70}, {10.5, 90}, {10.6, 10}, {10.9, 40}},
         {{10, 10, 90}}},
        {"a column is widened to where the line leaves it, the next starts where it enters",
         PixelLines::Columns,
         {{3.5, 5}, {4.5, 9}},
         {{3, 5, 7}, {4, 7, 9}}},
        {"columns passed through on the way get their part of the segment",
         PixelLines::Columns,
         {{1.5, 0}, {4.5, 30}},
         {{1, 0, 5}, {2, 5, 15}, {3, 15, 25}, {4, 25, 30}}},
        {"coming back to a column later lights another stretch there",
         PixelLines::Columns,
         {{5.2, 1}, {6.2, 3}, {5.8, 8}},
         {{5, 1, 2.6}, {6, 2.6, 5.5}, {5, 5.5, 8}}},
        {"a profile gathers along rows and spans across",
         PixelLines::Rows,
         {{100, 7.0}, {40, 7.2}, {300, 7.3}, {120, 7.4}, {130, 7.9}, {90, 8.1}},
         {{7, 40, 300}, {8, 90, 110}}},
        {"a gap breaks the line",
         PixelLines::Columns,
         {{1.1, 1}, {1.2, 5}, {1.4, kGap}, {1.5, 2}, {2.5, 6}},
         {{1, 1, 5}, {1, 2, 4}, {2, 4, 6}}},
        {"a point alone lights its pixel", PixelLines::Rows, {{4, 4.5}}, {{4, 4, 4}}},
        {"nothing", PixelLines::Rows, {}, {}},
    };
    for (const Case& c : cases) {
        const Spans lit = ThinnedSpans(c.points, c.lines, -100, 100);
        EXPECT_TRUE(SameSpans(lit, c.lit)) << c.what << "\n" << ::testing::PrintToString(lit);
    }
}

// A point far out of sight (an axis scaled by hand) is not walked to pixel by pixel: only
// the lines in sight get stretches.
TEST(LineThinning, OnlyPixelLinesInSightGetStretches) {
    const Spans lit = ThinnedSpans({{-1e12, 0}, {5.5, 10}, {1e12, 20}}, PixelLines::Columns, 0, 10);
    ASSERT_EQ(lit.size(), 11U);
    for (int line = 0; line <= 10; ++line) {
        EXPECT_EQ(lit[static_cast<std::size_t>(line)].Line, line);
        EXPECT_NEAR(lit[static_cast<std::size_t>(line)].From, 10, 1e-6);
    }
}

// 1441 readings of a noisy sensor across a chart 20 pixels wide: one stretch per column,
// each spanning at least the readings the column had.
TEST(LineThinning, ACrowdedSeriesShrinksToOneStretchPerColumnWithAtLeastItsReadings) {
    Line points;
    for (int i = 0; i < 1441; ++i) {
        points.push_back({20.0 * i / 1441.0, 100.0 + 50.0 * std::sin(i * 1.7)});
    }
    const Spans lit = ThinnedSpans(points, PixelLines::Columns, 0, 19);
    ASSERT_EQ(lit.size(), 20U);
    for (int column = 0; column < 20; ++column) {
        double low = 1e9;
        double high = -1e9;
        for (const PixelPoint& p : points) {
            if (std::floor(p.X) == column) {
                low = std::min(low, p.Y);
                high = std::max(high, p.Y);
            }
        }
        const PixelSpan& s = lit[static_cast<std::size_t>(column)];
        EXPECT_EQ(s.Line, column);
        EXPECT_LE(s.From, low);
        EXPECT_GE(s.To, high);
        EXPECT_GT(s.From, 50 - 1e-9);
        EXPECT_LT(s.To, 150 + 1e-9);
    }
}

} // namespace
} // namespace halvane::app
