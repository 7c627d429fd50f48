/*
 * Paints one centred line of text over a background filled from the palette. New text leads to a
 * repaint, and a new font to a new size request.
 */
#include "halvane/displays/reading_view.h"

#include <QEvent>
#include <QPainter>

namespace halvane::gui {

ReadingView::ReadingView(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {
    setAutoFillBackground(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void ReadingView::setText(const QString& text) {
    // Equal text returns early, so a steady reading causes no repaint.
    if (text == text_) {
        return;
    }
    text_ = text;
    update();
}

QSize ReadingView::sizeHint() const {
    return fontMetrics().size(Qt::TextSingleLine, QStringLiteral("-0000.000"));
}

void ReadingView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignCenter, text_);
}

void ReadingView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        updateGeometry(); // the room a reading takes changed
    }
}

} // namespace halvane::gui
