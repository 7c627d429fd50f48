#pragma once
// The look the scroll and last-data grids share: grid colour, cell font and colour, a
// black header in the same font, and rows as high as the font needs.

#include <QColor>
#include <QFont>
#include <QTableView>

namespace halvane::gui {

void SetUpGrid(QTableView& grid);
void ShowGridColourAndFont(QTableView& grid, const QColor& colour, const QFont& font,
                           const QColor& fontColour);

} // namespace halvane::gui
