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

// Leaves file display with an empty store (a recording still open from the file display
// is closed), so that real-time lines fill the channels of the next configuration read.
void ReturnToRealTimeDisplay(ProgramState& state, Recorder* recorder, const Clock& clock, StatusSink& status);

} // namespace halvane::app
