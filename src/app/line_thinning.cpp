#include "app/line_thinning.h"

#include <cmath>
#include <optional>

namespace halvane::app {

std::vector<PixelSegment> ThinnedSegments(const std::vector<PixelPoint>& points, PixelLines lines) {
    const bool columns = lines == PixelLines::Columns;
    const auto along = [columns](const PixelPoint& p) { return columns ? p.X : p.Y; };
    const auto across = [columns](const PixelPoint& p) { return columns ? p.Y : p.X; };
    const auto isGap = [](const PixelPoint& p) { return std::isnan(p.X) || std::isnan(p.Y); };
    std::vector<PixelSegment> segments;
    segments.reserve(points.size() / 2 + 1);
    std::optional<PixelPoint> previousLast; // the last point of the run before, if joined
    std::size_t i = 0;
    while (i < points.size()) {
        const PixelPoint& first = points[i];
        if (isGap(first)) {
            previousLast.reset();
            ++i;
            continue;
        }
        if (previousLast) {
            segments.push_back({*previousLast, first});
        }
        const double line = std::floor(along(first));
        std::size_t least = i;
        std::size_t greatest = i;
        double lowest = across(first);
        double highest = lowest;
        std::size_t end = i + 1;
        for (; end < points.size(); ++end) {
            const PixelPoint& p = points[end];
            const double a = along(p);
            // Outside [line, line + 1) (or not a number): the run ends.
            if (!(a >= line && a < line + 1) || std::isnan(across(p))) {
                break;
            }
            const double c = across(p);
            if (c < lowest) {
                lowest = c;
                least = end;
            } else if (c > highest) {
                highest = c;
                greatest = end;
            }
        }
        if (least != greatest) {
            segments.push_back({points[least], points[greatest]});
        }
        previousLast = points[end - 1];
        i = end;
    }
    return segments;
}

} // namespace halvane::app
