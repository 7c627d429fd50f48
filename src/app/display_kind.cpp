/*
 * Translates between display kinds and the form names stored for them, using one shared table.
 * FormName finds the name of a kind, while KindsNamedBy searches a text for every name. The
 * table's order therefore also fixes the order of the result.
 */
#include "app/display_kind.h"

#include <array>
#include <utility>

namespace halvane::app {

namespace {

// In the order the restore tests them.
constexpr std::array<std::pair<std::string_view, DisplayKind>, 5> kRestoreOrder = {{
    {"MDIFont", DisplayKind::Simple},
    {"MDIGraph", DisplayKind::Graph},
    {"MDIBathyGraph", DisplayKind::Profile},
    {"MDILast", DisplayKind::LastData},
    {"MDIScroll", DisplayKind::Scroll},
}};

} // namespace

std::string_view FormName(DisplayKind kind) {
    for (const auto& [name, k] : kRestoreOrder) {
        if (k == kind) {
            return name;
        }
    }
    return {};
}

std::vector<DisplayKind> KindsNamedBy(std::string_view formStyle) {
    std::vector<DisplayKind> kinds;
    for (const auto& [name, kind] : kRestoreOrder) {
        // "MDIGraph_1 MDIFont" gives Simple, then Graph. "MDIBathyGraph" does not contain
        // "MDIGraph", so it gives Profile alone.
        if (formStyle.find(name) != std::string_view::npos) {
            kinds.push_back(kind);
        }
    }
    return kinds;
}

bool HasOwnColourAndFont(DisplayKind kind) {
    return kind == DisplayKind::Simple || kind == DisplayKind::Scroll || kind == DisplayKind::LastData;
}

bool UsesCompactDisplayMask(DisplayKind kind) {
    return kind == DisplayKind::Scroll || kind == DisplayKind::LastData;
}

} // namespace halvane::app
