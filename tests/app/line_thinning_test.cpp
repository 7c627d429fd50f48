// A thinned line is drawn as one segment across each run of consecutive points on one
// pixel line (from its least to its greatest reading) and the line's own segments from run
// to run.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <vector>

#include "app/line_thinning.h"

namespace halvane::app {

// Segments as their end points in failure messages.
void PrintTo(const PixelSegment& s, std::ostream* out) {
    *out << "(" << s.From.X << ", " << s.From.Y << ")-(" << s.To.X << ", " << s.To.Y << ")";
}

namespace {

using Line = std::vector<PixelPoint>;
using Segments = std::vector<PixelSegment>;
constexpr double kGap = std::numeric_limits<double>::quiet_NaN();

TEST(LineThinning, EachRunBecomesOneSegmentAcrossAndRunsAreJoinedAsTheLineJoinsThem) {
    struct Case {
        const char* what;
        PixelLines lines;
        Line points;
        Segments drawn;
    };
    const Case cases[] = {
        {"a run in one column spans its least to its greatest, wherever it starts and ends",
         PixelLines::Columns,
         {{10.1, 50}, {10.2, 20}, {10.4, 70}, {10.5, 90}, {10.6, 10}, {10.9, 40}},
         {{{10.6, 10}, {10.5, 90}}}},
        {"the next column is reached from the run's last point",
         PixelLines::Columns,
         {{3.0, 5}, {3.3, 9}, {3.9, 1}, {4.2, 6}, {4.6, 2}},
         {{{3.9, 1}, {3.3, 9}}, {{3.9, 1}, {4.2, 6}}, {{4.6, 2}, {4.2, 6}}}},
        {"one point per column is the line itself",
         PixelLines::Columns,
         {{1.5, 4}, {2.5, 8}, {3.5, 2}},
         {{{1.5, 4}, {2.5, 8}}, {{2.5, 8}, {3.5, 2}}}},
        {"coming back to a column later starts a run of its own",
         PixelLines::Columns,
         {{5.1, 1}, {5.2, 9}, {6.1, 3}, {5.7, 8}, {5.8, 0}},
         {{{5.1, 1}, {5.2, 9}}, {{5.2, 9}, {6.1, 3}}, {{6.1, 3}, {5.7, 8}}, {{5.8, 0}, {5.7, 8}}}},
        {"a profile gathers along rows and spans across",
         PixelLines::Rows,
         {{100, 7.0}, {40, 7.2}, {300, 7.3}, {120, 7.4}, {130, 7.9}, {90, 8.1}},
         {{{40, 7.2}, {300, 7.3}}, {{130, 7.9}, {90, 8.1}}}},
        {"a gap breaks the line and ends the run before it",
         PixelLines::Columns,
         {{1.1, 1}, {1.2, 5}, {1.4, kGap}, {1.5, 2}, {2.6, 6}},
         {{{1.1, 1}, {1.2, 5}}, {{1.5, 2}, {2.6, 6}}}},
        {"negative pixels gather on their own line",
         PixelLines::Columns,
         {{-0.5, 1}, {-0.2, 2}, {0.2, 3}},
         {{{-0.5, 1}, {-0.2, 2}}, {{-0.2, 2}, {0.2, 3}}}},
        {"a lone point draws nothing", PixelLines::Rows, {{4, 4}}, {}},
        {"nothing", PixelLines::Rows, {}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ThinnedSegments(c.points, c.lines), c.drawn) << c.what;
    }
}

// 1441 readings of a noisy sensor across a chart 20 pixels wide: about two segments per
// column are left, and each column still spans the readings it had.
TEST(LineThinning, ACrowdedSeriesShrinksToAboutTwoSegmentsPerColumnWithTheSameSpan) {
    Line points;
    for (int i = 0; i < 1441; ++i) {
        points.push_back({20.0 * i / 1441.0, 100.0 + 50.0 * std::sin(i * 1.7)});
    }
    const Segments drawn = ThinnedSegments(points, PixelLines::Columns);
    EXPECT_LE(drawn.size(), 2U * 20U);
    for (int column = 0; column < 20; ++column) {
        double low = 1e9, high = -1e9, drawnLow = 1e9, drawnHigh = -1e9;
        for (const PixelPoint& p : points) {
            if (std::floor(p.X) == column) {
                low = std::min(low, p.Y);
                high = std::max(high, p.Y);
            }
        }
        for (const PixelSegment& s : drawn) {
            for (const PixelPoint& p : {s.From, s.To}) {
                if (std::floor(p.X) == column) {
                    drawnLow = std::min(drawnLow, p.Y);
                    drawnHigh = std::max(drawnHigh, p.Y);
                }
            }
        }
        EXPECT_EQ(drawnLow, low) << column;
        EXPECT_EQ(drawnHigh, high) << column;
    }
}

} // namespace
} // namespace halvane::app
