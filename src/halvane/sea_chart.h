#pragma once
// The program's own pictures, drawn rather than loaded so that it needs no image files:
// the sea-chart background behind the child windows and the program icon.

#include <QIcon>
#include <QMdiArea>
#include <QPixmap>

namespace halvane::gui {

// A calm chart of open water: deep-blue gradient, graticule, depth contours and a
// compass rose, with the program's name.
QPixmap DrawSeaChart(const QSize& size);

QIcon ProgramIcon();

// The MDI client area with the chart stretched behind the children.
class SeaChartArea final : public QMdiArea {
public:
    explicit SeaChartArea(QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;
};

} // namespace halvane::gui
