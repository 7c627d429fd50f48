/*
 * Derives the names of a translation's numbered parts, temporary files and commit marker from the
 * path of the first part, and searches or tidies the folder by those names. Nothing is kept in
 * memory between calls: the files on disk are the only state. PartNumberOf decides which files
 * belong together, and ExistingParts, FinishInterruptedCommit and RemoveTemporaryParts rely on it.
 * A marker written by WriteCommitMarker is later read by FinishInterruptedCommit, which completes
 * the renames it promises.
 */
#include "translate/output_names.h"

#include <fstream>

#include <algorithm>
#include <charconv>
#include <set>
#include <system_error>
#include <utility>

#include "core/file_operations.h"
#include "core/names_beside.h"
#include "core/open_file.h"

namespace halvane {

std::filesystem::path ReplaceExtensionAfterFirstDot(const std::filesystem::path& path,
                                                    std::string_view extension) {
    const std::string name = PathText(path.filename());
    // For "FILE.X.bin" the dot is at 4, so the first five characters, "FILE.", are kept; an empty
    // extension therefore yields the bare stem with its dot, which NameStem uses.
    const std::size_t dot = name.find('.');
    std::string replaced = dot == std::string::npos ? name + "." : name.substr(0, dot + 1);
    replaced += extension;
    return path.parent_path() / PathFromText(replaced);
}

std::string PartExtension(int partNumber) {
    if (partNumber < 10) {
        return "00" + std::to_string(partNumber);
    }
    if (partNumber < 100) {
        return "0" + std::to_string(partNumber);
    }
    return std::to_string(partNumber);
}

namespace {

constexpr std::string_view kTemporarySuffix = ".partial";

// The name before the extension and the dot: "FILE." of "FILE.000".
std::string NameStem(const std::filesystem::path& firstPart) {
    return PathText(ReplaceExtensionAfterFirstDot(firstPart, "").filename());
}

// The part number of an extension that PartExtension makes, or 0.
int PartNumberOfExtension(std::string_view extension) {
    // PartExtension pads to three digits, so anything shorter cannot come from it, and nine digits
    // still fit in an int, so the conversion below cannot overflow.
    if (extension.size() < 3 || extension.size() > 9 ||
        !std::all_of(extension.begin(), extension.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return 0;
    }
    int number = 0;
    std::from_chars(extension.data(), extension.data() + extension.size(), number);
    // Converting back rejects other spellings: "0012" reads as 12, whose extension is "012", so
    // the result is 0, as it is for "000".
    return number >= 1 && PartExtension(number) == extension ? number : 0;
}

} // namespace

int PartNumberOf(const std::filesystem::path& path, const std::filesystem::path& firstPart) {
    // Folders are compared as written, so "./FILE.001" does not match "FILE.001"; callers build
    // the path on the first part's own folder.
    if (path.parent_path() != firstPart.parent_path()) {
        return 0;
    }
    // The stem runs to the first dot: "FILE0001." of "FILE0001.000", compared as the file
    // system compares names (an older "file0001.001" is a part of "FILE0001.000" on Windows).
    const std::string stem = NameStem(firstPart);
    const std::string name = PathText(path.filename());
    const std::size_t dot = name.find('.');
    if (dot == std::string::npos || !SameFileName(std::string_view(name).substr(0, dot + 1), stem)) {
        return 0;
    }
    return PartNumberOfExtension(std::string_view(name).substr(dot + 1));
}

std::vector<std::filesystem::path> ExistingParts(const std::filesystem::path& firstPart) {
    std::vector<std::pair<int, std::filesystem::path>> found;
    const std::filesystem::path folder = firstPart.parent_path().empty() ? "." : firstPart.parent_path();
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::filesystem::path candidate = firstPart.parent_path() / it->path().filename();
        if (const int number = PartNumberOf(candidate, firstPart); number > 0) {
            found.emplace_back(number, candidate);
        }
    }
    // The number is the first key, so 1000 follows 999, which sorting by name would not give.
    std::sort(found.begin(), found.end());
    std::vector<std::filesystem::path> parts;
    for (auto& [number, path] : found) {
        parts.push_back(std::move(path));
    }
    return parts;
}

std::filesystem::path TemporaryPartName(const std::filesystem::path& part) {
    return NameBeside(part, kTemporarySuffix);
}

std::filesystem::path CommitMarkerName(const std::filesystem::path& firstPart) {
    return NameBeside(firstPart, ".commit");
}

bool WriteCommitMarker(const std::filesystem::path& firstPart, int partCount, bool removeOlderParts) {
    // The marker must be on the disk before the first rename it speaks for.
    const std::string text = std::to_string(partCount) + ' ' + (removeOlderParts ? "1" : "0") + '\n';
    return !WriteFileToDisk(CommitMarkerName(firstPart), text);
}

void FinishInterruptedCommit(const std::filesystem::path& firstPart) {
    const std::filesystem::path marker = CommitMarkerName(firstPart);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(marker, ec)) {
        return;
    }
    int partCount = -1;
    int removeOlder = 0;
    {
        // The inner block closes the stream before the marker is removed below, since Windows
        // normally refuses to delete an open file.
        std::ifstream in(marker, std::ios::binary);
        in >> partCount >> removeOlder;
        // A marker that does not parse, or whose count is out of range, promises nothing: no file
        // is renamed and only the marker goes.
        if (!in || partCount < 1 || partCount > 1000000) {
            partCount = -1;
        }
    }
    if (partCount > 0) {
        for (int i = 0; i < partCount; ++i) {
            const std::filesystem::path part =
                i == 0 ? firstPart : ReplaceExtensionAfterFirstDot(firstPart, PartExtension(i));
            // A part without a temporary took its name before the interruption, so it is skipped
            // and the same marker can be worked through again.
            if (std::filesystem::exists(TemporaryPartName(part), ec)) {
                ec = MoveIntoPlace(TemporaryPartName(part), part);
            }
        }
        if (removeOlder == 1) {
            for (const auto& old : ExistingParts(firstPart)) {
                // With a count of 3 the new run owns the first part, 001 and 002, so 003 and later
                // go.
                if (PartNumberOf(old, firstPart) >= partCount) {
                    std::filesystem::remove(old, ec);
                }
            }
        }
    }
    // Removed last, so a kill during the steps above leaves the marker for another attempt.
    std::filesystem::remove(marker, ec);
}

