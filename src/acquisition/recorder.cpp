#include "acquisition/recorder.h"

#include <cerrno>
#include <cmath>

#include "acquisition/file_display.h"
#include "acquisition/file_mode_copy.h"
#include "acquisition/recording_file.h"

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

    path_ = path;
    rescuePath_.clear();
    wholeBytes_ = 0;
    samplesWritten_ = 0;
    failed_ = false;
    // Read back too, should the file be removed while it is open. Unbuffered, so that a
    // line the disk cannot take leaves nothing behind in a buffer to be written later.
    file_ = OpenFile(path, "w+b");
    if (file_) {
        std::setvbuf(file_.get(), nullptr, _IONBF, 0);
    }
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
        if (config_.CompactFamily == InstrumentFamily::Vesk) {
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
        written = WriteLines(config_.CompactFamily == InstrumentFamily::Vesk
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
    if (written) {
        const long long end = std::ftell(file_.get());
        wholeBytes_ = end > 0 ? static_cast<std::uint64_t>(end) : 0;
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
    const bool wasActive = active_;
    active_ = false;
    // The last look: a file removed after its last sample is not left for lost either.
    if (wasActive && file_ && OpenFileWasRemoved(file_.get())) {
        FailRemoved();
        return;
    }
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
    wholeBytes_ += line_.size();
    ++samplesWritten_;
    if (OpenFileWasRemoved(file_.get())) {
        FailRemoved();
        return;
    }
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
// Part of the line may have reached the file; it is cut off, so that the file ends with
// its last whole sample.
void Recorder::FailWrite() {
    const int reason = errno;
    std::string error = FileErrorText("Cannot write", path_, reason);
    if (file_ && !TruncateOpenFile(file_.get(), wholeBytes_)) {
        error += "; the last line may be incomplete";
    }
    if (file_ && OpenFileWasRemoved(file_.get())) {
        FailRemoved();
        return;
    }
    EndAfterFailure(error + "; recording stopped after " + std::to_string(samplesWritten_) + " samples");
}

void Recorder::FailRemoved() {
    const std::filesystem::path folder =
        rescueFolder_.empty() ? path_.parent_path().parent_path() : rescueFolder_;
    const RescueResult rescue = RescueOpenFile(file_.get(), wholeBytes_, folder, PathText(path_.filename()));
    rescuePath_ = rescue.Path;
    std::string error =
        "\"" + PathText(path_) + "\" was removed while recording (its folder or the file itself)";
    if (rescue.Error.empty()) {
        error += "; the " + std::to_string(samplesWritten_) + " samples recorded were saved in \"" +
                 PathText(rescue.Path) + "\"";
    } else {
        error += "; the samples recorded could not be saved: " + rescue.Error;
    }
    EndAfterFailure(error);
}

void Recorder::EndAfterFailure(const std::string& error) {
    active_ = false;
    failed_ = true;
    CloseFile();
    state_.Commands.SaveFile = true;
    state_.Commands.OpenFile = true;
    state_.Commands.StopSavingFile = false;
    ui_.ShowError(error);
}

void Recorder::CloseFile() {
    if (file_) {
        std::fflush(file_.get());
        file_.reset();
    }
}

} // namespace halvane
