#pragma once
// The checks a real-time data line passes before it is counted as a sample: a line damaged
// on the link (a byte lost or changed, a line cut short or run into the next) must not
// reach the store, the recording or a display. And the plausibility of the values of a
// sample by channel role, which flags readings no sea-going instrument gives without
// dropping them.

#include <optional>
#include <string>
#include <string_view>

#include "core/channel_store.h"
#include "core/instrument_config.h"

namespace halvane {

enum class LineVerdict {
    Data,    // the fields fit the configured channels
    NotData, // compact series: an empty, clock, banner or ETX line
    Invalid, // a field is missing, extra, not a number, or carries the wrong unit
};

struct LineCheck {
    LineVerdict verdict = LineVerdict::Data;
    std::string reason; // for Invalid: what did not fit
};

// Checks a trimmed data line against the channels the configuration read defined.
// Family A: an optional prompt character, then per measured channel its value, its unit
// and, in "BURST" with "FIXED" averaging, its standard deviation. Compact series: per
// measured channel its value, the tide gauge's extra field, and the standard deviation.
// Without any configured channel there is nothing to check against: the line passes.
LineCheck CheckDataLine(std::string_view line, const ChannelStore& store, const TInstrumentConfig& config);

// A value as an instrument sends it: sign, digits and one decimal point only.
bool IsReadingText(std::string_view text);

// The range a reading of a channel's role may fall in, in the channel's unit; nullopt for
// channels without a role or with a unit the guard does not know.
struct PlausibleRange {
    double low;
    double high;
};
std::optional<PlausibleRange> PlausibleRangeOf(const ChannelStore& store, int slot);

// The first value of the sample being filled (the staging row) that lies outside the
// range of its channel's role, as "TEMPERATURE 17965.000 C"; nullopt when all are plausible.
std::optional<std::string> ImplausibleValue(const ChannelStore& store);

} // namespace halvane
