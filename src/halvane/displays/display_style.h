#pragma once
// Colours and fonts as a user display stores them: Windows colour integers (0x00BBGGRR)
// and a font by name, character set, colour, size in points and style bits.

#include <QColor>
#include <QFont>

#include <cstdint>

#include "app/main_window_state.h"

namespace halvane::gui {

QColor ColorFromWindows(std::uint32_t value);
std::uint32_t WindowsFromColor(const QColor& colour);

// Style bits: 1 bold, 2 italic, 4 underline, 8 strike-out.
int FontStyleBits(const QFont& font);
// Size in points, also for a font given in pixels.
int FontPointSize(const QFont& font);

// The stored font (size and style included); the colour is stored apart.
QFont FontFromStored(const app::DisplayRestoreBuffer& stored);
void StoreFont(const QFont& font, app::DisplayRestoreBuffer& stored);

} // namespace halvane::gui
