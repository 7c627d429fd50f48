#pragma once
// The settings file "HALVANE.INI": a Windows-style INI file (no blanks around "=", keys
// with blanks such as "Form Top 3") that moves between platforms unchanged.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace halvane {

// One window entry of a user display: its keys without the entry number ("Form Top "
// for "Form Top 3") and their texts, as the display windows write them.
using UserDisplayEntry = std::map<std::string, std::string>;

struct UserDisplay {
    std::string FormName;
    std::vector<UserDisplayEntry> Entries; // "Form Screens" entries, 1 .. n
    // The file holds "Form Screens" for it: it has been saved once, even if empty.
    bool Stored = false;
};

struct HalvaneSettings {
    int UserDisplayIndex = 1;
    std::string SerialNo = "0";
    int ComPort = 1;
    int BaudRate = 115200;
    std::string CommsMode = "RS232";
    int HalvaneReady = 1;
    // Device path of a port without a COM number ("/dev/ttyUSB0"); empty otherwise.
    std::string PortName;
    // "Verify readings": replies read twice alike before they are taken (noisy links).
    bool VerifyReadings = false;
    UserDisplay Displays[2];
};

// The per-window key stems of a user display entry, in file order.
extern const char* const kUserDisplayKeyStems[12];

struct SettingsReadResult {
    HalvaneSettings Settings;
    bool FileFound = false;
    std::string Error; // set when the file exists but cannot be read
    // False when something is there that must not be written over (a folder of that
    // name, an unreadable file); a damaged or oversized file was moved aside instead, and
    // the settings may be written afresh.
    bool Writable = true;
};

// Reads the file; a missing file or missing keys give the defaults. The baud rate default
// is 115200 for the compact family and 19200 otherwise. A damaged file, or one larger
// than 1 MB, is kept as "HALVANE.INI.bad" and read as missing, with a message in Error.
SettingsReadResult ReadSettingsFile(const std::filesystem::path& path, bool compactFamily = true);

// Writes every key, keeping keys of the file that this program does not know (of a file
// that reads well: a damaged one is moved aside and written afresh). The file
// is written to a temporary name and renamed, so a failure never leaves half a file.
// Returns an error text naming the file and the reason, or an empty text.
std::string WriteSettingsFile(const std::filesystem::path& path, const HalvaneSettings& settings);

} // namespace halvane
