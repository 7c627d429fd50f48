#include "app/column_widths_file.h"

#include <cerrno>
#include <cstring>
#include <system_error>

// The same configuration of the header-only library as the settings file uses.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include "core/number_format.h"

namespace halvane::app {

namespace {

std::string ColumnKey(int column) {
    return "Col" + std::to_string(column);
}

} // namespace

std::map<int, int> ReadColumnWidths(const std::filesystem::path& file, const std::string& section) {
    std::map<int, int> widths;
    CSimpleIniA ini;
    ini.SetUnicode(false);
    if (ini.LoadFile(file.string().c_str()) < 0) {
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
    if (std::filesystem::exists(file, ec) && ini.LoadFile(file.string().c_str()) < 0) {
        return file.string() + ": " + std::strerror(errno);
    }
    ini.Delete(section.c_str(), nullptr);
    for (const auto& [column, width] : widths) {
        ini.SetLongValue(section.c_str(), ColumnKey(column).c_str(), width);
    }
    if (ini.SaveFile(file.string().c_str()) < 0) {
        return file.string() + ": " + std::strerror(errno);
    }
    return {};
}

} // namespace halvane::app
