/*
 * Decides where the program's folders live and creates them. HALVANE_HOME comes first; without it
 * Windows gets a fixed path, and other systems a path under HOME or, failing that, under the
 * current directory.
 */
#include "settings/program_folders.h"

#include <system_error>

#include "core/file_operations.h"
#include "core/open_file.h"

namespace halvane {
namespace {
std::optional<std::string> Environment(const char* name) {
    std::optional<std::string> value = EnvironmentText(name);
    // A variable set to empty text counts as unset, so the fallback applies instead of an empty
    // path.
    if (value && value->empty()) {
        return std::nullopt;
    }
    return value;
}
} // namespace

ProgramFolders ProgramFolders::Locate() {
#ifdef _WIN32
    return Locate(Environment("HALVANE_HOME"), std::nullopt);
#else
    return Locate(Environment("HALVANE_HOME"), Environment("HOME"));
#endif
}

ProgramFolders ProgramFolders::Locate(const std::optional<std::string>& halvaneHome,
                                      const std::optional<std::string>& home) {
    if (halvaneHome) {
        return {PathFromText(*halvaneHome)};
    }
#ifdef _WIN32
    (void)home;
    return {std::filesystem::path("C:\\Ostrevan Software\\Halvane")};
#else
    const std::filesystem::path base = home ? PathFromText(*home) : std::filesystem::current_path();
    return {base / "Ostrevan Software" / "Halvane"};
#endif
}

std::string ProgramFolders::CreateMissing() const {
    // Folders that already exist are no error, so repeated calls do no harm. The first failure
    // ends the loop, and folders created before it stay.
    for (const auto& folder : {Setup(), Data(), Manuals()}) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec) {
            return "Cannot create folder \"" + PathText(folder) + "\": " + ec.message();
        }
    }
    return {};
}

} // namespace halvane
