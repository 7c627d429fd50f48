#pragma once
// A profile series that draws its line thinned to what a pixel line can show (see
// app/line_thinning.h): it holds and reports every point; only the drawing is thinned.
// (The graph's series against time are thinned by the chart library's own adaptive
// sampling, by the same rule on pixel columns.)

#include <qcustomplot.h>

namespace halvane::gui {

// A profile against depth on the vertical axis: runs of points in one pixel row.
class ThinnedCurve : public QCPCurve {
public:
    using QCPCurve::QCPCurve;

protected:
    void drawCurveLine(QCPPainter* painter, const QVector<QPointF>& lines) const override;
};

} // namespace halvane::gui
