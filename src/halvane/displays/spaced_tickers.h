#pragma once
// Axis tickers that space labels by their own width on the axis as it is drawn, so labels
// never run together however small the window: value axes with round steps (never finer
// than a least step) and the graph's date-time axis with whole clock units.

#include <qcustomplot.h>

namespace halvane::gui {

class SpacedValueTicker : public QCPAxisTicker {
public:
    SpacedValueTicker(QCPAxis* axis, double leastStep) : axis_(axis), leastStep_(leastStep) {}
    double LeastStep() const { return leastStep_; }
    // The axis has another length than the last steps were chosen for.
    bool Stale() const;

protected:
    double getTickStep(const QCPRange& range) override;

private:
    QCPAxis* axis_;
    double leastStep_;
    int lastLength_ = -1;
};

class SpacedDateTimeTicker : public QCPAxisTickerDateTime {
public:
    explicit SpacedDateTimeTicker(QCPAxis* axis) : axis_(axis) {}
    bool Stale() const;

protected:
    double getTickStep(const QCPRange& range) override;

private:
    QCPAxis* axis_;
    int lastLength_ = -1;
};

// Length of the axis in pixels as its rectangle stands now.
int AxisLength(const QCPAxis& axis);

} // namespace halvane::gui
