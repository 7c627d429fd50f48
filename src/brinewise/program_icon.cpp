/*
 * Paints the program icon at three sizes and bundles them into one QIcon. Coordinates are
 * fractions of the size, so each pixmap is drawn afresh instead of being scaled.
 */
#include "brinewise/program_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace brinewise {
namespace {

// A sea-blue drop with a white wave across it.
QPixmap DrawIcon(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;

    QPainterPath drop;
    drop.moveTo(s * 0.5, s * 0.04);
    drop.cubicTo(s * 0.62, s * 0.3, s * 0.9, s * 0.48, s * 0.9, s * 0.66);
    // The box spans 0.1 to 0.9 across and 0.26 to 0.98 down; the negative sweep runs clockwise
    // from its right edge through the bottom to its left.
    drop.arcTo(s * 0.1, s * 0.26, s * 0.8, s * 0.72, 0.0, -180.0);
    drop.cubicTo(s * 0.1, s * 0.48, s * 0.38, s * 0.3, s * 0.5, s * 0.04);
    painter.fillPath(drop, QColor(0x1f, 0x5f, 0xa8));

    QPainterPath wave;
    wave.moveTo(s * 0.18, s * 0.68);
    wave.cubicTo(s * 0.32, s * 0.56, s * 0.42, s * 0.8, s * 0.54, s * 0.68);
    wave.cubicTo(s * 0.64, s * 0.58, s * 0.74, s * 0.74, s * 0.84, s * 0.64);
    // Width follows size, about 1.1 at 16 pixels.
    painter.setPen(QPen(Qt::white, qMax<qreal>(1.0, s / 14.0), Qt::SolidLine, Qt::RoundCap));
    painter.drawPath(wave);
    return pixmap;
}

} // namespace

QIcon ProgramIcon() {
    QIcon icon;
    for (int size : {16, 32, 48}) {
        icon.addPixmap(DrawIcon(size));
    }
    return icon;
}

} // namespace brinewise
