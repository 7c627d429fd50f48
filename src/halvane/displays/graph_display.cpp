/*
 * Plots the chosen channels as lines over one shared UTC time axis, with the value axes side by
 * side at the left. BuildSeries makes an axis and a graph per slot and records them in series_;
 * AddSamples and RescaleAutomaticAxes then walk that list, so it has to be built before samples
 * are added.
 */
#include "halvane/displays/graph_display.h"

#include "app/table_view_rules.h"
#include "halvane/displays/spaced_tickers.h"
#include "halvane/displays/thinned_series.h"

namespace halvane::gui {

TMDIGraph::TMDIGraph(const DisplayContext& context, QWidget* parent)
    : ChartWindow(context, app::DisplayKind::Graph, parent) {
    setWindowTitle(QStringLiteral("Graph Window"));
    QCPAxis* time = chart_->xAxis;
    time->setVisible(true);
    PaintAxisYellow(*time);
    time->setLabel(QStringLiteral("DATE / TIME"));
    // Labels spaced by their own width: never "17/12/2617/12/26" however narrow the window.
    auto ticker = QSharedPointer<SpacedDateTimeTicker>::create(time);
    ticker->setDateTimeFormat(QStringLiteral("dd/MM/yy\nhh:mm:ss"));
    ticker->setDateTimeSpec(Qt::UTC);
    time->setTicker(ticker);
    time->grid()->setVisible(true);
    time->grid()->setPen(QPen(QColor(64, 64, 128), 0, Qt::DotLine));
    // The left side is left out because QCustomPlot would otherwise work out both that margin and
    // the offsets of the axes stacked there, undoing the values set by hand.
    chart_->axisRect()->setAutoMargins(QCP::msTop | QCP::msBottom | QCP::msRight);
    chart_->axisRect()->setMargins(QMargins(app::kGraphEmptyLeftMargin, 5, 5, 5));
    // Comes last and from this constructor: the replay of the mask needs the finished time axis,
    // and virtual calls made during a base constructor would not reach the overrides below.
    OpenWith(chart_);
}

void TMDIGraph::BuildSeries(const std::vector<int>& chosen) {
    const ChannelStore& store = Context().Store;
    int q = 0;
    for (int slot : chosen) {
        const std::string title = app::ChannelTitle(store, slot);
        QCPAxis* axis = chart_->axisRect()->addAxis(QCPAxis::atLeft);
        PaintAxisYellow(*axis);
        // The first channel's axis touches the plot and later ones move outwards: three channels
        // get offsets of 0, 1 and 2 spacings, and the margin set below is 3 spacings wide.
        axis->setOffset(app::kGraphAxisSpacing * q);
        axis->setPadding(0);
        axis->setLabelPadding(2);
        axis->setTickLabelPadding(3);
        axis->setNumberFormat(QStringLiteral("f"));
        axis->setNumberPrecision(2);
        SetLeastLabelStep(*axis, kValueLabelStep);
        axis->setLabel(QString::fromStdString(title));
        axis->setRangeReversed(app::ValueAxisInverted(title));
        auto* graph = new ThinnedGraph(chart_->xAxis, axis);
        graph->setName(QString::fromStdString(title));
        graph->setPen(SeriesPen(title, q));
        graph->setAdaptiveSampling(true);
        AddLegendEntry(graph);
        series_.push_back({slot, graph, axis});
        ++q;
    }
    const int n = static_cast<int>(series_.size());
    chart_->axisRect()->setMargins(
        QMargins(n > 0 ? app::kGraphAxisSpacing * n : app::kGraphEmptyLeftMargin, 5, 5, 5));
}

void TMDIGraph::AddSamples(int first, int last) {
    const ChannelStore& store = Context().Store;
    // Keeps the newest kMaxSeriesPoints samples of a long range: with first 0 and last
    // kMaxSeriesPoints + 9, the start moves to 10.
    first = std::max(first, last - app::kMaxSeriesPoints + 1);
    for (const SeriesEntry& s : series_) {
        auto* graph = static_cast<QCPGraph*>(s.Plottable);
        if (first == last) {
            // At most SampleCapacity + 1 points: the oldest goes before the newest comes.
            if (graph->data()->size() > SampleCapacity) {
                // The container is sorted by time, so its first point is the earliest one, not
                // necessarily the first to arrive.
                graph->data()->remove(graph->data()->constBegin()->sortKey());
            }
            const app::ChartPoint p = app::GraphPoint(store, s.Slot, last);
            graph->addData(app::ChartSeconds(p.X), p.Y);
            continue;
        }
        QVector<double> keys;
        QVector<double> values;
        keys.reserve(last - first + 1);
        values.reserve(last - first + 1);
        for (int sample = first; sample <= last; ++sample) {
            const app::ChartPoint p = app::GraphPoint(store, s.Slot, sample);
            keys.push_back(app::ChartSeconds(p.X));
            values.push_back(p.Y);
        }
        graph->addData(keys, values);
        // The graph may already have held points before this block, so trimming the range alone
        // would not keep it within the limit.
        while (graph->data()->size() > app::kMaxSeriesPoints) {
            graph->data()->remove(graph->data()->constBegin()->sortKey());
        }
    }
}

void TMDIGraph::RescaleAutomaticAxes() {
    bool first = true;
    for (const SeriesEntry& s : series_) {
        if (AxisScalesItself(chart_->xAxis)) {
            // All series share the time axis, so the first sets its range and the others may only
            // enlarge it: 10:00 to 10:05 and 10:02 to 10:08 give 10:00 to 10:08.
            s.Plottable->rescaleKeyAxis(!first);
        }
        if (AxisScalesItself(s.Axis)) {
            // This axis belongs to one series, so it may shrink as well as grow; the second false
            // fits all the data, not just the part inside the visible time range.
            s.Plottable->rescaleValueAxis(false, false);
            KeepLabelsInRange(*s.Axis);
        }
        first = false;
    }
}

} // namespace halvane::gui
