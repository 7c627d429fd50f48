#pragma once
// Names of uploaded files. File-table names and the serial number come from the
// instrument; before one becomes part of a local path or of a command it must be a plain
// name: no path separators, no "..", no control characters or line breaks.

#include <filesystem>
#include <set>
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

// How many characters of the entry's name the prefix replaces: the first four, but never
// the dot of its extension or what follows it.
std::size_t PrefixedLength(std::string_view entryName);

// The entry's name with its first four characters replaced by `prefix` (the entry
// FILE0007 with the prefix SITE gives SITE0007). A shorter name, or one with a dot among
// its first four characters, keeps its extension: AUX.TXT gives FILE.TXT, not FILETXT.
std::string PrefixedName(std::string_view entryName, std::string_view prefix);

struct LocalNames {
    std::string upload; // the data file
    std::string header; // family A only: the HDR file beside it
};

// Family A: name + ".BIN" and name + ".HDR"; compact series: the name itself.
LocalNames UploadNamesFor(std::string_view entryName, std::string_view prefix, bool compactFamily);

// Names given to the files of one upload. Two entries of the file table can map to the
// same local name (the prefix replaces the part that told them apart: CAST0001 and
// DIVE0001 both become FILE0001), and a later file must never replace one received
// earlier in the same upload. The first entry in list order keeps the prefixed name; a
// later one keeps its own name from the instrument when that is safe and still free,
// otherwise the prefixed name is numbered on ("FILE0001_2"). Names are compared with
// letter case ignored (as Windows does), for family A by the part before the first dot
// (the translation names its text files and finds the HDR file from it), for the compact
// series without the extension (so no two files share a ".BAK").
struct AssignedNames {
    LocalNames names;
    std::string note; // empty for the prefixed name; otherwise why another name was used
};

class UploadNameBook {
public:
    explicit UploadNameBook(bool compactFamily) : compact_(compactFamily) {}
    // `entryName` must be safe (UnsafeNameReason empty).
    AssignedNames Assign(std::string_view entryName, std::string_view prefix);

private:
    bool Free(const std::string& upload) const;
    AssignedNames Take(LocalNames names, std::string note);

    bool compact_;
    std::set<std::string> taken_;
};

// The same path with the extension ".BAK" (SITE0001.BIN gives SITE0001.BAK).
std::filesystem::path BackupPathFor(const std::filesystem::path& file);

// Today's folder: the date as "dd/MM/yyyy" with the separators removed (ddMMyyyy).
std::string DayFolderName(DateTime today);

// The file size of a file-table entry as a whole number; false when it is not one.
bool ParseFileSize(std::string_view text, long long& size);

} // namespace halvane
