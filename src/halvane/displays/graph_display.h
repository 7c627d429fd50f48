#pragma once
// The graph display: the chosen channels against date and time, each with a value axis of
// its own stacked at the left of the plot.

#include "halvane/displays/chart_window.h"

namespace halvane::gui {

class TMDIGraph : public ChartWindow {
public:
    explicit TMDIGraph(const DisplayContext& context, QWidget* parent = nullptr);

protected:
    void BuildSeries(const std::vector<int>& chosen) override;
    void AddSamples(int first, int last) override;
    void RescaleAutomaticAxes() override;
    QCPAxis* ScrollAxis() const override { return chart_->xAxis; }
    bool IsDateTimeAxis(QCPAxis* axis) const override { return axis == chart_->xAxis; }
};

} // namespace halvane::gui
