#pragma once
// The settings file's text as the reader and the writer both take it: only a regular
// file of at most kMaxSettingsFileBytes whose every line is a section, a key=value pair,
// a comment or blank. Anything else is not merged into (it would be carried on and grow
// with every save): it is kept as "HALVANE.INI.bad" beside it, and the program goes on
// from the standard settings.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace halvane {

inline constexpr std::uintmax_t kMaxSettingsFileBytes = 1024 * 1024;

enum class SettingsTextStatus {
    Missing,  // no file of that name: the standard settings
    Loaded,   // Text holds the file
    SetAside, // corrupt or too large: moved to BadPath, Message says so
    Unusable, // not a regular file or not readable: left alone, Message says why
};

struct SettingsText {
    SettingsTextStatus Status = SettingsTextStatus::Missing;
    std::string Text;
    std::filesystem::path BadPath;
    std::string Message;
};

// The first line that is none of: blank, "; comment", "# comment", "[section]",
// "key=value" (1-based); 0 when every line is one of them. A NUL byte spoils its line.
std::size_t FirstMalformedSettingsLine(std::string_view text);

SettingsText LoadSettingsText(const std::filesystem::path& path);

} // namespace halvane
