#include "halvane/displays/scroll_grid_view.h"

#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <vector>

#include "halvane/displays/scroll_table_model.h"

namespace halvane::gui {

namespace {
// A generation of layouts holds this many times the cells in view, and never fewer than
// the least.
constexpr qsizetype kLayoutsPerCellInView = 2;
constexpr qsizetype kLeastLayouts = 256;
constexpr int kCellPadding = 3;
} // namespace

ScrollGridView::ScrollGridView(ScrollTableModel& model, QWidget* parent) : QTableView(parent), model_(model) {
    setModel(&model);
}

void ScrollGridView::ShowRowsShifted(int count) {
    // Rows all have the header's fixed size, so a shift by rows is a shift by pixels.
    const int dy = count * verticalHeader()->defaultSectionSize();
    if (count <= 0 || dy >= viewport()->height() ||
        verticalHeader()->sectionResizeMode(0) != QHeaderView::Fixed) {
        viewport()->update();
        return;
    }
    viewport()->scroll(0, dy);
}

qsizetype ScrollGridView::LayoutLimit() const {
    const int rowHeight = std::max(1, verticalHeader()->defaultSectionSize());
    const qsizetype cells =
        static_cast<qsizetype>(viewport()->height() / rowHeight + 2) * std::max(1, model_.columnCount());
    return std::max(kLeastLayouts, kLayoutsPerCellInView * cells);
}

const QStaticText& ScrollGridView::Layout(const QString& text) {
    if (const auto kept = layouts_.constFind(text); kept != layouts_.constEnd()) {
        return *kept;
    }
    QStaticText prepared;
    if (const auto older = olderLayouts_.constFind(text); older != olderLayouts_.constEnd()) {
        prepared = *older;
    } else {
        prepared.setText(text);
        prepared.setTextFormat(Qt::PlainText);
        prepared.prepare(QTransform(), font());
    }
    if (layouts_.size() >= LayoutLimit()) {
        olderLayouts_ = std::move(layouts_);
        layouts_ = {};
    }
    return *layouts_.insert(text, prepared);
}

void ScrollGridView::paintEvent(QPaintEvent* event) {
    const QHeaderView* rows = verticalHeader();
    const QHeaderView* columns = horizontalHeader();
    if (rows->count() == 0 || columns->count() == 0) {
        return;
    }
    // The part of the table inside the dirty area; rows are never hidden or moved.
    const QRect area = event->rect() & viewport()->rect();
    const int firstRow = rows->visualIndexAt(area.top());
    const int firstColumn = columns->visualIndexAt(area.left());
    if (firstRow < 0 || firstColumn < 0) {
        return;
    }
    // An edge beyond the last row or column: up to the last one.
    const auto lastAt = [](const QHeaderView* header, int position) {
        const int index = header->visualIndexAt(position);
        return index < 0 ? header->count() - 1 : index;
    };
    const int lastRow = lastAt(rows, area.bottom());
    const int lastColumn = lastAt(columns, area.right());
    const int tableRight = std::min(area.right(), columns->length() - columns->offset() - 1);
    const int tableBottom = std::min(area.bottom(), rows->length() - rows->offset() - 1);

    QPainter painter(viewport());
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::Text));
    std::vector<QRect> gridLines;
    gridLines.reserve(static_cast<std::size_t>(lastRow - firstRow + lastColumn - firstColumn + 2));

    for (int row = firstRow; row <= lastRow; ++row) {
        const int top = rowViewportPosition(row);
        const int height = rowHeight(row) - 1; // the last pixel row is the grid line
        for (int visual = firstColumn; visual <= lastColumn; ++visual) {
            const int column = columns->logicalIndex(visual);
            if (columns->isSectionHidden(column)) {
                continue;
            }
            const QString& text = model_.Text(row, column);
            if (text.isEmpty()) {
                continue;
            }
            const int left = columnViewportPosition(column);
            const int width = columnWidth(column) - 1;
            const QStaticText& layout = Layout(text);
            const QSizeF size = layout.size();
            const QPointF at(left + kCellPadding, top + (height - size.height()) / 2.0);
            if (kCellPadding + size.width() > width - 1) {
                // Only a text wider than its column needs a clip.
                painter.save();
                painter.setClipRect(QRect(left, top, width - 1, height - 1));
                painter.drawStaticText(at, layout);
                painter.restore();
            } else {
                painter.drawStaticText(at, layout);
            }
        }
        if (showGrid()) {
            const int y = top + height;
            gridLines.emplace_back(area.left(), y, tableRight - area.left() + 1, 1);
        }
    }
    if (!showGrid()) {
        return;
    }
    for (int visual = firstColumn; visual <= lastColumn; ++visual) {
        const int column = columns->logicalIndex(visual);
        if (!columns->isSectionHidden(column)) {
            const int x = columnViewportPosition(column) + columnWidth(column) - 1;
            gridLines.emplace_back(x, area.top(), 1, tableBottom - area.top() + 1);
        }
    }
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QColor gridColour = QColor::fromRgba(
        static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
    if (gridStyle() == Qt::SolidLine) {
        // Lines as one-pixel rectangles: a solid fill, where a long line would be drawn as
        // one span per pixel row.
        for (const QRect& line : gridLines) {
            painter.fillRect(line, gridColour);
        }
        return;
    }
    painter.setPen(QPen(gridColour, 0, gridStyle()));
    for (const QRect& line : gridLines) {
        painter.drawLine(line.topLeft(), line.bottomRight());
    }
}

} // namespace halvane::gui
