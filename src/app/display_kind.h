#pragma once
// The five kinds of display window and the form names that user displays store for them.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halvane::app {

enum class DisplayKind { Simple, Scroll, LastData, Graph, Profile };

// "MDIFont", "MDIScroll", "MDILast", "MDIGraph", "MDIBathyGraph".
std::string_view FormName(DisplayKind kind);

// The kinds a stored "Form Style " text names, in the order the restore opens them. Each
// form name is tested on its own ("contains", case-sensitive), so a second instance's
// name ("MDIGraph_1") still opens a graph; a text naming no kind opens nothing.
std::vector<DisplayKind> KindsNamedBy(std::string_view formStyle);

// Simple, scroll and last-data windows keep a colour and font of their own; graph and
// profile windows store 0 and the main window's font.
bool HasOwnColourAndFont(DisplayKind kind);

// The Vesk series chooses its standard channels in these kinds, even from the menu.
bool UsesCompactDisplayMask(DisplayKind kind);

} // namespace halvane::app
