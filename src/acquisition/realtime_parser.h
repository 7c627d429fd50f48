#pragma once
// Real-time data lines of a running instrument: each line becomes the next sample of the
// store, with the PC clock as its timestamp, the derived channels added, and the fan-out
// (recorder, display windows) called.
//
// Family A (KORVA / RUNDA): an optional prompt character, then per channel a value, a
// field that is skipped and, in "BURST" with "FIXED" averaging, a standard deviation.
// Compact series (Vesk): per channel a value, a skipped field for the tide gauge, and
// the standard deviation in "BURST" with "FIXED". Fields are matched to channel slots by
// position; fields beyond the 30th channel are ignored.

#include <optional>
#include <string_view>

#include "acquisition/acquisition_state.h"
#include "acquisition/sample_sink.h"
#include "core/channel_store.h"
#include "core/date_time.h"
#include "core/instrument_config.h"
#include "core/ui.h"

namespace halvane {

enum class DataLineOutcome {
    Sample,          // stored, counted and passed to the sinks
    Rejected,        // damaged: "Invalid Data Format" shown, nothing stored or counted
    FileDisplayed,   // a data file is on display: the line is ignored
    NotData,         // compact series: an empty, clock, banner or ETX line, ignored
    InstrumentError, // the instrument answered "ERROR"
};

// How the exchange goes on after a line: the instrument's "ERROR" asks for the command
// to be sent again (AttemptCount 1); lines that are not data leave the exchange as it is;
// anything else finishes the exchange (AttemptCount 6) and re-arms the matcher.
inline bool FinishesExchange(DataLineOutcome outcome) {
    return outcome == DataLineOutcome::Sample || outcome == DataLineOutcome::Rejected ||
           outcome == DataLineOutcome::FileDisplayed;
}

// The tide gauge sends one extra field after every value.
inline constexpr const char* kTideGaugeLoggerCode = "3816620";

class RealTimeParser {
public:
    RealTimeParser(ChannelStore& store, const TInstrumentConfig& config, const AcquisitionState& state,
                   const Clock& clock, StatusSink& status, SampleFanOut& fanOut);

    // Runs between storing the values and the derived channels, as the program lets
    // window messages run there.
    void SetMessagePump(MessagePump pump) { pump_ = std::move(pump); }

    // One received line, as the packet matcher delivered it (before trimming). Shows it
    // in status panel 1 and picks the parser of the configured family.
    DataLineOutcome HandleLine(std::string_view received);

    // A data line that the exchange has already trimmed, shown and checked for "ERROR":
    // parsed by the configured family. `arrivedAt`, when the link tells it, is the time
    // the line reached the computer and becomes the sample's timestamp; else the clock's
    // time now.
    DataLineOutcome ParseDataLine(std::string_view line, std::optional<DateTime> arrivedAt = std::nullopt);

    // The family parsers, for a line that is already trimmed.
    DataLineOutcome ParseFamilyA(std::string_view line);
    DataLineOutcome ParseCompact(std::string_view line);

    // Lines rejected as damaged, and counted samples with a value outside the plausible
    // range of its channel's role, since the parser was made.
    long long InvalidLines() const { return invalidLines_; }
    long long ImplausibleSamples() const { return implausibleSamples_; }

private:
    bool StoreField(std::string_view field, int slot, bool isSD);
    // Stores the values of `fields` (each field ended by a TAB) from slot 0 on, dropping
    // the field after each value when `skipAfterValue` and taking a standard deviation
    // after it when `withSD`, then counts the sample.
    DataLineOutcome StoreFields(std::string_view fields, bool skipAfterValue, bool withSD);
    DataLineOutcome CountSample();
    bool BurstWithSD() const;
    DataLineOutcome Reject();

    ChannelStore& store_;
    const TInstrumentConfig& config_;
    const AcquisitionState& state_;
    const Clock& clock_;
    StatusSink& status_;
    SampleFanOut& fanOut_;
    MessagePump pump_;
    std::optional<DateTime> arrivedAt_; // of the line being parsed
    long long invalidLines_ = 0;
    long long implausibleSamples_ = 0;
};

} // namespace halvane
