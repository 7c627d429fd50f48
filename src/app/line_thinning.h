#pragma once
// A series of 1441 points drawn in a chart a few hundred pixels across puts many
// consecutive points on one line of pixels, and drawing each of their segments is what
// costs. The line's segments inside a run of consecutive points on one pixel line light
// just the pixels from the run's least to its greatest reading across the line: one
// segment between those two lights them once, and the line's own segments from run to run
// light the rest.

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

struct PixelSegment {
    PixelPoint From;
    PixelPoint To;
    bool operator==(const PixelSegment&) const = default;
};

// Segments that light what the line through `points` lights, each pixel about once: for
// each run on one pixel line, the segment from its least to its greatest reading, and the
// line's own segment from each run's last point to the next run's first. A point that is
// not a number leaves a gap.
std::vector<PixelSegment> ThinnedSegments(const std::vector<PixelPoint>& points, PixelLines lines);

} // namespace halvane::app
