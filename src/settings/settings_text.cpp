/*
 * Decides whether the settings file may be used and hands its text over in one piece.
 * LoadSettingsText tests what kind of file it is, then its size, then reads it and has every line
 * checked; the first test that fails settles the status. Contents that are too large or malformed
 * go to SetAside, which renames the file, so even a plain load can move it. Whatever cannot be
 * read or is no regular file stays where it is.
 */
#include "settings/settings_text.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include "core/open_file.h"

namespace halvane {
namespace {

// Lines are split at "\n" only, so the "\r" of a Windows line end is stripped here together with
// the blanks.
std::string_view Trimmed(std::string_view line) {
    const auto first = line.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = line.find_last_not_of(" \t\r");
    return line.substr(first, last - first + 1);
}

bool IsWellFormedLine(std::string_view line) {
    // Checked before the comment test, so a NUL byte spoils a comment line too.
    if (line.find('\0') != std::string_view::npos) {
        return false;
    }
    line = Trimmed(line);
    if (line.empty() || line.front() == ';' || line.front() == '#') {
        return true;
    }
    if (line.front() == '[') {
        // The first bracket after the opening one must be the last character. "[Display 1]" has it
        // at index 10 of 11 characters and passes; "[]", "[a" and "[a]b]" do not.
        return line.size() > 2 && line.back() == ']' && line.find_first_of("[]", 1) == line.size() - 1;
    }
    const auto equals = line.find('=');
    // A key is required but a value is not: "=5" is refused and "PortName=" passes.
    if (equals == std::string_view::npos || equals == 0) {
        return false;
    }
    // Brackets are refused in the key only, so "a=[1]" passes and "a[1]=2" does not.
    const std::string_view key = line.substr(0, equals);
    return key.find_first_of("[]") == std::string_view::npos;
}

// The text in why is the middle of a sentence, following the path, and must read that way. The new
// name is the whole old one plus ".bad". An earlier file of that name is replaced by the rename,
// so only the latest one is kept.
SettingsText SetAside(const std::filesystem::path& path, const std::string& why) {
    SettingsText result;
    std::filesystem::path bad = path;
    bad += ".bad";
    std::error_code ec;
    std::filesystem::rename(path, bad, ec);
    if (ec) {
        // It cannot be moved: it is left as it is and nothing is written over it.
        result.Status = SettingsTextStatus::Unusable;
        result.Message = "The settings file \"" + PathText(path) + "\" " + why +
                         " and cannot be set aside (" + ec.message() + "); the standard settings are used";
        return result;
    }
    result.Status = SettingsTextStatus::SetAside;
    result.BadPath = bad;
    result.Message = "The settings file \"" + PathText(path) + "\" " + why + "; it was kept as \"" +
                     PathText(bad) + "\" and the standard settings are used";
    return result;
}

} // namespace

// Stops at the first bad line: "[A]\nfoo\n" gives 2. A closing newline leaves no text over and so
// counts no further line, and an empty text gives 0.
std::size_t FirstMalformedSettingsLine(std::string_view text) {
    // A byte order mark may open a file written on Windows.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    }
    std::size_t number = 1;
    while (!text.empty()) {
        const auto end = text.find('\n');
        if (!IsWellFormedLine(text.substr(0, end))) {
            return number;
        }
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
        ++number;
    }
    return 0;
}

SettingsText LoadSettingsText(const std::filesystem::path& path) {
    SettingsText result;
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status)) {
        return result;
    }
    if (!std::filesystem::is_regular_file(status)) {
        // A folder, pipe or device of that name would block or fail the read; it is not
        // the program's to move.
        result.Status = SettingsTextStatus::Unusable;
        result.Message = "Cannot use settings file \"" + PathText(path) + "\": " +
                         (std::filesystem::is_directory(status) ? "it is a folder, not a regular file"
                                                                : "not a regular file") +
                         "; the standard settings are used and none are saved";
        return result;
    }
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    // A failed size query is passed over, because the read below has its own limit.
    if (!ec && size > kMaxSettingsFileBytes) {
        return SetAside(path, "is larger than 1 MB (" + std::to_string(size) + " bytes)");
    }
    UniqueFile file = OpenFile(path, "rb");
    if (!file) {
        result.Status = SettingsTextStatus::Unusable;
        result.Message = FileErrorText("Cannot read settings file", path, errno) +
                         "; the standard settings are used and none are saved";
        return result;
    }
    // Read no further than the limit, whatever the file grew to meanwhile.
    std::string text(static_cast<std::size_t>(kMaxSettingsFileBytes) + 1, '\0');
    // The buffer is one byte longer than the limit, so 1048577 bytes read prove the file too large
    // while exactly 1048576 still pass.
    const std::size_t got = std::fread(text.data(), 1, text.size(), file.get());
    if (std::ferror(file.get())) {
        result.Status = SettingsTextStatus::Unusable;
        result.Message = FileErrorText("Cannot read settings file", path, errno) +
                         "; the standard settings are used and none are saved";
        return result;
    }
    // Closed before SetAside may rename the file, since Windows can refuse to rename one that is
    // open.
    file.reset();
    text.resize(got);
    // Catches a file that grew after its size was taken, or whose size could not be had.
    if (got > kMaxSettingsFileBytes) {
        return SetAside(path, "is larger than 1 MB");
    }
    if (const std::size_t line = FirstMalformedSettingsLine(text); line != 0) {
        return SetAside(path, "is damaged (line " + std::to_string(line) + " is no setting)");
    }
    result.Status = SettingsTextStatus::Loaded;
    result.Text = std::move(text);
    return result;
}

} // namespace halvane
