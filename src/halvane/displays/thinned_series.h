#pragma once
// Series that draw their line thinned to what the pixels can show (see
// app/line_thinning.h): they hold and report every point; only the drawing is thinned. A
// line of up to 1441 points across a few hundred pixels puts many points on each pixel
// line, and pushing every one of them through the painter was most of a chart's redraw.
// A series drawn otherwise than as a plain solid line on linear axes (markers, fills,
// dashes, a wide pen, a selection, a logarithmic axis) is left to the chart library.

#include <qcustomplot.h>

namespace halvane::gui {

// A series against time: runs of points in one pixel column (one pixel line along the key
// axis).
class ThinnedGraph : public QCPGraph {
public:
    using QCPGraph::QCPGraph;

protected:
    void draw(QCPPainter* painter) override;
};

// A profile against depth on the value axis: runs of points in one pixel line along the
// depth axis (rows when depth runs down).
class ThinnedCurve : public QCPCurve {
public:
    using QCPCurve::QCPCurve;

protected:
    void draw(QCPPainter* painter) override;
};

} // namespace halvane::gui
