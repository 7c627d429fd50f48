#pragma once
// Recording real-time samples to a file ("Save File" / "Stop Saving File"). The recorder
// is one sink of the sample fan-out: while recording, every counted sample is appended
// as one line and flushed to the operating system before the next sample is handled, so
// a program that dies leaves only complete lines behind. A line the disk could not take
// whole is cut off again and not counted; a file removed while it is being written is
// noticed, and what it holds is saved to a rescue file.

#include <cstdint>
#include <filesystem>
#include <string>

#include "acquisition/acquisition_state.h"
#include "acquisition/file_io.h"
#include "acquisition/record_format.h"
#include "acquisition/sample_sink.h"
#include "core/channel_store.h"
#include "core/date_time.h"
#include "core/instrument_config.h"
#include "core/ui.h"

namespace halvane {

struct RecordingStart {
    bool FileCreated = false;
    // The file-mode copy met a ">" line and closed the file: recording is not active and
    // the caller restores the current user display.
    bool CopyEndedAtMarker = false;
    std::string Error; // also shown through the Ui
};

class Recorder final : public SampleSink {
public:
    Recorder(TInstrumentConfig& config, AcquisitionState& state, const Clock& clock, Ui& ui);
    ~Recorder() override;
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // The name the "Save File" dialog proposes (without the default extension "000").
    // A family-A serial number that is no integer shows an error and gives no name.
    ProposedName ProposeFileName();

    // "Save File" accepted: creates the file (replacing one of that name) and writes the
    // header of the configured family; while a compact-series file is displayed it copies
    // that file instead (nothing is written for a displayed family-A file). `store` is
    // the store whose channels the header lists.
    RecordingStart StartRecording(const std::filesystem::path& path, const ChannelStore& store);

    // "Stop Saving File": closes the file and resets the commands. Does nothing while the
    // command is disabled. A file that was removed meanwhile is reported as a failure,
    // its content saved to a rescue file first.
    void StopRecording();

    // RecordingActive: samples are being appended.
    bool IsActive() const { return active_; }
    double RecordCounter() const { return recordCounter_; }
    const std::filesystem::path& FileName() const { return path_; }

    void SetMessagePump(MessagePump pump) { pump_ = std::move(pump); }
    // Where the content of a recorded file that was removed while recording is saved
    // (the data folder); without one, it goes beside the removed file's folder's parent.
    void SetRescueFolder(std::filesystem::path folder) { rescueFolder_ = std::move(folder); }

    // Sample lines of the current (or last) recording that reached the file whole.
    long long SamplesWritten() const { return samplesWritten_; }
    // The current (or last) recording ended in a failure (a write failed, or the file was
    // removed); the Ui showed why.
    bool Failed() const { return failed_; }
    // Where the samples of a removed file were saved; empty when nothing was rescued.
    const std::filesystem::path& RescuePath() const { return rescuePath_; }

    // Appends the newest sample while recording. A write failure is reported once and
    // ends the recording; the other sinks are not affected.
    void OnSample(const ChannelStore& store) override;

private:
    bool WriteLines(const std::vector<std::string>& lines);
    void FailWrite();
    // The file was removed: saves what it holds, reports it and ends the recording.
    void FailRemoved();
    void EndAfterFailure(const std::string& error);
    void CloseFile();

    TInstrumentConfig& config_;
    AcquisitionState& state_;
    const Clock& clock_;
    Ui& ui_;
    MessagePump pump_;
    UniqueFile file_;
    std::filesystem::path path_;
    bool active_ = false;
    double recordCounter_ = 0;
    std::string line_;
    std::filesystem::path rescueFolder_;
    std::filesystem::path rescuePath_;
    // Bytes of the file up to the end of its last whole line.
    std::uint64_t wholeBytes_ = 0;
    long long samplesWritten_ = 0;
    bool failed_ = false;
};

} // namespace halvane
