#pragma once
// A series of 1441 points drawn in a chart a few hundred pixels across puts many
// consecutive points on one line of pixels, and drawing each of their segments is what
// costs. What a line lights on one pixel line (a column of a series against time, a row of
// a profile against depth) is one unbroken stretch: from the least to the greatest reading
// of the points on it, widened to where the line enters and leaves it. Filling those
// stretches lights what the line does, each pixel once, and a filled stretch costs a
// fraction of a drawn segment.

#include <vector>

namespace halvane::app {

struct PixelPoint {
    double X = 0;
    double Y = 0;
    bool operator==(const PixelPoint&) const = default;
};

// Which way the pixel lines run: columns (points of one whole x pixel) for a series
// against time, rows (one whole y pixel) for a profile against depth.
enum class PixelLines { Columns, Rows };

// What the line lights on pixel line `Line` (x for columns, y for rows): from `From` to
// `To` across it (y for columns, x for rows), From <= To.
struct PixelSpan {
    int Line = 0;
    double From = 0;
    double To = 0;
    bool operator==(const PixelSpan&) const = default;
};

// The stretches the line through `points` lights on pixel lines `firstLine` to `lastLine`
// (the rest is out of sight), in the order the line reaches them. A line that comes back
// to a pixel line later lights another stretch there. A point that is not a number leaves
// a gap; a point alone between gaps lights its own pixel.
std::vector<PixelSpan> ThinnedSpans(const std::vector<PixelPoint>& points, PixelLines lines, int firstLine,
                                    int lastLine);

} // namespace halvane::app
