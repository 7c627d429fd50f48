#pragma once
// The "File" menu's commands on the program state: putting a data file on display,
// recording, and going back to real-time data. The window supplies the file names (from
// its dialogs) and the display host; the commands keep the store, the flags and the
// enabled state of the menu items (AcquisitionState::Commands) in step.

#include <filesystem>

#include "acquisition/recorder.h"
#include "app/file_display_operation.h"
#include "app/operation_gate.h"
#include "app/program_settings.h"
#include "app/program_state.h"

namespace halvane::app {

struct OpenFileResult {
    bool Refused = false; // another file command or another operation was still running
    FileDisplay Display;
    IniReadResult Restore;
};

class FileMenu {
public:
    FileMenu(ProgramState& state, ProgramSettings& settings, DisplayHost& host, Recorder& recorder,
             const Clock& clock, Ui& ui, OperationGate* gate = nullptr);

    // "Open File" accepted: ends a recording, empties the store, reads the file into it and
    // restores the current user display, whose windows fill themselves from the store.
    // Refused while the gate (when given) is held by another operation.
    OpenFileResult OpenFile(const std::filesystem::path& path, const MessagePump& pump = {});

    // The name "Save File" proposes, with the dialog's default extension "000" added
    // where the name has none; empty (the error shown) when none can be made.
    std::string ProposeSaveName();

    // Why "Save File" cannot record now (no instrument's channels in real-time display),
    // for the window to show before its dialog opens; empty when it can.
    std::string SaveRefusal() const;

    // "Save File" accepted: starts recording into `path` (a displayed compact-series file
    // is copied with its values; a copy ending at a ">" line restores the user display).
    RecordingStart SaveFile(const std::filesystem::path& path);

    // "Stop Saving File": ends the recording; nothing happens while it is disabled.
    void StopSavingFile();

    // "RealTime Display": leaves file display; the store holds the connected instrument's
    // channels (none when no instrument has been read) and the display windows open again
    // from it.
    void RealTimeDisplay();

    // True while a command runs; the window refuses other file commands meanwhile (a
    // command lets window messages run while it reads or copies).
    bool Busy() const { return busy_; }

private:
    IniReadResult RestoreUserDisplay();

    ProgramState& state_;
    ProgramSettings& settings_;
    DisplayHost& host_;
    Recorder& recorder_;
    const Clock& clock_;
    Ui& ui_;
    OperationGate* gate_;
    bool busy_ = false;
};

} // namespace halvane::app
