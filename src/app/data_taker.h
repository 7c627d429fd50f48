#pragma once
// Inside the run operations only: the handler that takes a run's data lines.

#include <functional>
#include <optional>
#include <string>

#include "acquisition/realtime_line_check.h"
#include "app/run_operations.h"

namespace halvane::app {

// Takes the data lines of a run: checked and handed on, or parsed into samples (and
// recorded when a recording was running as the run started), counting up to the limit.
class RunOperations::DataTaker final : public DataLineHandler {
public:
    DataTaker(RunOperations& owner, DataUse use, std::function<void(const std::string&)> onLine)
        : owner_(owner), use_(use), onLine_(std::move(onLine)),
          recordingRun_(use == DataUse::Samples && owner.chain_.Recording().IsActive()) {}

    void OnDataLine(const std::string& line) override {
        if (ended_) {
            return;
        }
        if (use_ == DataUse::Lines) {
            TakeLine(line);
        } else {
            TakeSample(line);
        }
    }

    std::optional<RunEnd> Ended() const { return ended_; }
    long long Invalid() const { return invalid_; }

private:
    bool LimitReached() const { return owner_.limits_.count && owner_.counted_ >= *owner_.limits_.count; }

    void TakeLine(const std::string& line) {
        const InstrumentState& state = owner_.state_.Instrument;
        switch (CheckDataLine(line, state.Store, state.Config).verdict) {
        case LineVerdict::Data:
            break;
        case LineVerdict::NotData:
            return; // a compact instrument's blank, banner or clock line: no sample
        case LineVerdict::Invalid:
            ++invalid_;
            return;
        }
        if (onLine_) {
            onLine_(line);
        }
        ++owner_.counted_;
        owner_.lastUsableMs_ = owner_.pump_.TickMs();
        if (LimitReached()) {
            ended_ = RunEnd::LimitReached;
        }
    }

    void TakeSample(const std::string& line) {
        Recorder& recorder = owner_.chain_.Recording();
        if (recordingRun_ && !recorder.IsActive()) {
            return;
        }
        if (owner_.chain_.OnDataLine(line, owner_.state_.Instrument.Link.LastReplyArrival) ==
            DataLineOutcome::Sample) {
            if (recordingRun_ && !recorder.IsActive()) {
                // Its line never reached the file whole: no sample of the recording.
                ended_ = RunEnd::RecordingFailed; // the Ui showed why
                return;
            }
            ++owner_.counted_;
            owner_.lastUsableMs_ = owner_.pump_.TickMs();
            if (LimitReached()) {
                // The file holds exactly the samples asked for.
                if (recordingRun_) {
                    recorder.StopRecording();
                }
                ended_ = RunEnd::LimitReached;
                return;
            }
        }
        if (recordingRun_ && !recorder.IsActive()) {
            ended_ = RunEnd::RecordingFailed; // the Ui showed why
        }
    }

    RunOperations& owner_;
    DataUse use_;
    std::function<void(const std::string&)> onLine_;
    bool recordingRun_;
    std::optional<RunEnd> ended_;
    long long invalid_ = 0;
};

} // namespace halvane::app
