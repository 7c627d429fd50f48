#pragma once
// Texts the main window's menus and commands share.

#include <QString>

#include <array>
#include <filesystem>
#include <string>

#include "acquisition/file_io.h"
#include "app/display_kind.h"

namespace halvane::gui {

// The "Display Type" items in menu order.
inline constexpr std::array<app::DisplayKind, 5> kMenuDisplayKinds = {
    app::DisplayKind::Simple, app::DisplayKind::Scroll, app::DisplayKind::Graph, app::DisplayKind::Profile,
    app::DisplayKind::LastData};

inline QString DisplayActionText(app::DisplayKind kind) {
    switch (kind) {
    case app::DisplayKind::Simple:
        return QStringLiteral("Simple Display");
    case app::DisplayKind::Scroll:
        return QStringLiteral("Scroll Display");
    case app::DisplayKind::Graph:
        return QStringLiteral("Graph Display");
    case app::DisplayKind::Profile:
        return QStringLiteral("Profile Display");
    case app::DisplayKind::LastData:
        return QStringLiteral("Last Data Display");
    }
    return {};
}

// A menu text shows "&" as the mnemonic mark; a name typed by the operator is shown as is.
inline QString MenuText(const std::string& caption) {
    return QString::fromStdString(caption).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

inline QString FromPath(const std::filesystem::path& path) {
    return QString::fromStdString(PathText(path));
}

} // namespace halvane::gui
