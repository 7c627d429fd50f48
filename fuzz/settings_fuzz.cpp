// Fuzzes the settings file reader: any bytes as "HALVANE.INI" must read into settings
// (or an error), and writing those settings and reading them back must give the same
// values. The reader only takes a file, so the input is written to a scratch file on a
// memory file system where there is one.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "settings/settings_file.h"

namespace {

using namespace halvane;

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// HALVANE_FUZZ_SCRATCH (set by scripts/fuzz.sh, which removes it afterwards) or a
// folder of this process on a memory file system where there is one. libFuzzer ends
// with _Exit, so the process itself cannot clean up.
const std::filesystem::path& ScratchFolder() {
    static const std::filesystem::path folder = [] {
        if (const char* given = std::getenv("HALVANE_FUZZ_SCRATCH"); given && *given) {
            std::filesystem::create_directories(given);
            return std::filesystem::path(given);
        }
        std::error_code ec;
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        auto path = base / ("halvane_fuzz_settings_" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

// Texts with line breaks or surrounding blanks cannot survive an INI line unchanged, so
// the round trip compares the numbers and the number of display entries.
bool SameNumbers(const HalvaneSettings& a, const HalvaneSettings& b) {
    return a.UserDisplayIndex == b.UserDisplayIndex && a.ComPort == b.ComPort && a.BaudRate == b.BaudRate &&
           a.HalvaneReady == b.HalvaneReady && a.Displays[0].Entries.size() == b.Displays[0].Entries.size() &&
           a.Displays[1].Entries.size() == b.Displays[1].Entries.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path path = ScratchFolder() / "HALVANE.INI";
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    const bool compact = size > 0 && (data[0] & 1) != 0;
    const SettingsReadResult read = ReadSettingsFile(path, compact);
    if (!read.Error.empty()) {
        return 0;
    }
    if (WriteSettingsFile(path, read.Settings).empty()) {
        const SettingsReadResult again = ReadSettingsFile(path, compact);
        Check(again.Error.empty() && SameNumbers(read.Settings, again.Settings));
    }
    return 0;
}
