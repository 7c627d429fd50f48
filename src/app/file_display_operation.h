#pragma once
// Putting a data file on display in place of real-time data, and going back, on the
// program state: "Open File" and "RealTime Display" of the main window and halvane-cli
// show run the same steps. The user-display restore that follows in the window is the
// window's (see FileMenu).

#include <filesystem>
#include <string>

#include "acquisition/data_file_reader.h"
#include "acquisition/recorder.h"
#include "app/operation_gate.h"
#include "app/program_state.h"
#include "app/status_warnings.h"

namespace halvane::app {

struct FileDisplay {
    bool Refused = false; // another operation was running; nothing changed
    DataFileResult File;
    // Each reading is followed by its standard deviation (the "SD" columns).
    bool StandardDeviations = false;
    // Why the file holds nothing to show (empty, no channels, no readable data line);
    // empty when it has samples, could not be read at all or reading was cancelled.
    std::string UnusableReason;
    WarningCounts Warnings;
};

// Ends an active recording, empties the store and reads `path` into it, leaving the
// store as the reader leaves it (a file that fails part way keeps the samples read).
// The state is then in file display; the plain displays follow the file's sampling mode.
// The file's name goes to status panel 1, problems to panel 0 and errors through `ui`.
// `recorder` may be null where nothing records; `gate`, when given, refuses the reading
// while another operation runs.
FileDisplay OpenFileForDisplay(ProgramState& state, const std::filesystem::path& path, Recorder* recorder,
                               const Clock& clock, Ui& ui, const MessagePump& pump = {},
                               OperationGate* gate = nullptr);

// Leaves file display (a recording still open from the file display is closed): the store
// is emptied and, when an instrument has been read, holds its channel set again with its
// configuration, so that the lines of a running instrument fill the channels they belong
// to; else it stays empty for the next configuration read.
void ReturnToRealTimeDisplay(ProgramState& state, Recorder* recorder, const Clock& clock, StatusSink& status);

// Why "Save File" cannot record now (real-time data but no instrument's channels: the
// recording would have no data columns); empty when it can.
std::string SaveFileRefusal(const ProgramState& state);

} // namespace halvane::app
