/*
 * Works out local names, backup names and the day folder for uploaded files, and reads sizes from
 * the file table. PrefixedLength decides what a prefix replaces, PrefixedName applies it and
 * UploadNamesFor adds the endings. UploadNameBook builds on them and holds the one lasting state,
 * the set of keys already taken, so one book has to serve all files of an upload, in list order.
 */
#include "transfer/upload_names.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace halvane {

std::string UnsafeNameReason(std::string_view name) {
    if (name.empty()) {
        return "the name is empty";
    }
    for (const char c : name) {
        // Where char is signed, bytes above 0x7F are negative and would pass for control
        // characters without this cast.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) {
            return "the name holds a control character or line break";
        }
        if (c == '/' || c == '\\' || c == ':') {
            return "the name holds a path separator";
        }
        if (c == ';') {
            return "the name holds \";\", which would add a field to the command";
        }
    }
    if (name.find("..") != std::string_view::npos) {
        return "the name holds \"..\"";
    }
    if (name == ".") {
        return "the name is \".\"";
    }
    return {};
}

std::vector<std::string> NameUnnamedEntries(TInstrumentConfig& config) {
    const int count = std::min<int>(config.FileCount, static_cast<int>(config.FileTable.size()));
    std::vector<std::string> original;
    original.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        FileTableEntry& entry = config.FileTable[static_cast<std::size_t>(i)];
        original.push_back(entry.FileName);
        if (entry.FileName == "UNNAMED") {
            // Counts from FileCount, not from the clamped count: with FileCount 5, entry 0 becomes
            // FILE5 and entry 4 FILE1.
            entry.FileName = "FILE" + std::to_string(config.FileCount - i);
        }
    }
    return original;
}

std::size_t PrefixedLength(std::string_view entryName) {
    // Without a dot, find gives npos, the largest value, so another one wins: FILE0001 gives 4, AB
    // gives 2, AUX.TXT gives 3.
    return std::min<std::size_t>({4, entryName.size(), entryName.find('.')});
}

std::string PrefixedName(std::string_view entryName, std::string_view prefix) {
    std::string name(prefix);
    name += entryName.substr(PrefixedLength(entryName));
    return name;
}

LocalNames UploadNamesFor(std::string_view entryName, std::string_view prefix, bool compactFamily) {
    const std::string base = PrefixedName(entryName, prefix);
    if (compactFamily) {
        return {base, {}};
    }
    return {base + ".BIN", base + ".HDR"};
}

namespace {

// What must differ between two files of one upload: family A by the part before the first
// dot (the translation's and the header's name come from it), the compact series by the
// name without its extension (its ".BAK" is named from that); letter case ignored.
std::string FoldedKey(std::string_view upload, bool compact) {
    std::string key(upload.substr(0, compact ? upload.rfind('.') : upload.find('.')));
    for (char& c : key) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return key;
}

// "FILE0001" -> "FILE0001_2"; a compact-series name keeps its extension last
// ("FILE0001.TXT" -> "FILE0001_2.TXT").
std::string Numbered(const std::string& upload, int n, bool compact) {
    const std::string suffix = "_" + std::to_string(n);
    // The number goes in before the same dot at which FoldedKey cuts, so it becomes part of the
    // key; placed after the dot, the name would still count as taken.
    const std::size_t dot = compact ? upload.rfind('.') : upload.find('.');
    if (dot == std::string::npos || dot == 0) {
        return upload + suffix;
    }
    return upload.substr(0, dot) + suffix + upload.substr(dot);
}

} // namespace

bool UploadNameBook::Free(const std::string& upload) const {
    return taken_.count(FoldedKey(upload, compact_)) == 0;
}

AssignedNames UploadNameBook::Take(LocalNames names, std::string note) {
    // The key is read before `names` is moved from. Nothing is tested here, so Assign calls Free
    // first.
    taken_.insert(FoldedKey(names.upload, compact_));
    return {std::move(names), std::move(note)};
}

AssignedNames UploadNameBook::Assign(std::string_view entryName, std::string_view prefix) {
    LocalNames prefixed = UploadNamesFor(entryName, prefix, compact_);
    if (Free(prefixed.upload)) {
        return Take(std::move(prefixed), {});
    }
    const std::string because = prefixed.upload + " is taken by an earlier file of this upload";
    // Passing the entry's own first characters as the prefix rebuilds its full name with the usual
    // endings.
    LocalNames own = UploadNamesFor(entryName, entryName.substr(0, PrefixedLength(entryName)), compact_);
    if (UnsafeNameReason(own.upload).empty() && Free(own.upload)) {
        return Take(std::move(own), because + "; the instrument's name is kept");
    }
    // Two entries both named FILE0001 with the prefix FILE get here: the own name is taken too, so
    // the second becomes FILE0001_2 and a third FILE0001_3.
    for (int n = 2;; ++n) {
        LocalNames numbered{Numbered(prefixed.upload, n, compact_), {}};
        if (!compact_) {
            const std::string base = numbered.upload.substr(0, numbered.upload.size() - 4); // ".BIN"
            numbered.header = base + ".HDR";
        }
        if (Free(numbered.upload)) {
            return Take(std::move(numbered), because + "; numbered on");
        }
    }
}

std::filesystem::path BackupPathFor(const std::filesystem::path& file) {
    std::filesystem::path backup = file;
    backup.replace_extension(".BAK");
    return backup;
}

std::string DayFolderName(DateTime today) {
    std::string text = FormatDate(today);
    for (int removed = 0; removed < 2;) {
        const std::size_t at = text.find('/');
        if (at == std::string::npos) {
            break;
        }
        text.erase(at, 1);
        ++removed;
    }
    return text;
}

bool ParseFileSize(std::string_view text, long long& size) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    const char* end = text.data() + text.size();
    // from_chars takes neither leading spaces nor a plus sign, hence the stripping: " +2386 "
    // gives 2386. Overflow and trailing text return false, but "12x" has by then set `size` to 12,
    // so it counts only on true. A minus sign is accepted.
    const auto [ptr, ec] = std::from_chars(text.data(), end, size);
    return !text.empty() && ec == std::errc() && ptr == end;
}

} // namespace halvane
