#pragma once
// Column widths that every scroll window shares, in the INI file "colsizes.ini" of the
// Setup folder: one key per column ("Col0", "Col1", ...) in one section.

#include <filesystem>
#include <map>
#include <string>

namespace halvane::app {

inline constexpr const char* kColumnSizesFileName = "colsizes.ini";
inline constexpr const char* kScrollColumnSection = "Time Scroll";
// Widths outside this range in the file are ignored.
inline constexpr int kMinColumnWidth = 8;
inline constexpr int kMaxColumnWidth = 2000;

// Column index -> width in pixels; a missing or unreadable file gives none.
std::map<int, int> ReadColumnWidths(const std::filesystem::path& file, const std::string& section);

// Replaces the section's widths, keeping everything else in the file. Returns an error
// text naming the file and the reason, or an empty text.
std::string WriteColumnWidths(const std::filesystem::path& file, const std::string& section,
                              const std::map<int, int>& widths);

} // namespace halvane::app