void RemoveTemporaryParts(const std::filesystem::path& firstPart) {
    const std::filesystem::path folder = firstPart.parent_path().empty() ? "." : firstPart.parent_path();
    std::vector<std::filesystem::path> leftovers;
    std::set<std::string> shortened; // names that were cut to fit, matched below
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = PathText(it->path().filename());
        if (name.size() <= kTemporarySuffix.size() ||
            name.compare(name.size() - kTemporarySuffix.size(), kTemporarySuffix.size(), kTemporarySuffix) !=
                0) {
            continue;
        }
        const std::filesystem::path part =
            firstPart.parent_path() / PathFromText(name.substr(0, name.size() - kTemporarySuffix.size()));
        // The first part needs its own test because PartNumberOf returns 0 for it.
        if (part.filename() == firstPart.filename() || PartNumberOf(part, firstPart) > 0) {
            leftovers.push_back(it->path());
        } else {
            // Temporaries of unrelated files land here too; they are deleted only if a name worked
            // out below equals theirs.
            shortened.insert(name);
        }
    }
    // A long name's temporary does not give its part's name back: the parts' temporary
    // names are worked out instead (parts are started one after another, so a run of
    // them from the first covers what a cut-short translation left).
    const std::size_t candidates = shortened.empty() ? 0 : shortened.size() + 1;
    // Two unmatched names make three candidates: the first part, 001 and 002.
    for (std::size_t i = 0; i < candidates; ++i) {
        const std::filesystem::path part =
            i == 0 ? firstPart : ReplaceExtensionAfterFirstDot(firstPart, PartExtension(static_cast<int>(i)));
        const std::filesystem::path temporary = TemporaryPartName(part);
        if (shortened.count(PathText(temporary.filename())) != 0) {
            leftovers.push_back(temporary);
        }
    }
    for (const auto& path : leftovers) {
        std::filesystem::remove(path, ec);
    }
}

std::string OverwriteQuestion(const std::filesystem::path& path) {
    return "Do you really want to overwrite " + PathText(path.filename()) + "?";
}

} // namespace halvane
