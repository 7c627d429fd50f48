/*
 * Converts colours and fonts between Qt's objects and the plain numbers and strings of a stored
 * display; the font's character set and colour pass through neither font function, so callers
 * carry those themselves.
 */
#include "halvane/displays/display_style.h"

#include <QFontInfo>

#include <algorithm>
#include <cmath>

namespace halvane::gui {

// Red sits in the lowest byte: 0x000080FF gives red 255, green 128, blue 0.
QColor ColorFromWindows(std::uint32_t value) {
    return QColor(static_cast<int>(value & 0xFFU), static_cast<int>((value >> 8) & 0xFFU),
                  static_cast<int>((value >> 16) & 0xFFU));
}

std::uint32_t WindowsFromColor(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    return static_cast<std::uint32_t>(rgb.red()) | (static_cast<std::uint32_t>(rgb.green()) << 8) |
           (static_cast<std::uint32_t>(rgb.blue()) << 16);
}

int FontStyleBits(const QFont& font) {
    return (font.bold() ? 1 : 0) | (font.italic() ? 2 : 0) | (font.underline() ? 4 : 0) |
           (font.strikeOut() ? 8 : 0);
}

// Qt reports -1 as the point size of a font set in pixels, so a 16 pixel font reaches the last
// line and gives 16 * 72 / 96 = 12.
int FontPointSize(const QFont& font) {
    if (font.pointSize() > 0) {
        return font.pointSize();
    }
    if (font.pointSizeF() > 0) {
        return static_cast<int>(std::lround(font.pointSizeF()));
    }
    // A font given in pixels: points at the usual 96 pixels per inch.
    return std::max(1, static_cast<int>(std::lround(font.pixelSize() * 72.0 / 96.0)));
}

QFont FontFromStored(const app::DisplayRestoreBuffer& stored) {
    QFont font(QString::fromStdString(stored.FontName.empty() ? std::string("Arial") : stored.FontName));
    // Qt does not accept a point size of zero or less, so a stored 0 becomes 1.
    font.setPointSize(std::clamp(stored.FontSize, 1, 500));
    font.setBold((stored.FontStyle & 1) != 0);
    font.setItalic((stored.FontStyle & 2) != 0);
    font.setUnderline((stored.FontStyle & 4) != 0);
    font.setStrikeOut((stored.FontStyle & 8) != 0);
    return font;
}

void StoreFont(const QFont& font, app::DisplayRestoreBuffer& stored) {
    stored.FontName = font.family().toStdString();
    stored.FontSize = FontPointSize(font);
    stored.FontStyle = FontStyleBits(font);
}

} // namespace halvane::gui
