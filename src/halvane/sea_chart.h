#pragma once
// The program's own pictures, drawn rather than loaded so that it needs no image files:
// the sea-chart background behind the child windows and the program icon.

#include <QIcon>
#include <QMdiArea>
#include <QPixmap>
#include <QTimer>

#include <functional>

namespace halvane::gui {

// A calm chart of open water: deep-blue gradient, graticule, depth contours and a
// compass rose, with the program's name.
QPixmap DrawSeaChart(const QSize& size);

// Drawn at the size asked for, when it is asked for.
QIcon ProgramIcon();

// The MDI client area with the chart behind the children. The chart is drawn only once
// the area has been painted for the first time (until then it shows the sea's colour), so
// the window shows without waiting for it, and once for a run of resizes.
class SeaChartArea final : public QMdiArea {
public:
    explicit SeaChartArea(QWidget* parent = nullptr);

    // Runs once, from the event loop, after the area was first painted: work the first
    // frame does not need.
    void AfterFirstPaint(std::function<void()> work) { afterFirstPaint_ = std::move(work); }
    // True once the chart is drawn at the area's present size.
    bool ChartDrawn() const { return drawnSize_ == viewport()->size(); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void DrawChart();

    QTimer redraw_;
    QSize drawnSize_;
    bool painted_ = false;
    std::function<void()> afterFirstPaint_;
};

} // namespace halvane::gui
