/*
 * Paints the main window's background chart and the program icon in code, with no image files.
 * DrawSeaChart lays the sea colours down first, then grid, contours, compass rose and titles, all
 * scaled to the given size. SeaChartArea starts with a plain colour, draws the chart once its
 * first paint is over, and then runs the work left in afterFirstPaint_. Later size changes go
 * through a short timer, so the costly drawing is not repeated for each step of a drag.
 */
#include "halvane/sea_chart.h"

#include <QIconEngine>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QResizeEvent>

#include <cmath>

namespace halvane::gui {
namespace {

constexpr double kPi = 3.14159265358979323846;

void DrawGraticule(QPainter& p, const QRectF& r) {
    p.setPen(QPen(QColor(255, 255, 255, 16), 1.0));
    // Fourteen steps across the width, but at least 60 pixels each: 1400 wide gives 100, and
    // anything under 840 gives 60.
    const double step = std::max(60.0, r.width() / 14.0);
    for (double x = step / 2; x < r.width(); x += step) {
        p.drawLine(QPointF(x, 0), QPointF(x, r.height()));
    }
    for (double y = step / 2; y < r.height(); y += step) {
        p.drawLine(QPointF(0, y), QPointF(r.width(), y));
    }
}

// Smooth depth contours that deepen towards the lower right, each labelled in metres.
void DrawContours(QPainter& p, const QRectF& r) {
    const int contours[] = {10, 20, 50, 100, 200, 500, 1000};
    QFont font = p.font();
    font.setPointSizeF(std::max(7.0, r.height() / 110.0));
    p.setFont(font);
    for (int i = 0; i < 7; ++i) {
        // The base lines run from 12% of the height for the first contour to 90% for the last.
        const double base = r.height() * (0.12 + 0.13 * i);
        QPainterPath path;
        for (int step = 0; step <= 120; ++step) {
            const double x = r.width() * step / 120.0;
            const double u = x / r.width();
            // Two sine waves of different length make the curve, and i shifts their phase so that
            // neighbours differ. As y grows downwards, the last term lifts the line by 18% of the
            // height towards the right edge.
            const double y =
                base + r.height() * (0.05 * std::sin(2 * kPi * (u * 1.3 + i * 0.17)) +
                                     0.025 * std::sin(2 * kPi * (u * 3.1 + i * 0.41)) - 0.18 * u);
            if (step == 0) {
                path.moveTo(x, y);
            } else {
                path.lineTo(x, y);
            }
        }
        p.setPen(QPen(QColor(170, 220, 255, 26 + i * 3), 1.2));
        p.drawPath(path);
        // Labels sit at 8, 19, 30 and 41% along their lines and then start over, so that
        // neighbouring ones are not stacked.
        const QPointF label = path.pointAtPercent(0.08 + 0.11 * (i % 4));
        p.setPen(QColor(200, 235, 255, 60));
        p.drawText(label + QPointF(4, -4), QString::number(contours[i]));
    }
}

void DrawCompassRose(QPainter& p, const QPointF& centre, double radius) {
    p.save();
    p.translate(centre);
    p.setPen(QPen(QColor(220, 240, 255, 60), 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(0, 0), radius, radius);
    p.drawEllipse(QPointF(0, 0), radius * 0.82, radius * 0.82);
    for (int tick = 0; tick < 72; ++tick) {
        const double a = tick * 2 * kPi / 72;
        // The 72 ticks are 5 degrees apart; every ninth, at each 45 degrees, is longer.
        const double inner = radius * (tick % 9 == 0 ? 0.86 : 0.93);
        // Sine for x and minus cosine for y put angle 0 at the top and turn clockwise, as on a
        // compass.
        p.drawLine(QPointF(inner * std::sin(a), -inner * std::cos(a)),
                   QPointF(radius * std::sin(a), -radius * std::cos(a)));
    }
    for (int point = 0; point < 8; ++point) {
        const double a = point * kPi / 4;
        const double length = radius * (point % 2 == 0 ? 0.78 : 0.45);
        const double half = radius * 0.07;
        QPainterPath ray;
        // Only the clockwise half of each point is filled: tip, side, centre. For north the side
        // corner lies to the right of the centre.
        ray.moveTo(length * std::sin(a), -length * std::cos(a));
        ray.lineTo(half * std::sin(a + kPi / 2), -half * std::cos(a + kPi / 2));
        ray.lineTo(0, 0);
        ray.closeSubpath();
        p.fillPath(ray, QColor(230, 245, 255, point == 0 ? 120 : 55));
    }
    QFont font = p.font();
    font.setBold(true);
    font.setPointSizeF(std::max(8.0, radius / 6.0));
    p.setFont(font);
    p.setPen(QColor(230, 245, 255, 130));
    p.drawText(QRectF(-radius, -radius * 1.32, 2 * radius, radius * 0.3), Qt::AlignCenter,
               QStringLiteral("N"));
    p.restore();
}

} // namespace

QPixmap DrawSeaChart(const QSize& size) {
    // At least one pixel each way, because a painter cannot work on a null pixmap and the contours
    // divide by the width.
    QPixmap pixmap(size.expandedTo(QSize(1, 1)));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(QPointF(0, 0), QSizeF(pixmap.size()));

    QLinearGradient sea(r.topLeft(), r.bottomRight());
    sea.setColorAt(0.0, QColor(0x2a, 0x6f, 0x97));
    sea.setColorAt(0.55, QColor(0x17, 0x4a, 0x6e));
    sea.setColorAt(1.0, QColor(0x0b, 0x27, 0x40));
    p.fillRect(r, sea);
    QRadialGradient shallows(QPointF(r.width() * 0.18, r.height() * 0.1), r.width() * 0.5);
    shallows.setColorAt(0.0, QColor(120, 200, 220, 60));
    shallows.setColorAt(1.0, QColor(120, 200, 220, 0));
    p.fillRect(r, shallows);

    DrawGraticule(p, r);
    DrawContours(p, r);
    // For 1000 by 800 the radius is 104 and the centre lies 166.4 from the right and bottom edges.
    const double radius = std::min(r.width(), r.height()) * 0.13;
    DrawCompassRose(p, QPointF(r.width() - radius * 1.6, r.height() - radius * 1.6), radius);

    QFont title = p.font();
    title.setPointSizeF(std::max(14.0, r.height() / 16.0));
    title.setWeight(QFont::Light);
    title.setLetterSpacing(QFont::PercentageSpacing, 112);
    p.setFont(title);
    p.setPen(QColor(235, 246, 255, 70));
    const QRectF titleBox(r.width() * 0.04, r.height() * 0.74, r.width() * 0.6, r.height() * 0.12);
    p.drawText(titleBox, Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("Halvane"));
    QFont subtitle = p.font();
    subtitle.setPointSizeF(std::max(8.0, r.height() / 60.0));
    // The font is taken over from the title, so its wide letter spacing has to be set back.
    subtitle.setLetterSpacing(QFont::PercentageSpacing, 100);
    p.setFont(subtitle);
    p.setPen(QColor(235, 246, 255, 60));
    p.drawText(QRectF(titleBox.left() + 4, titleBox.bottom() + 4, titleBox.width(), r.height() * 0.05),
               Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Oceanographic instrument program"));
    return pixmap;
}

namespace {

void DrawIcon(QPainter& p, double s) {
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sea(0, 0, 0, s);
    sea.setColorAt(0, QColor(0x2a, 0x6f, 0x97));
    sea.setColorAt(1, QColor(0x0b, 0x27, 0x40));
    p.setBrush(sea);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(s * 0.04, s * 0.04, s * 0.92, s * 0.92));
    QPainterPath wave;
    wave.moveTo(s * 0.16, s * 0.58);
    wave.cubicTo(s * 0.32, s * 0.44, s * 0.44, s * 0.72, s * 0.6, s * 0.56);
    wave.cubicTo(s * 0.7, s * 0.46, s * 0.78, s * 0.56, s * 0.86, s * 0.5);
    // The lower limit of 1 keeps lines visible in small icons: at 16 pixels the thin line below
    // would otherwise be 0.67 wide.
    p.setPen(QPen(Qt::white, std::max(1.0, s / 12.0), Qt::SolidLine, Qt::RoundCap));
    p.drawPath(wave);
    p.setPen(QPen(QColor(200, 235, 255), std::max(1.0, s / 24.0)));
    p.drawLine(QPointF(s * 0.5, s * 0.16), QPointF(s * 0.5, s * 0.4));
}

class ProgramIconEngine final : public QIconEngine {
public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
        painter->save();
        painter->translate(rect.topLeft());
        // The shorter side is used so that the icon stays round in a rectangle that is not square.
        DrawIcon(*painter, std::min(rect.width(), rect.height()));
        painter->restore();
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pixmap(size);
        // A new pixmap has undefined content, which would show in the corners outside the circle.
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }
    QIconEngine* clone() const override { return new ProgramIconEngine; }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        return {QSize(16, 16), QSize(32, 32), QSize(48, 48), QSize(64, 64)};
    }
};

// The sea's middle colour, shown until the chart is drawn.
const QColor kSea(0x17, 0x4a, 0x6e);

} // namespace

