/*
 * Interprets family-B replies and derives the channel list that these instruments do not report.
 * The two setup functions define channels in the store and set the display mask and instrument
 * name in the configuration, while the operating-mode functions translate a reply into sampling
 * settings and switch the time-series displays. The remaining functions only cut text and return
 * the result. ApplyChannelSetup needs the software code and both fitted-sensor replies in the
 * configuration first.
 */
#include "protocol/family_b_replies.h"

#include "protocol/reply_text.h"

namespace halvane {
namespace {

// The one character after the first occurrence of `marker` ("" when there is none).
std::string CharacterAfter(std::string_view text, std::string_view marker) {
    const std::size_t at = text.find(marker);
    // The second test covers a marker at the very end of the text, where there is no character
    // left to return.
    if (at == std::string_view::npos || at + marker.size() >= text.size()) {
        return {};
    }
    return std::string(text.substr(at + marker.size(), 1));
}

// Keeps the display mask and the channel count in step with the store: both change only when
// DefineChannel really gave a slot.
class ChannelAdder {
public:
    ChannelAdder(ChannelStore& store, TInstrumentConfig& config) : store_(store), config_(config) {}

    void Add(std::string_view name, std::string_view unit, int type, int maskBit, bool advance = true) {
        const int slot = store_.DefineChannel(name, unit, type, 0, 1);
        if (slot == NoChannel) {
            return;
        }
        // The bits are added, not combined with OR, so each may be passed only once per setup and
        // the mask must start at 0. Calculated channels pass 0 and leave the mask alone.
        config_.CompactDisplayMask += maskBit;
        if (advance) {
            ++counter_;
        }
    }
    int Counter() const { return counter_; }

private:
    ChannelStore& store_;
    TInstrumentConfig& config_;
    int counter_ = 0;
};

} // namespace

// Assigns the mask outright instead of adding to it, so a repeated call gives the same value of 1.
void ApplyTideGaugeSetup(ChannelStore& store, TInstrumentConfig& config) {
    if (!IsVeskTideGauge(config.LoggerVersion)) {
        return;
    }
    store.DefineChannel("PRESSURE", "DBAR", 11, 0, 1);
    config.CompactDisplayMask = 1;
    config.InstrumentName = "VeskTide";
}

// With pressure fitted and all slots granted, a CTD code defines six channels, gives mask 2 + 4 +
// 1 = 7 and a count of 5, as the last one does not advance the counter. A code of neither kind
// defines nothing, leaves the name alone and sets mask and count to 0.
void ApplyChannelSetup(ChannelStore& store, TInstrumentConfig& config) {
    config.CompactDisplayMask = 0;
    ChannelAdder add(store, config);
    const std::string& code = config.SoftwareCode;
    if (IsVeskSoundVelocityCode(code)) {
        if (config.PressureFitted != "0") {
            add.Add("PRESSURE", "DBAR", 11, 2);
        }
        if (config.TemperatureFitted == "ON") {
            add.Add("TEMPERATURE", "C", 14, 4);
        }
        add.Add("SOUND VELOCITY", "M/SEC", 12, 1);
        config.InstrumentName = "VeskSVP";
    } else if (IsVeskCtdCode(code)) {
        if (config.PressureFitted != "0") {
            add.Add("PRESSURE", "DBAR", 11, 2);
        }
        add.Add("TEMPERATURE", "C", 14, 4);
        add.Add("CONDUCTIVITY", "MS/CM", 49, 1);
        store.ConductivityModuleFitted = 1;
        store.Address49Fitted = 1;
        add.Add("Calc. SALINITY", "PSU", 0, 0);
        add.Add("Calc. DENSITY", "KG/M3", 0, 0);
        // The counter stays on the last calculated channel: it becomes the measured count.
        add.Add("Calc. SOUND VELOCITY", "M/SEC", 0, 0, false);
        config.InstrumentName = "VeskCTD";
    }
    store.MeasuredChannelCount = add.Counter();
}

void ApplyOperatingModeFirstForm(std::string_view reply, TInstrumentConfig& config, SessionFlags& flags) {
    if (reply == "Profile") {
        config.SamplingMode = "TRIP";
        flags.TimeSeriesDisplaysEnabled = false;
        return;
    }
    flags.TimeSeriesDisplaysEnabled = true;
    // "B" is tested before ":M", so a reply holding both counts as burst. Fields the chosen branch
    // does not mention keep their earlier values.
    if (Contains(reply, "B")) {
        config.SamplingMode = "BURST";
        config.BurstSamples = CharacterAfter(reply, "B");
    } else if (Contains(reply, ":M")) {
        config.SamplingMode = "CONT";
        config.SampleRate = CharacterAfter(reply, ":M");
    } else {
        config.SamplingMode = "CONT";
    }
}

void ApplyOperatingModeSecondForm(std::string_view reply, TInstrumentConfig& config, SessionFlags& flags) {
    if (Contains(reply, "P")) {
        // Converted before anything is assigned: if the interval is no number, the exception
        // leaves mode, flags and interval untouched. "P2.5" gives 2.5.
        const double interval = ReplyReal(reply.substr(reply.find('P') + 1));
        config.SamplingMode = "TRIP";
        flags.TimeSeriesDisplaysEnabled = false;
        config.ProfileInterval = interval;
        config.SampleRate = "8";
        return;
    }
    flags.TimeSeriesDisplaysEnabled = true;
    if (Contains(reply, "B")) {
        config.SamplingMode = "BURST";
        config.BurstSamples = CharacterAfter(reply, "B");
    } else if (Contains(reply, "M")) {
        config.SamplingMode = "CONT";
        config.SampleRate = CharacterAfter(reply, "M");
    } else {
        config.SamplingMode = "CONT";
        config.SampleRate = "1";
    }
}

std::string PsuVoltsFromVoltReply(std::string_view reply) {
    std::string_view text = reply;
    // The order of the marks matters. "PSU\tV = 12.1" shrinks to "V = 12.1", then " 12.1", then
    // "12.1"; cutting at the blank before the "=" would leave a leading blank. A mark that is
    // absent is skipped.
    for (const char mark : {'\t', '=', ' '}) {
        const std::size_t at = text.find(mark);
        if (at != std::string_view::npos) {
            text.remove_prefix(at + 1);
        }
    }
    return std::string(text);
}

CalibrationDate ParseCalibrationDate(std::string_view reply) {
    TextCursor fields(reply);
    CalibrationDate date;
    // The calls consume the text from left to right, so their order is the field order: "14;06;19"
    // gives day "14", month "06" and year "19".
    date.day = std::string(fields.Take(";"));
    date.month = std::string(fields.Take(";"));
    date.year = std::string(fields.Rest());
    return date;
}

std::vector<FileTableEntry> ParseDirListing(std::string_view reply) {
    std::vector<FileTableEntry> entries;
    TextCursor text(reply);
    text.DropThrough("\n"); // heading
    // A closing ")" must still lie ahead for another entry to start, so trailing text without one
    // is ignored.
    while (text.Contains(")") && entries.size() < kMaxFileTableEntries) {
        FileTableEntry entry;
        text.DropThrough("\t");
        // Field 2 is not set, as the listing supplies no value for it. A size written as "[512]"
        // ends up in field 5 as "512".
        entry.SetField(1, text.Take("\t"));
        entry.SetField(3, text.Take(" "));
        entry.SetField(4, text.Take("\t"));
        text.DropThrough("[");
        entry.SetField(5, text.Take("]"));
        // Moving past the ")" is what lets the loop end; the next call then skips the rest of the
        // line.
        text.DropThrough(")");
        text.DropThrough("\n");
        entries.push_back(std::move(entry));
    }
    return entries;
}

} // namespace halvane
