/*
 * Runs the File menu's commands so that they do not overlap: opening, saving and returning to real
 * time set busy_ for their duration, and they and the stop command do no work while it is set.
 * Opening also takes the operation gate, then reads the file and restores the user display.
 * Returning to real time leaves file display first and reopens the windows afterwards.
 */
#include "app/file_menu.h"

#include "acquisition/record_format.h"

namespace halvane::app {
namespace {

// Holds a flag true for one scope, so that an early return or an exception clears it too. The
// destructor writes false, not the earlier value, so the flag must be tested before one is
// created: a nested one would clear it too soon.
class BusyFlag {
public:
    explicit BusyFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~BusyFlag() { flag_ = false; }
    BusyFlag(const BusyFlag&) = delete;
    BusyFlag& operator=(const BusyFlag&) = delete;

private:
    bool& flag_;
};

} // namespace

FileMenu::FileMenu(ProgramState& state, ProgramSettings& settings, DisplayHost& host, Recorder& recorder,
                   const Clock& clock, Ui& ui, OperationGate* gate)
    : state_(state), settings_(settings), host_(host), recorder_(recorder), clock_(clock), ui_(ui),
      gate_(gate) {}

IniReadResult FileMenu::RestoreUserDisplay() {
    state_.Window.LoadUserDisplayPending = 1;
    return settings_.ReadIniFile(host_);
}

OpenFileResult FileMenu::OpenFile(const std::filesystem::path& path, const MessagePump& pump) {
    OpenFileResult result;
    if (busy_) {
        result.Refused = true;
        return result;
    }
    // The gate is held through the restore too: it lets window messages run.
    const OperationScope operation(gate_, Operation::OpenFile);
    if (!operation.Granted()) {
        result.Refused = true;
        return result;
    }
    BusyFlag busy(busy_);
    ui_.SetBusy(true);
    // No gate is passed on, since this command already holds it.
    result.Display = OpenFileForDisplay(state_, path, &recorder_, clock_, ui_, pump);
    LetMessagesRun(pump);
    result.Restore = RestoreUserDisplay();
    ui_.SetBusy(false);
    return result;
}

std::string FileMenu::ProposeSaveName() {
    const ProposedName proposal = recorder_.ProposeFileName();
    return proposal.Error.empty() ? WithDefaultExtension(proposal.Name) : std::string();
}

std::string FileMenu::SaveRefusal() const {
    return SaveFileRefusal(state_);
}

RecordingStart FileMenu::SaveFile(const std::filesystem::path& path) {
    if (busy_) {
        return {};
    }
    if (std::string refusal = SaveRefusal(); !refusal.empty()) {
        // Shown before the text is moved into the result, as the move leaves refusal without a
        // dependable value.
        ui_.ShowError(refusal);
        RecordingStart refused;
        refused.Error = std::move(refusal);
        return refused;
    }
    BusyFlag busy(busy_);
    RecordingStart start = recorder_.StartRecording(path, state_.Instrument.Store);
    // Copied after the start, so that the flag follows the value in force once the recorder has
    // returned.
    state_.Instrument.Flags.TimeSeriesDisplaysEnabled = state_.Acquisition.PlainDisplaysEnabled;
    if (start.CopyEndedAtMarker) {
        RestoreUserDisplay();
    }
    return start;
}

void FileMenu::StopSavingFile() {
    if (!busy_) {
        recorder_.StopRecording();
    }
}

void FileMenu::RealTimeDisplay() {
    if (busy_) {
        return;
    }
    BusyFlag busy(busy_);
    ReturnToRealTimeDisplay(state_, &recorder_, clock_, ui_);
    // No file row may stay in a live view, and the windows list the channels now defined.
    ReopenDisplayWindows(state_.Window, host_);
}

} // namespace halvane::app
