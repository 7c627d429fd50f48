#pragma once
// The main window's own flags and tables, kept apart from its widgets so that the settings
// file, the user displays and the display windows' opening rules can be run and tested
// without a window.

#include <cstdint>
#include <string>
#include <vector>

namespace halvane::app {

// What the next display window takes when it is opened other than from the menu: the
// user-display restore fills it for each entry before opening that entry's window.
struct DisplayRestoreBuffer {
    int Top = 0;
    int Left = 0;
    int Height = 240;
    int Width = 320;
    std::uint32_t Color = 16777215; // Windows colour integer 0x00BBGGRR: white
    std::string FontName = "Arial";
    int FontCharSet = 1;
    std::uint32_t FontColor = 0;
    int FontSize = 8;  // points
    int FontStyle = 0; // bit set: 1 bold, 2 italic, 4 underline, 8 strike-out
    std::uint32_t ChannelMask = 0;
};

struct MainWindowState {
    int ResetStorePending = 1;      // the next ReadIniFile empties the store
    int LoadUserDisplayPending = 0; // the next ReadIniFile restores the current user display
    int UserDisplayIndex = 1;       // 1 or 2: the user display Load, Save and Rename act on
    int HalvaneReady = 1;           // 1: show "Halvane Ready?" at start-up
    int FileDisplayMode = 0;        // 1 while the store holds a data file's content
    int OpenedFromMenu = 0;         // set while a "Display Type" item opens a window
    int BurstChosen = 0;
    DisplayRestoreBuffer RestoreBuffer;
    std::vector<std::string> AvailablePorts;
    // Ports named with --port, then HALVANE_PORTS: "Setup Com Port" preselects the first.
    std::vector<std::string> NamedPorts;
    // Device path of the chosen port when it has no COM number ("/dev/ttyUSB0").
    std::string PortName;
    // "Verify readings" on "Setup Com Port" (kept in the settings file).
    bool VerifyReadings = false;
    // Channel mask of every display window opened in this run, by ScreenNumber - 1. It
    // never shrinks: a closed window's entry stays as it was.
    std::vector<std::uint32_t> WindowChannelMasks;
    int NextScreenNumber = 0;
};

} // namespace halvane::app
