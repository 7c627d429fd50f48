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

#include "fuzz_scratch.h"
#include "settings/settings_file.h"

namespace {

using namespace halvane;

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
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
    const std::filesystem::path path = fuzz::ScratchFolder("settings") / "HALVANE.INI";
    fuzz::WriteBytes(path, data, size);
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
