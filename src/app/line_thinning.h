#pragma once
// A series of 1441 points drawn in a chart a few hundred pixels across puts many
// consecutive points on one line of pixels, and drawing each of their segments is what
// costs. Thinned, a run of consecutive points on one pixel line keeps its first point,
// its least and greatest reading across the line and its last point, in the order they
// came: the line drawn through what is kept lights the same pixels.

#include <vector>

namespace halvane::app {

struct PixelPoint {
    double X = 0;
    double Y = 0;
    bool operator==(const PixelPoint&) const = default;
};

// Which way the pixel lines run that runs of points are gathered on: columns (points of
// one whole x pixel) for a series against time, rows (one whole y pixel) for a profile
// against depth.
enum class PixelLines { Columns, Rows };

// The points to draw, thinned as above. A point that is not a number (a gap in the line)
// is kept and ends the run before it.
std::vector<PixelPoint> ThinnedLine(const std::vector<PixelPoint>& points, PixelLines lines);

} // namespace halvane::app
