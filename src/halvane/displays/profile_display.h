#pragma once
// The profile display: the chosen channels against pressure, depth growing downwards, each
// channel with a horizontal axis of its own stacked below the plot.

#include "halvane/displays/chart_window.h"

namespace halvane::gui {

class TMDIBathyGraph : public ChartWindow {
public:
    explicit TMDIBathyGraph(const DisplayContext& context, QWidget* parent = nullptr);

    QCPAxis* DepthAxis() const { return chart_->yAxis; }

protected:
    bool TakesPoints() const override;
    void BuildSeries(const std::vector<int>& chosen) override;
    void AddSamples(int first, int last) override;
    void RescaleAutomaticAxes() override;
    QCPAxis* ScrollAxis() const override { return chart_->yAxis; }

private:
    std::vector<double> nextIndex_; // arrival counter of each series: points stay in order
};

} // namespace halvane::gui
