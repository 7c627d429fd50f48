#pragma once
// What "Setup Com Port" selects, given what the settings file remembers: the port, the
// link type (and whether choosing it changes the type) and the baud item; the command
// line's --port, --link and --baud choose the same way. Plain logic, no port is touched.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halvane::app {

// --link names: "RS232", "Bluetooth", "RS485", "RS422", "FSK" (any case), or the page's own
// item texts. Gives the item text ("RS422(Not VESK)") or nullopt.
std::optional<std::string> LinkTypeOfOption(std::string_view option);

// The link item the page preselects for a stored CommsMode: "RS485" exactly, anything
// holding "RS422" or "FSK", "Bluetooth" exactly, otherwise "RS232".
std::string LinkTypeOfStoredMode(std::string_view commsMode);

struct LinkChoice {
    std::string linkType; // the item text, as CommsMode will hold it
    // Choosing the type changes it from the stored one: CommsTypeChosen, the link modes
    // and the settling delay are then set as a click on the item sets them.
    bool typeChanged = false;
    std::string baudItem; // "Dont Know", "19200 WLR" or a rate
    std::string error;    // the choice cannot be made; nothing else is set
};

// `baudOption`: "auto" or a rate; nullopt keeps the stored rate when it is offered
// ("Dont Know" otherwise), or takes the new type's preset rate after a type change.
LinkChoice ChooseLink(std::string_view storedMode, int storedBaud,
                      const std::optional<std::string>& linkOption,
                      const std::optional<std::string>& baudOption);

// "COM3" gives 3; anything else nullopt.
std::optional<int> ComPortNumber(std::string_view portName);

// The port name the settings file keeps beside ComPort: none for a port with a COM number
// (its number is kept), else the device path ("/dev/ttyUSB0").
std::string StoredPortName(const std::string& portName);

// Windows lists "COM1" ... and shows only ports with "COM" in their names; elsewhere the
// device paths that port discovery and --port give are the items.
#ifdef _WIN32
inline constexpr bool kComNamesOnly = true;
#else
inline constexpr bool kComNamesOnly = false;
#endif

// The "Com Port" items of the ports found, in their order and at most `slots` of them; a
// port the page does not show is an empty item.
std::vector<std::string> PortItems(const std::vector<std::string>& available, std::size_t slots,
                                   bool comNamesOnly = kComNamesOnly);

// The port to open: --port, else the first of HALVANE_PORTS, else the one the settings
// file remembers (its device path, or on Windows "COM" and its number). Empty if none.
std::string ChoosePort(const std::optional<std::string>& portOption, const std::vector<std::string>& envPorts,
                       const std::string& storedPortName, int storedComPort);

// The "Com Port" item preselected among the listed ports: the first port named on the
// command line (--port, then HALVANE_PORTS) wins over the stored device path, then the
// stored COM number, then the first item. -1 when nothing is listed.
int PortItemToPreselect(const std::vector<std::string>& listed, const std::vector<std::string>& namedPorts,
                        const std::string& storedPortName, int storedComPort);

} // namespace halvane::app
