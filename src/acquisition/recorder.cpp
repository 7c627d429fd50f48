#include "acquisition/recorder.h"

#include <cerrno>
#include <cmath>

#include "acquisition/file_display.h"
#include "acquisition/file_mode_copy.h"

namespace halvane {

Recorder::Recorder(TInstrumentConfig& config, AcquisitionState& state, const Clock& clock, Ui& ui)
    : config_(config), state_(state), clock_(clock), ui_(ui) {}

Recorder::~Recorder() {
    CloseFile();
}

ProposedName Recorder::ProposeFileName() {
    const DateTime now = clock_.Now();
    ProposedName proposal = ProposeRecordFileName(config_, std::floor(now), recordCounter_);
    if (!proposal.Error.empty()) {
        ui_.ShowError(proposal.Error);
    }
    return proposal;
}

RecordingStart Recorder::StartRecording(const std::filesystem::path& path, const ChannelStore& store) {
    RecordingStart start;
    ui_.SetBusy(true);
    const FileCommands before = state_.Commands;
    state_.Commands.StopSavingFile = true;
    state_.Commands.SaveFile = false;
    state_.Commands.OpenFile = false;
    state_.Commands.RealTimeDisplay = false;
    CloseFile();
    active_ = false;
    samplesWritten_ = 0;

    path_ = path;
    file_ = OpenFile(path, "wb");
    if (!file_) {
        start.Error = FileErrorText("Cannot create", path, errno);
        state_.Commands = before;
        ui_.SetBusy(false);
        ui_.ShowError(start.Error);
        return start;
    }
    start.FileCreated = true;

    bool written = true;
    if (state_.FileDisplayMode == 1) {
        if (config_.CompactFamily == 1) {
            const FileModeCopyResult copy =
                CopyCompactFileWithValues(PathFromText(state_.OpenedFileName), file_.get(), path, store,
                                          config_, clock_.Now(), ui_, pump_);
            written = copy.Error.empty();
            if (!written) {
                start.Error = copy.Error;
            }
            start.CopyEndedAtMarker = copy.EndedAtMarker;
            UpdatePlainDisplays(config_, state_); // the copy read the mode line again
        }
    } else {
        std::error_code ec;
        const std::filesystem::path full = std::filesystem::absolute(path, ec);
        const DateTime now = clock_.Now();
        written = WriteLines(config_.CompactFamily == 1
                                 ? CompactRecordHeader(config_, now)
                                 : FamilyARecordHeader(config_, store, PathText(ec ? path : full), now));
        if (!written) {
            start.Error = FileErrorText("Cannot write", path, errno);
        }
    }
    if (written && std::fflush(file_.get()) != 0) {
        written = false;
        start.Error = FileErrorText("Cannot write", path, errno);
    }

    if (!written) {
        CloseFile();
        state_.Commands = before;
        ui_.SetBusy(false);
        ui_.ShowError(start.Error);
        return start;
    }
    if (start.CopyEndedAtMarker) {
        // The copy is complete: the file is closed, "Stop Saving File" stays enabled.
        CloseFile();
    } else {
        active_ = true;
    }
    ui_.SetBusy(false);
    return start;
}

void Recorder::StopRecording() {
    if (!state_.Commands.StopSavingFile) {
        return;
    }
    state_.Commands.SaveFile = true;
    state_.Commands.OpenFile = true;
    state_.Commands.StopSavingFile = false;
    state_.Commands.RealTimeDisplay = false;
    active_ = false;
    CloseFile();
}

void Recorder::OnSample(const ChannelStore& store) {
    if (!active_ || !file_ || store.SampleCount() == 0) {
        return;
    }
    line_.clear();
    // The sample's own time (when its line reached the computer), not the moment of
    // writing: a window that held up the data path must not squeeze the recorded times.
    AppendSampleLine(line_, store, RecordsStandardDeviations(config_),
                     store.SampleTime(store.SampleCount() - 1));
    line_ += kLineEnd;
    if (std::fwrite(line_.data(), 1, line_.size(), file_.get()) != line_.size() ||
        std::fflush(file_.get()) != 0) {
        FailWrite();
        return;
    }
    ++samplesWritten_;
    LetMessagesRun(pump_);
}

bool Recorder::WriteLines(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        if (std::fwrite(line.data(), 1, line.size(), file_.get()) != line.size() ||
            std::fputs(kLineEnd, file_.get()) < 0) {
            return false;
        }
    }
    return true;
}

// A disk that is full or gone fails every later line too: stop once, with one message.
void Recorder::FailWrite() {
    const std::string error = FileErrorText("Cannot write", path_, errno);
    active_ = false;
    CloseFile();
    state_.Commands.SaveFile = true;
    state_.Commands.OpenFile = true;
    state_.Commands.StopSavingFile = false;
    ui_.ShowError(error + "; recording stopped");
}

void Recorder::CloseFile() {
    if (file_) {
        std::fflush(file_.get());
        file_.reset();
    }
}

} // namespace halvane
