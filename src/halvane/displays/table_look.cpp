/*
 * Prepares a table view for display only and then dresses it. SetUpGrid fixes behaviour that does
 * not depend on the font, while ShowGridColourAndFont can be called again whenever colour or font
 * changes, since it works out the row and header heights anew from the font it is given.
 */
#include "halvane/displays/table_look.h"

#include <QFontMetrics>
#include <QHeaderView>

#include <algorithm>

namespace halvane::gui {

namespace {
constexpr int kDesignRowHeight = 21;
}

void SetUpGrid(QTableView& grid) {
    grid.setFocusPolicy(Qt::NoFocus);
    grid.setShowGrid(true);
    grid.setGridStyle(Qt::SolidLine);
    grid.setSelectionMode(QAbstractItemView::NoSelection);
    grid.setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid.setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    grid.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    grid.setWordWrap(false);
    grid.verticalHeader()->setVisible(false);
    // ScrollGridView::ShowRowsShifted moves drawn rows by a pixel count only while this mode is
    // Fixed; otherwise it repaints the whole viewport.
    grid.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid.horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid.horizontalHeader()->setHighlightSections(false);
    grid.horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    grid.horizontalHeader()->setStretchLastSection(false);
}

void ShowGridColourAndFont(QTableView& grid, const QColor& colour, const QFont& font,
                           const QColor& fontColour) {
    QPalette palette = grid.palette();
    palette.setColor(QPalette::Base, colour);
    palette.setColor(QPalette::Text, fontColour);
    grid.setPalette(palette);
    grid.setFont(font);

    QHeaderView* header = grid.horizontalHeader();
    QFont headerFont = font;
    headerFont.setUnderline(false);
    header->setFont(headerFont);
    QPalette headerPalette = header->palette();
    headerPalette.setColor(QPalette::ButtonText, Qt::black);
    headerPalette.setColor(QPalette::WindowText, Qt::black);
    header->setPalette(headerPalette);

    // A font 12 pixels high gives max(21, 20) = 21, one 20 pixels high gives 28, so rows never
    // fall below the design height.
    const int rowHeight = std::max(kDesignRowHeight, QFontMetrics(font).height() + 8);
    grid.verticalHeader()->setMinimumSectionSize(1);
    grid.verticalHeader()->setDefaultSectionSize(rowHeight);
    header->setMinimumHeight(std::max(kDesignRowHeight, QFontMetrics(headerFont).height() + 8));
}

} // namespace halvane::gui
