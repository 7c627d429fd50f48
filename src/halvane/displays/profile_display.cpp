/*
 * Plots the chosen channels against one shared depth axis that grows downwards, with their own
 * horizontal axes stacked below the plot. BuildSeries creates an axis, a curve and an arrival
 * counter per slot; AddSamples appends points using those counters. In these curves the channel is
 * the key and depth the value, which decides what each rescale call acts on.
 */
#include "halvane/displays/profile_display.h"

#include "app/table_view_rules.h"
#include "halvane/displays/thinned_series.h"

namespace halvane::gui {

TMDIBathyGraph::TMDIBathyGraph(const DisplayContext& context, QWidget* parent)
    : ChartWindow(context, app::DisplayKind::Profile, parent) {
    setWindowTitle(QStringLiteral("Profile Graph Window"));
    QCPAxis* depth = chart_->yAxis;
    depth->setVisible(true);
    PaintAxisYellow(*depth);
    depth->setRangeReversed(true);
    depth->setNumberFormat(QStringLiteral("f"));
    depth->setNumberPrecision(0);
    SetLeastLabelStep(*depth, 1.0); // whole numbers
    depth->setLabel(QString::fromStdString(app::DepthAxisTitle(Context().Store)));
    depth->grid()->setVisible(true);
    depth->grid()->setPen(QPen(QColor(64, 64, 128), 0, Qt::DotLine));
    // The bottom is left out so that QCustomPlot keeps the margin and axis offsets set by hand for
    // the stacked channel axes.
    chart_->axisRect()->setAutoMargins(QCP::msTop | QCP::msLeft | QCP::msRight);
    chart_->axisRect()->setMargins(QMargins(10, 5, 5, app::kProfileEmptyBottomMargin));
    OpenWith(chart_);
}

bool TMDIBathyGraph::TakesPoints() const {
    const int pressure = Context().Store.PressureIndex;
    // Without a pressure channel inside 0 to MaxChannels - 1 there is no depth to plot against.
    return pressure >= 0 && pressure < MaxChannels;
}

void TMDIBathyGraph::BuildSeries(const std::vector<int>& chosen) {
    const ChannelStore& store = Context().Store;
    chart_->yAxis->setLabel(QString::fromStdString(app::DepthAxisTitle(store)));
    // Must match series_ entry for entry, since AddSamples uses one index for both; series_
    // therefore has to be empty when the loop starts.
    nextIndex_.clear();
    int q = 0;
    for (int slot : chosen) {
        const std::string title = app::ChannelTitle(store, slot);
        QCPAxis* axis = chart_->axisRect()->addAxis(QCPAxis::atBottom);
        PaintAxisYellow(*axis);
        axis->setOffset(app::kProfileAxisSpacing * q);
        axis->setPadding(0);
        axis->setLabelPadding(1);
        axis->setTickLabelPadding(2);
        axis->setNumberFormat(QStringLiteral("f"));
        axis->setNumberPrecision(2);
        SetLeastLabelStep(*axis, kValueLabelStep);
        axis->setLabel(QString::fromStdString(title));
        // A curve rather than a graph, because a graph sorts its points by key; a curve joins them
        // in order of its parameter, so readings may rise and fall along the profile.
        auto* curve = new ThinnedCurve(axis, chart_->yAxis);
        curve->setName(QString::fromStdString(title));
        curve->setPen(SeriesPen(title, q));
        AddLegendEntry(curve);
        series_.push_back({slot, curve, axis});
        nextIndex_.push_back(0);
        ++q;
    }
    const int n = static_cast<int>(series_.size());
    chart_->axisRect()->setMargins(
        QMargins(10, 5, 5, n > 0 ? app::kProfileAxisSpacing * n : app::kProfileEmptyBottomMargin));
}

void TMDIBathyGraph::AddSamples(int first, int last) {
    const ChannelStore& store = Context().Store;
    first = std::max(first, last - app::kMaxSeriesPoints + 1);
    for (std::size_t i = 0; i < series_.size(); ++i) {
        auto* curve = static_cast<QCPCurve*>(series_[i].Plottable);
        for (int sample = first; sample <= last; ++sample) {
            const std::optional<app::ChartPoint> p = app::ProfilePoint(store, series_[i].Slot, sample);
            // A sample that yields no point is skipped without using up a counter value.
            if (!p) {
                continue;
            }
            // Dropping the oldest point first keeps the curve at SampleCapacity + 1 points or
            // fewer.
            if (curve->data()->size() > SampleCapacity) {
                curve->data()->remove(curve->data()->constBegin()->sortKey());
            }
            // The counter keeps rising when old points go: after points 0, 1 and 2, removing 0
            // still makes the next one 3. Using the curve's size instead would repeat 2.
            curve->addData(nextIndex_[i]++, p->X, p->Y);
        }
    }
}

void TMDIBathyGraph::RescaleAutomaticAxes() {
    bool first = true;
    for (const SeriesEntry& s : series_) {
        if (AxisScalesItself(s.Axis)) {
            s.Plottable->rescaleKeyAxis(false);
            KeepLabelsInRange(*s.Axis);
        }
        if (AxisScalesItself(chart_->yAxis)) {
            // Depth is shared, so the first series sets the range and the rest only enlarge it.
            s.Plottable->rescaleValueAxis(!first, false);
        }
        first = false;
    }
    // Waits until the loop has finished, as each series may still change the depth range.
    if (AxisScalesItself(chart_->yAxis)) {
        KeepLabelsInRange(*chart_->yAxis);
    }
}

} // namespace halvane::gui
