#include "halvane/displays/spaced_tickers.h"

#include <QFontMetrics>
#include <QRegularExpression>

#include <algorithm>

#include "app/chart_legibility.h"

namespace halvane::gui {

int AxisLength(const QCPAxis& axis) {
    // A chart not on screen has not been laid out: steps for a middling axis until it is.
    constexpr int kUnshownLength = 300;
    if (!axis.parentPlot()->isVisible()) {
        return kUnshownLength;
    }
    const QRect rect = axis.axisRect()->rect();
    return axis.orientation() == Qt::Horizontal ? rect.width() : rect.height();
}

bool SpacedValueTicker::Stale() const {
    return lastLength_ != AxisLength(*axis_);
}

double SpacedValueTicker::getTickStep(const QCPRange& range) {
    lastLength_ = AxisLength(*axis_);
    const QFontMetrics metrics(axis_->tickLabelFont());
    int extent = metrics.height();
    int gap = metrics.height() / 2;
    if (axis_->orientation() == Qt::Horizontal) {
        // Labels side by side: the wider of the two ends' texts, and two digits between.
        const int precision = axis_->numberPrecision();
        extent = std::max(metrics.horizontalAdvance(QString::number(range.lower, 'f', precision)),
                          metrics.horizontalAdvance(QString::number(range.upper, 'f', precision)));
        gap = metrics.horizontalAdvance(QStringLiteral("00"));
    }
    return app::ValueTickStep(range.size(), app::MaxLabelCount(lastLength_, extent, gap), leastStep_);
}

bool SpacedDateTimeTicker::Stale() const {
    return lastLength_ != AxisLength(*axis_);
}

double SpacedDateTimeTicker::getTickStep(const QCPRange& range) {
    lastLength_ = AxisLength(*axis_);
    const QFontMetrics metrics(axis_->tickLabelFont());
    int extent = 0;
    for (const QString& line : dateTimeFormat().split(QLatin1Char('\n'))) {
        // Every field at its widest: digits are all one width in the chart's font.
        QString sample = line;
        sample.replace(QRegularExpression(QStringLiteral("[dMyhHmsz]")), QStringLiteral("0"));
        extent = std::max(extent, metrics.horizontalAdvance(sample));
    }
    const int gap = metrics.horizontalAdvance(QStringLiteral("00"));
    return app::TimeTickStep(range.size(), app::MaxLabelCount(lastLength_, extent, gap));
}

} // namespace halvane::gui
