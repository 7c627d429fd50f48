/*
 * Draws a cell's display text from a cache of finished layouts, filling the cache on a miss.
 * Background, selection and focus are not drawn here, unlike in the standard delegate. The cache
 * is keyed by text alone, so Forget must follow each font change or old layouts would be used
 * again.
 */
#include "halvane/displays/cell_text_delegate.h"

#include <QPainter>

namespace halvane::gui {

namespace {
// Readings repeat often; beyond this many distinct texts the cache starts again.
constexpr qsizetype kMaxLayouts = 40000;
constexpr int kCellPadding = 3;
} // namespace

void CellTextDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty()) {
        return;
    }
    auto layout = layouts_.find(text);
    if (layout == layouts_.end()) {
        // Emptied before the insert, so the iterator used for drawing below stays valid.
        if (layouts_.size() >= kMaxLayouts) {
            layouts_.clear();
        }
        QStaticText prepared(text);
        prepared.setTextFormat(Qt::PlainText);
        prepared.prepare(QTransform(), option.font);
        layout = layouts_.insert(text, prepared);
    }
    painter->save();
    painter->setClipRect(option.rect.adjusted(0, 0, -1, -1));
    painter->setFont(option.font);
    painter->setPen(option.palette.color(QPalette::Text));
    const QSizeF size = layout->size();
    painter->drawStaticText(QPointF(option.rect.left() + kCellPadding,
                                    option.rect.top() + (option.rect.height() - size.height()) / 2.0),
                            *layout);
    painter->restore();
}

} // namespace halvane::gui
