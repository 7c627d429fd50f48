/*
 * Turns the INI text into HalvaneSettings and back, using SimpleIni for the parsing and the
 * merging. Reading and writing both start with LoadSettingsText, so they agree on which files may
 * be used and which are refused. The reader gives each missing key its default; the writer lays
 * its values over what the file already holds, which is how unknown keys survive a save. Both walk
 * kUserDisplayKeyStems and number the entries from 1, so a key such as "Form Top 3" is built alike
 * in both directions.
 */
#include "settings/settings_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include "core/file_operations.h"
#include "core/open_file.h"
#include "settings/settings_text.h"

// The library is header-only here: one translation unit carries its implementation.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

namespace halvane {

// Each stem ends in a blank because the entry number is appended directly: "Form Top " and 3 give
// "Form Top 3". The same text, blank included, is the key in UserDisplayEntry, so changing a stem
// loses the values stored under the old one.
const char* const kUserDisplayKeyStems[12] = {
    "Form Style ", "Action Flag ", "Form Color ", "Font Name ", "Font CharSet ", "Font Color ",
    "Font Size ",  "Font Style ",  "Form Top ",   "Form Left ", "Form Height ",  "Form Width ",
};

namespace {

constexpr const char* kDisplay = "Display";
constexpr const char* kInstrument = "Instrument";

// The number is 1-based: Displays[0] lives in "Display 1". The plain "Display" section is a
// different one and holds the chosen index.
std::string DisplaySection(int index) {
    return "Display " + std::to_string(index);
}

// Takes a number only when the whole text is one: "19200" is read, while "12x" and an empty value
// give the fallback, just as an absent key does.
int ReadInt(const CSimpleIniA& ini, const char* section, const char* key, int fallback) {
    const char* text = ini.GetValue(section, key, nullptr);
    if (text == nullptr) {
        return fallback;
    }
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return (end != text && *end == '\0') ? static_cast<int>(value) : fallback;
}

// The fallback must not be null, since it goes straight into a std::string when the key is absent.
std::string ReadText(const CSimpleIniA& ini, const char* section, const char* key, const char* fallback) {
    return ini.GetValue(section, key, fallback);
}

std::string Reason(std::error_code ec) {
    return ec ? ec.message() : std::string(std::strerror(errno));
}

} // namespace

SettingsReadResult ReadSettingsFile(const std::filesystem::path& path, bool compactFamily) {
    SettingsReadResult result;
    HalvaneSettings& s = result.Settings;
    // Set before anything can return, so a missing or refused file still yields the default of the
    // right family instead of the 115200 in the struct. The same value is the fallback for the
    // "BaudRate" key below.
    s.BaudRate = compactFamily ? 115200 : 19200;

    const SettingsText text = LoadSettingsText(path);
    result.FileFound = text.Status != SettingsTextStatus::Missing;
    result.Error = text.Message;
    result.Writable = text.Status != SettingsTextStatus::Unusable;
    if (text.Status != SettingsTextStatus::Loaded) {
        return result;
    }
    CSimpleIniA ini;
    ini.SetUnicode(false);
    // With multi-key off, a key given twice in a section holds its last value instead of two
    // entries.
    ini.SetMultiKey(false);
    if (ini.LoadData(text.Text) < 0) {
        result.Error = "Cannot read settings file \"" + PathText(path) +
                       "\": not an INI file; the standard settings are used";
        return result;
    }
    s.UserDisplayIndex = ReadInt(ini, kDisplay, "Index", 1);
    // Only 1 and 2 name a display, so any other number falls back to the first.
    if (s.UserDisplayIndex != 1 && s.UserDisplayIndex != 2) {
        s.UserDisplayIndex = 1;
    }
    s.SerialNo = ReadText(ini, kInstrument, "SerialNo", "0");
    s.ComPort = ReadInt(ini, kInstrument, "ComPort", 1);
    s.BaudRate = ReadInt(ini, kInstrument, "BaudRate", s.BaudRate);
    s.CommsMode = ReadText(ini, kInstrument, "CommsMode", "RS232");
    s.HalvaneReady = ReadInt(ini, kInstrument, "HalvaneReady", 1);
    s.PortName = ReadText(ini, kInstrument, "PortName", "");
    s.VerifyReadings = ReadInt(ini, kInstrument, "VerifyReadings", 0) == 1;
    for (int d = 0; d < 2; ++d) {
        const std::string section = DisplaySection(d + 1);
        UserDisplay& display = s.Displays[d];
        display.FormName =
            ReadText(ini, section.c_str(), "Form Name", d == 0 ? "User Display 1" : "User Display 2");
        // Tests that the key is there, not its value: "Form Screens=0" is a display that was saved
        // empty, and the writer must keep it.
        display.Stored = ini.GetValue(section.c_str(), "Form Screens", nullptr) != nullptr;
        // The count comes from the file and drives the loop below, so it is held to 0 to 1000; a
        // negative count gives no entries.
        const int screens = std::clamp(ReadInt(ini, section.c_str(), "Form Screens", 0), 0, 1000);
        for (int k = 1; k <= screens; ++k) {
            UserDisplayEntry entry;
            for (const char* stem : kUserDisplayKeyStems) {
                const std::string key = stem + std::to_string(k);
                if (const char* value = ini.GetValue(section.c_str(), key.c_str(), nullptr)) {
                    entry[stem] = value;
                }
            }
            // Pushed even when none of its keys were found, because the position is the entry
            // number: dropping an empty entry 2 would turn entry 3 into 2 at the next save.
            display.Entries.push_back(std::move(entry));
        }
    }
    return result;
}

std::string WriteSettingsFile(const std::filesystem::path& path, const HalvaneSettings& s) {
    CSimpleIniA ini;
    ini.SetUnicode(false);
    ini.SetSpaces(false);
    std::error_code ec;
    const SettingsText existing = LoadSettingsText(path);
    if (existing.Status == SettingsTextStatus::Unusable) {
        return existing.Message;
    }
    // After Missing or SetAside the INI object stays empty and a fresh file is built; a loaded
    // file comes first so that the values below replace its own.
    if (existing.Status == SettingsTextStatus::Loaded) {
        ini.LoadData(existing.Text);
    }
    ini.SetLongValue(kDisplay, "Index", s.UserDisplayIndex);
    ini.SetValue(kInstrument, "SerialNo", s.SerialNo.c_str());
    ini.SetLongValue(kInstrument, "ComPort", s.ComPort);
    ini.SetLongValue(kInstrument, "BaudRate", s.BaudRate);
    ini.SetValue(kInstrument, "CommsMode", s.CommsMode.c_str());
    ini.SetLongValue(kInstrument, "HalvaneReady", s.HalvaneReady);
    if (!s.PortName.empty()) {
        ini.SetValue(kInstrument, "PortName", s.PortName.c_str());
    } else {
        // The old file was merged in, so a path stored earlier would live on unless the key is
        // deleted.
        ini.Delete(kInstrument, "PortName");
    }
    ini.SetLongValue(kInstrument, "VerifyReadings", s.VerifyReadings ? 1 : 0);
    for (int d = 0; d < 2; ++d) {
        const std::string section = DisplaySection(d + 1);
        const UserDisplay& display = s.Displays[d];
        // A display that was never saved gets no section, so the reader goes on seeing it as not
        // stored.
        if (!display.Stored && display.Entries.empty() && ini.GetSection(section.c_str()) == nullptr) {
            continue;
        }
        ini.SetValue(section.c_str(), "Form Name", display.FormName.c_str());
        // The count decides what the reader sees: after a change from 5 entries to 3, the merged
        // keys numbered 4 and 5 stay in the file but are not read.
        ini.SetLongValue(section.c_str(), "Form Screens", static_cast<long>(display.Entries.size()));
        for (std::size_t k = 0; k < display.Entries.size(); ++k) {
            for (const char* stem : kUserDisplayKeyStems) {
                const auto found = display.Entries[k].find(stem);
                if (found != display.Entries[k].end()) {
                    const std::string key = stem + std::to_string(k + 1);
                    ini.SetValue(section.c_str(), key.c_str(), found->second.c_str());
                }
            }
        }
    }
    std::string data;
    // The text is built in memory first, so a failure here has not touched the disk.
    if (ini.Save(data) < 0) {
        return "Cannot write settings file \"" + PathText(path) + "\"";
    }
    std::filesystem::path temp = path;
    temp += ".tmp";
    // Written beside and flushed to the disk before it replaces the old file, so a full
    // disk, a quota or a power cut leaves the old settings whole.
    if (ec = WriteFileToDisk(temp, data); ec) {
        // The clean-up has its own error code so that ec still holds the reason for the message.
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        return "Cannot write settings file \"" + PathText(path) + "\": " + Reason(ec);
    }
    if (ec = MoveIntoPlace(temp, path); ec) {
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        return "Cannot write settings file \"" + PathText(path) + "\": " + Reason(ec);
    }
    return {};
}

} // namespace halvane
