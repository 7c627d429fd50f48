/*
 * Loads and rewrites one section of column widths in an INI file. Both directions take the file as
 * bytes through ReadText and let the INI library parse it from memory. Reading is lenient: a file
 * that fails to load gives an empty map, and unusable entries are skipped one by one. Writing is
 * strict: an existing file must load before its section is replaced, because the whole file is
 * then written out again from what was parsed.
 */
#include "app/column_widths_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>

// The same configuration of the header-only library as the settings file uses.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include "core/file_operations.h"
#include "core/number_format.h"
#include "core/open_file.h"

namespace halvane::app {

namespace {

// The file's text; nullopt with errno set when it cannot be read. Read through OpenFile so
// that a folder name with any characters works on every platform.
std::optional<std::string> ReadText(const std::filesystem::path& file) {
    UniqueFile in = OpenFile(file, "rb");
    if (!in) {
        return std::nullopt;
    }
    std::string text;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in.get())) > 0;) {
        text.append(buffer, n);
    }
    // fread gives 0 at the end of the file and on a failure alike, so only this check keeps a
    // partly read file from passing as complete.
    if (std::ferror(in.get())) {
        return std::nullopt;
    }
    return text;
}

std::string ColumnKey(int column) {
    return "Col" + std::to_string(column);
}

} // namespace

std::map<int, int> ReadColumnWidths(const std::filesystem::path& file, const std::string& section) {
    std::map<int, int> widths;
    CSimpleIniA ini;
    ini.SetUnicode(false);
    const std::optional<std::string> text = ReadText(file);
    if (!text || ini.LoadData(text->data(), text->size()) < 0) {
        return widths;
    }
    CSimpleIniA::TNamesDepend keys;
    ini.GetAllKeys(section.c_str(), keys);
    for (const auto& key : keys) {
        const std::string name = key.pItem;
        if (name.rfind("Col", 0) != 0) {
            continue;
        }
        const std::optional<long long> column = ParseInteger(std::string_view(name).substr(3));
        const std::optional<long long> width = ParseInteger(ini.GetValue(section.c_str(), key.pItem, ""));
        // The number after "Col" is the column, so "Col12" with the value 80 gives widths[12] =
        // 80. These bounds also make the narrowing casts to int lossless.
        if (column && width && *column >= 0 && *column < 1000 && *width >= kMinColumnWidth &&
            *width <= kMaxColumnWidth) {
            widths[static_cast<int>(*column)] = static_cast<int>(*width);
        }
    }
    return widths;
}

std::string WriteColumnWidths(const std::filesystem::path& file, const std::string& section,
                              const std::map<int, int>& widths) {
    CSimpleIniA ini;
    ini.SetUnicode(false);
    ini.SetSpaces(false);
    std::error_code ec;
    // With no file yet, the section goes into an empty INI. An existing file that fails to load
    // ends the write, since saving would otherwise drop its other sections.
    if (std::filesystem::exists(file, ec)) {
        const std::optional<std::string> text = ReadText(file);
        if (!text) {
            return FileErrorText("Cannot read", file, errno);
        }
        if (ini.LoadData(text->data(), text->size()) < 0) {
            return "Cannot read \"" + PathText(file) + "\": it is not a settings file";
        }
    }
    // A null key deletes the whole section, so columns missing from `widths` do not linger from an
    // earlier save.
    ini.Delete(section.c_str(), nullptr);
    for (const auto& [column, width] : widths) {
        ini.SetLongValue(section.c_str(), ColumnKey(column).c_str(), width);
    }
    std::string saved;
    if (ini.Save(saved) < 0) {
        return "Cannot write \"" + PathText(file) + "\"";
    }
    // Written beside and put in place whole, so a failed write keeps the older widths.
    std::filesystem::path temporary = file;
    // The += appends to the file name without a separator: "colsizes.ini" becomes
    // "colsizes.ini.tmp" in the same folder.
    temporary += ".tmp";
    if (const std::error_code error = WriteFileToDisk(temporary, saved)) {
        // The outcome of this removal is ignored, so the caller hears of the write failure itself.
        std::filesystem::remove(temporary, ec);
        return FileErrorText("Cannot write", temporary, error.value());
    }
    if (const std::error_code error = MoveIntoPlace(temporary, file)) {
        std::filesystem::remove(temporary, ec);
        return "Cannot replace \"" + PathText(file) + "\": " + error.message();
    }
    return {};
}

} // namespace halvane::app
