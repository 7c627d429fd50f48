#include "halvane/displays/thinned_series.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/line_thinning.h"

namespace halvane::gui {

namespace {

// The pixel of a coordinate on a linear axis: one multiplication instead of the library's
// general conversion for each point.
class LinearPixels {
public:
    explicit LinearPixels(const QCPAxis& axis) : lower_(axis.range().lower) {
        origin_ = axis.coordToPixel(lower_);
        const double size = axis.range().size();
        scale_ = size != 0 ? (axis.coordToPixel(axis.range().upper) - origin_) / size : 0;
    }
    double operator()(double coord) const { return origin_ + (coord - lower_) * scale_; }

private:
    double lower_ = 0;
    double origin_ = 0;
    double scale_ = 0;
};

bool DrawnPlainly(const QCPAbstractPlottable& series, const QCPAxis* keyAxis, const QCPAxis* valueAxis,
                  bool plainLine) {
    return plainLine && keyAxis != nullptr && valueAxis != nullptr && !series.selected() &&
           series.brush().style() == Qt::NoBrush && series.pen().style() == Qt::SolidLine &&
           series.pen().widthF() <= 1 && keyAxis->scaleType() == QCPAxis::stLinear &&
           valueAxis->scaleType() == QCPAxis::stLinear && keyAxis->range().size() > 0 &&
           valueAxis->range().size() > 0;
}

// Screen points of (key, value) pairs, in the order they come.
class ScreenPoints {
public:
    ScreenPoints(const QCPAxis& keyAxis, const QCPAxis& valueAxis, std::size_t count)
        : key_(keyAxis), value_(valueAxis), keyAcross_(keyAxis.orientation() == Qt::Horizontal) {
        points_.reserve(count);
    }
    void Add(double key, double value) {
        const double k = key_(key);
        const double v = value_(value);
        points_.push_back(keyAcross_ ? app::PixelPoint{k, v} : app::PixelPoint{v, k});
    }
    // Draws the line through the points by the stretches it lights on pixel lines along
    // `along`, within `plot`.
    void Draw(QCPPainter* painter, const QColor& colour, const QCPAxis& along, const QRect& plot) const {
        const bool columns = along.orientation() == Qt::Horizontal;
        // A pixel beyond each side, so lines leaving the plot still reach its edge.
        const int first = (columns ? plot.left() : plot.top()) - 1;
        const int last = (columns ? plot.right() : plot.bottom()) + 1;
        const double low = (columns ? plot.top() : plot.left()) - 1;
        const double high = (columns ? plot.bottom() : plot.right()) + 1;
        const std::vector<app::PixelSpan> spans = app::ThinnedSpans(
            points_, columns ? app::PixelLines::Columns : app::PixelLines::Rows, first, last);
        QVector<QRect> rects;
        rects.reserve(static_cast<qsizetype>(spans.size()));
        for (const app::PixelSpan& s : spans) {
            if (s.To < low || s.From > high) {
                continue;
            }
            const int from = static_cast<int>(std::floor(std::max(s.From, low)));
            const int length = static_cast<int>(std::floor(std::min(s.To, high))) - from + 1;
            rects.append(columns ? QRect(s.Line, from, 1, length) : QRect(from, s.Line, length, 1));
        }
        // Whole pixels: smoothing would only blur the stretches' ends (and take the slow way).
        painter->setAntialiasing(false);
        painter->setPen(Qt::NoPen);
        painter->setBrush(colour);
        painter->drawRects(rects);
    }

private:
    LinearPixels key_;
    LinearPixels value_;
    bool keyAcross_;
    std::vector<app::PixelPoint> points_;
};

} // namespace

void ThinnedGraph::draw(QCPPainter* painter) {
    const QCPAxis* keyAxis = mKeyAxis.data();
    const QCPAxis* valueAxis = mValueAxis.data();
    if (!DrawnPlainly(*this, keyAxis, valueAxis, mLineStyle == lsLine && mScatterStyle.isNone())) {
        QCPGraph::draw(painter);
        return;
    }
    if (mDataContainer->isEmpty()) {
        return;
    }
    // What the key axis shows, and the point beyond each end that leads the line in.
    QCPGraphDataContainer::const_iterator begin;
    QCPGraphDataContainer::const_iterator end;
    getVisibleDataBounds(begin, end, QCPDataRange(0, dataCount()));
    ScreenPoints points(*keyAxis, *valueAxis, static_cast<std::size_t>(end - begin));
    for (auto it = begin; it != end; ++it) {
        points.Add(it->key, it->value);
    }
    points.Draw(painter, mPen.color(), *keyAxis, keyAxis->axisRect()->rect());
}

void ThinnedCurve::draw(QCPPainter* painter) {
    const QCPAxis* keyAxis = mKeyAxis.data();
    const QCPAxis* valueAxis = mValueAxis.data();
    if (!DrawnPlainly(*this, keyAxis, valueAxis, mLineStyle == lsLine && mScatterStyle.isNone())) {
        QCPCurve::draw(painter);
        return;
    }
    ScreenPoints points(*keyAxis, *valueAxis, static_cast<std::size_t>(mDataContainer->size()));
    for (const QCPCurveData& d : *mDataContainer) {
        points.Add(d.key, d.value);
    }
    points.Draw(painter, mPen.color(), *valueAxis, valueAxis->axisRect()->rect());
}

} // namespace halvane::gui
