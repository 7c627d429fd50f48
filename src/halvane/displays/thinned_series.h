#pragma once
// Chart series that draw their line thinned to what a pixel line can show (see
// app/line_thinning.h). They hold and report every point; only the drawing is thinned.

#include <qcustomplot.h>

namespace halvane::gui {

// A series against time: runs of points in one pixel column.
class ThinnedGraph : public QCPGraph {
public:
    using QCPGraph::QCPGraph;

protected:
    void drawLinePlot(QCPPainter* painter, const QVector<QPointF>& lines) const override;
};

// A profile against depth on the vertical axis: runs of points in one pixel row.
class ThinnedCurve : public QCPCurve {
public:
    using QCPCurve::QCPCurve;

protected:
    void drawCurveLine(QCPPainter* painter, const QVector<QPointF>& lines) const override;
};

} // namespace halvane::gui
