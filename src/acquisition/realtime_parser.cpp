#include "acquisition/realtime_parser.h"

#include "acquisition/realtime_line_check.h"
#include "acquisition/text_fields.h"
#include "core/derived_channels.h"
#include "core/number_format.h"

namespace halvane {
namespace {

bool StartsLikeNumber(std::string_view line) {
    if (line.empty()) {
        return true;
    }
    const char c = line.front();
    return c == '+' || c == '-' || (c >= '0' && c <= '9');
}

} // namespace

RealTimeParser::RealTimeParser(ChannelStore& store, const TInstrumentConfig& config,
                               const AcquisitionState& state, const Clock& clock, StatusSink& status,
                               SampleFanOut& fanOut)
    : store_(store), config_(config), state_(state), clock_(clock), status_(status), fanOut_(fanOut) {}

bool RealTimeParser::BurstWithSD() const {
    return config_.SamplingMode == "BURST" && config_.AverageMode == "FIXED";
}

DataLineOutcome RealTimeParser::HandleLine(std::string_view received) {
    const std::string_view line = TrimControls(received);
    status_.SetStatus(1, std::string(line));
    if (Contains(line, "ERROR")) {
        status_.SetStatus(1, "ERROR!");
        return DataLineOutcome::InstrumentError;
    }
    return ParseDataLine(line);
}

DataLineOutcome RealTimeParser::ParseDataLine(std::string_view line, std::optional<DateTime> arrivedAt) {
    arrivedAt_ = arrivedAt;
    const DataLineOutcome outcome =
        config_.CompactFamily == InstrumentFamily::Vesk ? ParseCompact(line) : ParseFamilyA(line);
    arrivedAt_.reset();
    return outcome;
}

bool RealTimeParser::StoreField(std::string_view field, int slot, bool isSD) {
    const auto number = ParseNumber(field);
    if (!number) {
        return false;
    }
    const std::string text = FormatPicture(*number, store_.ChannelFormat(slot));
    if (isSD) {
        store_.SetStagingSD(slot, text);
    } else {
        store_.SetStagingValue(slot, text);
    }
    return true;
}

DataLineOutcome RealTimeParser::Reject() {
    ++invalidLines_;
    status_.SetStatus(0, kInvalidDataFormat);
    return DataLineOutcome::Rejected;
}

DataLineOutcome RealTimeParser::ParseFamilyA(std::string_view line) {
    if (state_.FileDisplayMode == 1) {
        return DataLineOutcome::FileDisplayed;
    }
    if (CheckDataLine(line, store_, config_).verdict == LineVerdict::Invalid) {
        return Reject();
    }
    if (!StartsLikeNumber(line)) {
        line.remove_prefix(1); // the instrument's prompt character
    }
    const bool withSD = BurstWithSD();
    // The trimmed line has no TAB after its last field. The loop below stops when no TAB
    // follows the last skipped field, so the last value is still read; with standard
    // deviations the last one needs a TAB of its own.
    std::string work(line);
    if (withSD) {
        work += kTab;
    }
    return StoreFields(work, true, withSD);
}

DataLineOutcome RealTimeParser::ParseCompact(std::string_view line) {
    if (state_.FileDisplayMode == 1) {
        return DataLineOutcome::FileDisplayed;
    }
    if (line.empty() || Contains(line, ':') || Contains(line, "Vesk") || Contains(line, kEtx)) {
        return DataLineOutcome::NotData;
    }
    if (CheckDataLine(line, store_, config_).verdict == LineVerdict::Invalid) {
        return Reject();
    }
    const bool skipExtra = Contains(config_.LoggerVersion, kTideGaugeLoggerCode);
    const bool withSD = BurstWithSD();
    // With a TAB appended every field, the last one included, ends in a TAB.
    std::string work(line);
    work += kTab;
    return StoreFields(work, skipExtra, withSD);
}

DataLineOutcome RealTimeParser::StoreFields(std::string_view fields, bool skipAfterValue, bool withSD) {
    const DateTime now = arrivedAt_.value_or(clock_.Now());
    store_.SetStagingTimestamp(now, now);
    std::string_view rest = fields;
    for (int slot = 0; slot < MaxChannels && Contains(rest, kTab); ++slot) {
        if (!StoreField(TakeField(rest), slot, false)) {
            return Reject();
        }
        if (skipAfterValue) {
            SkipField(rest);
        }
        if (withSD && !StoreField(TakeField(rest), slot, true)) {
            return Reject();
        }
    }
    return CountSample();
}

DataLineOutcome RealTimeParser::CountSample() {
    const int countBefore = store_.SampleCount();
    const int channelsBefore = store_.ChannelCount();
    LetMessagesRun(pump_);
    // A handler that ran meanwhile may have opened a file or emptied the store; the half
    // filled row no longer belongs to anything then.
    if (state_.FileDisplayMode == 1) {
        return DataLineOutcome::FileDisplayed;
    }
    if (store_.SampleCount() != countBefore || store_.ChannelCount() != channelsBefore) {
        return DataLineOutcome::Rejected;
    }
    // Flagged, not dropped: an unusual reading may still be a true one.
    if (const auto implausible = ImplausibleValue(store_)) {
        ++implausibleSamples_;
        status_.SetStatus(0, "Implausible Value: " + *implausible);
    }
    if (store_.HasDerivedInputs()) {
        ComputeDerivedChannels(store_, config_, status_);
    }
    store_.CommitSample();
    fanOut_.UpdateData(store_);
    return DataLineOutcome::Sample;
}

} // namespace halvane
