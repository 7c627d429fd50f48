#pragma once
// Names of uploaded files. File-table names and the serial number come from the
// instrument; before one becomes part of a local path or of a command it must be a plain
// name: no path separators, no "..", no control characters or line breaks.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/date_time.h"
#include "core/instrument_config.h"

namespace halvane {

inline constexpr const char* kDefaultFilePrefix = "FILE";
inline constexpr std::size_t kMaxFilePrefixLength = 20;

// Why `name` cannot be used as a local file name or sent back in a command; empty when it
// can. Refuses empty names, "/", "\", ":" (drive letters and alternate streams), ";"
// (the command field separator), "..", and control characters including line breaks.
std::string UnsafeNameReason(std::string_view name);

// "Upload Screen": every entry named exactly "UNNAMED" becomes "FILE" followed by
// FileCount - i, so the entries are numbered downwards and the last one is FILE1.
// Returns the names as the instrument gave them, one per entry.
std::vector<std::string> NameUnnamedEntries(TInstrumentConfig& config);

// The entry's name with its first four characters replaced by `prefix` (the entry
// FILE0007 with the prefix SITE gives SITE0007).
std::string PrefixedName(std::string_view entryName, std::string_view prefix);

struct LocalNames {
    std::string upload; // the data file
    std::string header; // family A only: the HDR file beside it
};

// Family A: name + ".BIN" and name + ".HDR"; compact series: the name itself.
LocalNames UploadNamesFor(std::string_view entryName, std::string_view prefix, bool compactFamily);

// The same path with the extension ".BAK" (SITE0001.BIN gives SITE0001.BAK).
std::filesystem::path BackupPathFor(const std::filesystem::path& file);

// Today's folder: the date as "dd/MM/yyyy" with the separators removed (ddMMyyyy).
std::string DayFolderName(DateTime today);

// The file size of a file-table entry as a whole number; false when it is not one.
bool ParseFileSize(std::string_view text, long long& size);

} // namespace halvane
