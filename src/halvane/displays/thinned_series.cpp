#include "halvane/displays/thinned_series.h"

#include "app/line_thinning.h"

namespace halvane::gui {

namespace {

QVector<QPointF> Thinned(const QVector<QPointF>& lines, app::PixelLines along) {
    std::vector<app::PixelPoint> points;
    points.reserve(static_cast<std::size_t>(lines.size()));
    for (const QPointF& p : lines) {
        points.push_back({p.x(), p.y()});
    }
    const std::vector<app::PixelPoint> kept = app::ThinnedLine(points, along);
    QVector<QPointF> result;
    result.reserve(static_cast<qsizetype>(kept.size()));
    for (const app::PixelPoint& p : kept) {
        result.append(QPointF(p.X, p.Y));
    }
    return result;
}

} // namespace

void ThinnedCurve::drawCurveLine(QCPPainter* painter, const QVector<QPointF>& lines) const {
    if (mLineStyle != lsLine) {
        QCPCurve::drawCurveLine(painter, lines);
        return;
    }
    const bool depthDown = valueAxis() != nullptr && valueAxis()->orientation() == Qt::Vertical;
    QCPCurve::drawCurveLine(painter,
                            Thinned(lines, depthDown ? app::PixelLines::Rows : app::PixelLines::Columns));
}

} // namespace halvane::gui
