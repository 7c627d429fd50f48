#pragma once
// Main-window state that data acquisition reads and changes: whether a data file is on
// display, which file that is, and which file commands are available. The application
// keeps one instance next to the ChannelStore and the TInstrumentConfig.

#include <cstdint>
#include <functional>
#include <string>

namespace halvane {

// The enabled state of the "File" menu commands that acquisition switches.
struct FileCommands {
    bool SaveFile = true;         // "Save File"
    bool StopSavingFile = false;  // "Stop Saving File"
    bool OpenFile = true;         // "Open File"
    bool RealTimeDisplay = false; // "RealTime Display"
};

struct AcquisitionState {
    // 1 while the store holds a data file's content; real-time lines are then ignored.
    std::int32_t FileDisplayMode = 0;
    // Full name of the data file on display; the recorder's file-mode copy reads it again.
    std::string OpenedFileName;
    FileCommands Commands;
    // "Simple Display", "Graph Display" and "Last Data Display" make no sense for profile
    // ("TRIP") files, so reading such a file switches them off.
    bool PlainDisplaysEnabled = true;
};

// Lets pending window messages run (a nested event loop in the programs, nothing in
// tests). An empty function does nothing.
using MessagePump = std::function<void()>;

inline void LetMessagesRun(const MessagePump& pump) {
    if (pump) {
        pump();
    }
}

} // namespace halvane
