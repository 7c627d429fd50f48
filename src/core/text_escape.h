#pragma once
// Text from files and instruments shown on a terminal or in a status panel: control
// characters are written out as escapes, so that bytes such as ESC cannot move the
// cursor, retitle the window or clear the screen.

#include <string>
#include <string_view>

namespace halvane {

// Copies `text`, writing TAB, LF and CR as "\t", "\n" and "\r" and every other control
// character (C0, DEL and C1, raw or UTF-8 encoded) as "\xHH" per byte. Everything else
// stays as it is, including other non-ASCII bytes (UTF-8 or single-byte texts such as
// a Latin-1 degree sign) and backslashes, so paths and units read as before.
std::string EscapeControls(std::string_view text);

} // namespace halvane