QIcon ProgramIcon() {
    // The QIcon takes ownership of the engine.
    return QIcon(new ProgramIconEngine);
}

SeaChartArea::SeaChartArea(QWidget* parent) : QMdiArea(parent) {
    setBackground(kSea);
    redraw_.setSingleShot(true);
    connect(&redraw_, &QTimer::timeout, this, [this] { DrawChart(); });
}

void SeaChartArea::DrawChart() {
    drawnSize_ = viewport()->size();
    setBackground(QBrush(DrawSeaChart(drawnSize_)));
}

void SeaChartArea::resizeEvent(QResizeEvent* event) {
    QMdiArea::resizeEvent(event);
    // Before the first paint no redraw is needed, as that paint queues the first drawing itself.
    if (painted_) {
        // Starting a running timer again sets it back to the full 40 ms.
        redraw_.start(40); // a drag resizes many times: draw when it rests
    }
}

bool SeaChartArea::viewportEvent(QEvent* event) {
    const bool handled = QMdiArea::viewportEvent(event);
    if (event->type() == QEvent::Paint && !painted_) {
        // Set before the drawing is queued, so that further paint events do not queue it again.
        painted_ = true;
        // Runs from the event loop after this paint has returned, since changing the background
        // asks for another paint. With this as context it is dropped if the area is destroyed
        // first.
        QTimer::singleShot(0, this, [this] {
            DrawChart();
            if (afterFirstPaint_) {
                // Moved out and cleared before the call, so the work runs once and may itself set
                // new work.
                const auto work = std::move(afterFirstPaint_);
                afterFirstPaint_ = nullptr;
                work();
            }
        });
    }
    return handled;
}

} // namespace halvane::gui
