// A thinned line keeps, for each run of consecutive points on one pixel line, the first
// and last point and the least and greatest reading across it, in their order.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "app/line_thinning.h"

namespace halvane::app {
namespace {

using Line = std::vector<PixelPoint>;
constexpr double kGap = std::numeric_limits<double>::quiet_NaN();

bool SameLine(const Line& a, const Line& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const bool gapA = std::isnan(a[i].X) || std::isnan(a[i].Y);
        const bool gapB = std::isnan(b[i].X) || std::isnan(b[i].Y);
        if (gapA != gapB || (!gapA && !(a[i] == b[i]))) {
            return false;
        }
    }
    return true;
}

TEST(LineThinning, KeepsFirstExtremesAndLastOfEachRunOnOnePixelLine) {
    struct Case {
        const char* what;
        PixelLines lines;
        Line points;
        Line kept;
    };
    const Case cases[] = {
        {"a run in one column keeps its least and greatest in the order they came",
         PixelLines::Columns,
         {{10.1, 50}, {10.2, 20}, {10.4, 70}, {10.5, 90}, {10.6, 10}, {10.9, 40}},
         {{10.1, 50}, {10.5, 90}, {10.6, 10}, {10.9, 40}}},
        {"first or last being an extreme is not kept twice",
         PixelLines::Columns,
         {{3.0, 5}, {3.3, 9}, {3.5, 7}, {3.9, 1}},
         {{3.0, 5}, {3.3, 9}, {3.9, 1}}},
        {"one point per column stays as it is",
         PixelLines::Columns,
         {{1.5, 4}, {2.5, 8}, {3.5, 2}},
         {{1.5, 4}, {2.5, 8}, {3.5, 2}}},
        {"coming back to a column later starts a run of its own",
         PixelLines::Columns,
         {{5.1, 1}, {5.2, 9}, {6.1, 3}, {5.7, 8}, {5.8, 0}},
         {{5.1, 1}, {5.2, 9}, {6.1, 3}, {5.7, 8}, {5.8, 0}}},
        {"a profile gathers along rows and keeps the extremes across",
         PixelLines::Rows,
         {{100, 7.0}, {40, 7.2}, {300, 7.3}, {120, 7.4}, {130, 7.9}, {90, 8.1}},
         {{100, 7.0}, {40, 7.2}, {300, 7.3}, {130, 7.9}, {90, 8.1}}},
        {"a gap is kept and ends the run before it",
         PixelLines::Columns,
         {{1.1, 1}, {1.2, 5}, {1.3, 3}, {1.4, kGap}, {1.5, 2}, {1.6, 6}, {1.7, 4}},
         {{1.1, 1}, {1.2, 5}, {1.3, 3}, {1.4, kGap}, {1.5, 2}, {1.6, 6}, {1.7, 4}}},
        {"negative pixels gather on their own line",
         PixelLines::Columns,
         {{-0.5, 1}, {-0.2, 2}, {0.2, 3}},
         {{-0.5, 1}, {-0.2, 2}, {0.2, 3}}},
        {"nothing", PixelLines::Rows, {}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(SameLine(ThinnedLine(c.points, c.lines), c.kept)) << c.what;
    }
}

// 1441 readings of a noisy sensor across a chart 20 pixels wide: a few points per column
// are left, and every column still spans the readings it had.
TEST(LineThinning, ACrowdedSeriesShrinksToAFewPointsPerColumnWithTheSameSpan) {
    Line points;
    for (int i = 0; i < 1441; ++i) {
        points.push_back({20.0 * i / 1441.0, 100.0 + 50.0 * std::sin(i * 1.7)});
    }
    const Line kept = ThinnedLine(points, PixelLines::Columns);
    EXPECT_LE(kept.size(), 4U * 20U);
    for (int column = 0; column < 20; ++column) {
        double low = 1e9, high = -1e9, keptLow = 1e9, keptHigh = -1e9;
        for (const PixelPoint& p : points) {
            if (std::floor(p.X) == column) {
                low = std::min(low, p.Y);
                high = std::max(high, p.Y);
            }
        }
        for (const PixelPoint& p : kept) {
            if (std::floor(p.X) == column) {
                keptLow = std::min(keptLow, p.Y);
                keptHigh = std::max(keptHigh, p.Y);
            }
        }
        EXPECT_EQ(keptLow, low) << column;
        EXPECT_EQ(keptHigh, high) << column;
    }
    EXPECT_EQ(kept.front(), points.front());
    EXPECT_EQ(kept.back(), points.back());
}

} // namespace
} // namespace halvane::app
