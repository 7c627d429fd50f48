#pragma once
// The path of a running instrument's data: parser -> store (with derived channels) ->
// fan-out, the recorder first and then the display windows. The program, the command
// line's logging and the tests build it the same way.

#include <string>

#include "acquisition/acquisition_state.h"
#include "acquisition/realtime_parser.h"
#include "acquisition/recorder.h"
#include "acquisition/sample_sink.h"

namespace halvane {

class RealTimeChain {
public:
    RealTimeChain(ChannelStore& store, TInstrumentConfig& config, AcquisitionState& state, const Clock& clock,
                  Ui& ui)
        : recorder_(config, state, clock, ui), parser_(store, config, state, clock, ui, fanOut_) {
        fanOut_.SetRecorder(&recorder_);
    }

    RealTimeParser& Parser() { return parser_; }
    SampleFanOut& FanOut() { return fanOut_; }
    Recorder& Recording() { return recorder_; }

    // One line handed over by the exchange (already trimmed and checked for "ERROR").
    DataLineOutcome OnDataLine(const std::string& line, std::optional<DateTime> arrivedAt = std::nullopt) {
        return parser_.ParseDataLine(line, arrivedAt);
    }

private:
    Recorder recorder_;
    SampleFanOut fanOut_;
    RealTimeParser parser_;
};

// Connects the chain to the exchange's data-line interface without this library
// depending on the protocol: `DataLineAdapter<DataLineHandler> adapter(chain);`.
template <typename Handler> class DataLineAdapter final : public Handler {
public:
    explicit DataLineAdapter(RealTimeChain& chain) : chain_(chain) {}
    void OnDataLine(const std::string& line) override { last_ = chain_.OnDataLine(line); }
    DataLineOutcome LastOutcome() const { return last_; }

private:
    RealTimeChain& chain_;
    DataLineOutcome last_ = DataLineOutcome::NotData;
};

} // namespace halvane
