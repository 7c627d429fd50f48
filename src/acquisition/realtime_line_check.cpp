/*
 * Decides whether a received line has exactly the shape the configured channels call for, and
 * separately whether the values taken from it are believable. CheckDataLine works out how many
 * fields each channel occupies, splits the line at its TABs and tests every group, without
 * changing the store. The parser calls it before it stores anything, so a refused line leaves the
 * staging row untouched. ImplausibleValue comes later: it reads the staging row, so it has to run
 * after the fields are stored and before the sample is committed.
 */
#include "acquisition/realtime_line_check.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "acquisition/realtime_parser.h"
#include "acquisition/text_fields.h"
#include "core/number_format.h"

namespace halvane {
namespace {

// N TABs always give N + 1 fields: an empty line gives one empty field and a closing TAB an empty
// last one. The views point into the caller's text and must not outlive it.
std::vector<std::string_view> SplitTabs(std::string_view line) {
    std::vector<std::string_view> fields;
    while (true) {
        const std::size_t tab = line.find(kTab);
        fields.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos) {
            return fields;
        }
        line.remove_prefix(tab + 1);
    }
}

bool SameUnit(std::string_view a, std::string_view b) {
    a = TrimControls(a);
    b = TrimControls(b);
    // Case is ignored, so "dbar" matches "DBAR". The casts matter because toupper is undefined for
    // negative char values, such as a degree sign may give.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

bool IsCalculated(const std::string& name) {
    return name.rfind("Calc.", 0) == 0;
}

int MeasuredChannels(const ChannelStore& store, bool compact) {
    const int count = std::min(store.ChannelCount(), MaxChannels);
    if (!compact) {
        // The clamp keeps the slots walked later within both the channel count and MaxChannels.
        return std::clamp(static_cast<int>(store.MeasuredChannelCount), 0, count);
    }
    // Vesk instruments send every channel but the calculated ones.
    int measured = 0;
    for (int slot = 0; slot < count; ++slot) {
        measured += IsCalculated(store.ChannelName(slot)) ? 0 : 1;
    }
    return measured;
}

LineCheck Invalid(std::string reason) {
    return LineCheck{LineVerdict::Invalid, std::move(reason)};
}

} // namespace

bool IsReadingText(std::string_view text) {
    // The character test runs first so that exponents, blanks and words never reach ParseNumber;
    // the digit test refuses a lone sign or point. ParseNumber then judges the arrangement.
    if (text.empty() || text.find_first_not_of("+-0123456789.") != std::string_view::npos ||
        text.find_first_of("0123456789") == std::string_view::npos) {
        return false;
    }
    return ParseNumber(text).has_value();
}

LineCheck CheckDataLine(std::string_view line, const ChannelStore& store, const TInstrumentConfig& config) {
    const bool compact = config.CompactFamily == InstrumentFamily::Vesk;
    if (compact && (line.empty() || Contains(line, ':') || Contains(line, "Vesk") || Contains(line, kEtx))) {
        return LineCheck{LineVerdict::NotData, {}};
    }
    const int channels = MeasuredChannels(store, compact);
    if (channels == 0) {
        return {};
    }
    // The parser drops the prompt from its own view by the same test, so both must change
    // together. Only one character goes; a second stray one stays in the first value and fails
    // there.
    if (!compact && !line.empty()) {
        const char c = line.front();
        if (!(c == '+' || c == '-' || (c >= '0' && c <= '9'))) {
            line.remove_prefix(1); // the instrument's prompt character
        }
    }
    const bool withSD = config.SamplingMode == "BURST" && config.AverageMode == "FIXED";
    const bool extraField = compact ? Contains(config.LoggerVersion, kTideGaugeLoggerCode) : true;
    // Four channels in family A with deviations need 4 * 3 = 12 fields. One lost TAB leaves 11,
    // and the line is refused before values can shift into the wrong slots.
    const int perChannel = 1 + (extraField ? 1 : 0) + (withSD ? 1 : 0);
    const std::vector<std::string_view> fields = SplitTabs(line);
    if (static_cast<int>(fields.size()) != channels * perChannel) {
        return Invalid(std::to_string(fields.size()) + " fields where " + std::to_string(channels) +
                       " channels give " + std::to_string(channels * perChannel));
    }
    for (int slot = 0; slot < channels; ++slot) {
        // With three fields per channel, slot 2 has its value at field 6, its unit at 7 and its
        // deviation at 8.
        const std::size_t first = static_cast<std::size_t>(slot * perChannel);
        if (!IsReadingText(fields[first])) {
            return Invalid("value " + std::to_string(slot + 1) + " is no number");
        }
        if (extraField) {
            const std::string_view extra = fields[first + 1];
            if (extra.empty()) {
                return Invalid("field after value " + std::to_string(slot + 1) + " is empty");
            }
            // Family A follows each value with its unit.
            const std::string& unit = store.ChannelUnit(slot);
            // A number where the unit belongs is refused even if the store holds no unit; other
            // text is compared only when a unit is configured. In the compact series the extra
            // field need only be non-empty.
            if (!compact &&
                (IsReadingText(extra) || (!TrimControls(unit).empty() && !SameUnit(extra, unit)))) {
                return Invalid("unit of value " + std::to_string(slot + 1) + " is not " + unit);
            }
        }
        if (withSD && !IsReadingText(fields[first + perChannel - 1])) {
            return Invalid("deviation " + std::to_string(slot + 1) + " is no number");
        }
    }
    return {};
}

std::optional<PlausibleRange> PlausibleRangeOf(const ChannelStore& store, int slot) {
    if (slot < 0 || slot >= MaxChannels) {
        return std::nullopt;
    }
    const std::string& unit = store.ChannelUnit(slot);
    const auto is = [&](std::initializer_list<std::string_view> units) {
        return std::any_of(units.begin(), units.end(), [&](std::string_view u) { return SameUnit(unit, u); });
    };
    if (slot == store.TemperatureIndex) {
        if (is({"C"})) {
            return PlausibleRange{-5.0, 45.0};
        }
        if (is({"F"})) {
            // The Celsius limits converted: -5 * 1.8 + 32 = 23 and 45 * 1.8 + 32 = 113.
            return PlausibleRange{23.0, 113.0};
        }
    } else if (slot == store.ConductivityIndex) {
        if (is({"MS/CM"})) {
            return PlausibleRange{0.0, 100.0};
        }
    } else if (slot == store.SoundVelocityIndex) {
        if (is({"M/SEC", "M/S"})) {
            return PlausibleRange{1300.0, 1800.0};
        }
    } else if (slot == store.PressureIndex) {
        // Above the surface by a little (tare, waves); below by the deepest trench.
        if (is({"DBAR", "M", "METRES"})) {
            return PlausibleRange{-10.0, 12000.0};
        }
        if (is({"FEET"})) {
            return PlausibleRange{-33.0, 39400.0};
        }
    }
    return std::nullopt;
}

std::optional<std::string> ImplausibleValue(const ChannelStore& store) {
    // Pressure is looked at first whatever its slot, so with several values out of range the
    // message names the first in this order.
    for (const int slot :
         {store.PressureIndex, store.TemperatureIndex, store.ConductivityIndex, store.SoundVelocityIndex}) {
        const auto range = PlausibleRangeOf(store, slot);
        if (!range) {
            continue;
        }
        const std::string& text = store.StagingValue(slot);
        const auto value = ParseNumber(text);
        // The limits themselves are plausible: 45.0 C passes, 45.1 C is reported. Text that is no
        // number is passed over.
        if (value && (*value < range->low || *value > range->high)) {
            return store.ChannelName(slot) + " " + text + " " + store.ChannelUnit(slot);
        }
    }
    return std::nullopt;
}

} // namespace halvane
