#include "app/line_thinning.h"

#include <algorithm>
#include <cmath>

namespace halvane::app {

std::vector<PixelPoint> ThinnedLine(const std::vector<PixelPoint>& points, PixelLines lines) {
    const bool columns = lines == PixelLines::Columns;
    const auto along = [columns](const PixelPoint& p) { return columns ? p.X : p.Y; };
    const auto across = [columns](const PixelPoint& p) { return columns ? p.Y : p.X; };
    std::vector<PixelPoint> kept;
    kept.reserve(points.size());
    std::size_t i = 0;
    while (i < points.size()) {
        const PixelPoint& first = points[i];
        if (std::isnan(first.X) || std::isnan(first.Y)) {
            kept.push_back(first);
            ++i;
            continue;
        }
        // The run: consecutive numbers on the first point's pixel line.
        const double line = std::floor(along(first));
        std::size_t least = i;
        std::size_t greatest = i;
        std::size_t end = i + 1;
        for (; end < points.size(); ++end) {
            const PixelPoint& p = points[end];
            if (std::isnan(p.X) || std::isnan(p.Y) || std::floor(along(p)) != line) {
                break;
            }
            if (across(p) < across(points[least])) {
                least = end;
            }
            if (across(p) > across(points[greatest])) {
                greatest = end;
            }
        }
        const std::size_t last = end - 1;
        kept.push_back(first);
        // The extremes in the order they came; none twice.
        const std::size_t earlier = std::min(least, greatest);
        const std::size_t later = std::max(least, greatest);
        if (earlier != i && earlier != last) {
            kept.push_back(points[earlier]);
        }
        if (later != earlier && later != i && later != last) {
            kept.push_back(points[later]);
        }
        if (last != i) {
            kept.push_back(points[last]);
        }
        i = end;
    }
    return kept;
}

} // namespace halvane::app
