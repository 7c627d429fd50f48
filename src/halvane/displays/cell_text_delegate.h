#pragma once
// Paints grid cells as plain single-line text whose layout is kept between paints. A
// scroll window repaints every visible cell with each sample, and laying the same texts
// out again each time is most of that work.

#include <QHash>
#include <QStaticText>
#include <QStyledItemDelegate>

namespace halvane::gui {

class CellTextDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    // Forgets every layout, after a change of font.
    void Forget() { layouts_.clear(); }

private:
    mutable QHash<QString, QStaticText> layouts_;
};

} // namespace halvane::gui
