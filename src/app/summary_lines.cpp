/*
 * Turns a configuration just read into the texts, line visibility and button states of the summary
 * page. BuildSummaryView first settles the facts the rules depend on (family, profile or burst
 * sampling, direct reading only) and then adds the lines in page order. A line that does not apply
 * is added hidden instead of being left out, so the same names can be looked up for every
 * configuration. The helpers only format values and keep no state.
 */
#include "app/summary_lines.h"

#include "core/number_format.h"

namespace halvane::app {
namespace {

bool IsProfileMode(const std::string& mode) {
    return mode == "TRIP" || mode == "DEPTH";
}

// The Vesk series stores a burst selection number 1-5 in BurstSamples.
int VeskBurstSelection(const std::string& burstSamples) {
    const auto number = ParseInteger(burstSamples);
    // 0 stands for no usable selection: text that is no integer, or a number outside 1 to 5.
    // VeskBurstInterval uses the result as an array index, so this range has to hold.
    return number && *number >= 1 && *number <= 5 ? static_cast<int>(*number) : 0;
}

std::string VeskBurstPeriod(int selection) {
    switch (selection) {
    case 1:
        return "Burst Period : 30 seconds";
    case 2:
    case 3:
    case 4:
        return "Burst Period : 40 seconds";
    case 5:
        return "Burst Period : 60 seconds";
    default:
        return "Burst Period : ";
    }
}

std::string VeskBurstInterval(int selection) {
    static const char* const texts[] = {"Burst Interval : ",           "Burst Interval : 1 minute",
                                        "Burst Interval : 5 minutes",  "Burst Interval : 10 minutes",
                                        "Burst Interval : 15 minutes", "Burst Interval : 30 minutes"};
    // The six entries answer to selections 0 to 5 without a check here, entry 0 being the bare
    // label. A further selection needs an entry here as well as a wider range in
    // VeskBurstSelection.
    return texts[selection];
}

// Cut after the third character behind the decimal point.
std::string ThreeDecimalsAtMost(const std::string& text) {
    const auto point = text.find('.');
    // The digits are cut, not rounded: "3.14159" gives "3.141". substr stops at the end of a
    // shorter text, so "3.1" comes back whole.
    return point == std::string::npos ? text : text.substr(0, point + 4);
}

} // namespace

SummaryLine SummaryView::Line(const std::string& name) const {
    for (const SummaryLine& line : Lines) {
        if (line.Name == name) {
            return line;
        }
    }
    // The default line has an empty name but counts as visible, so a caller can tell a missing
    // line only by its name or text.
    return {};
}

std::string MemoryLineText(const TInstrumentConfig& config, char thousandSeparator) {
    if (config.CompactFamily == InstrumentFamily::Vesk) {
        if (config.MemoryUsed <= 0) {
            return "Memory Free : 100%";
        }
        // More used than there is (a garbled reply) leaves nothing free rather than
        // dividing by zero.
        const std::int64_t ratio = config.MemoryTotal / config.MemoryUsed;
        // Both divisions drop their remainder, so the figure moves in steps: 8000000 bytes with
        // 3000000 used give a ratio of 2 and 50 %. Once more than half is used the ratio is 1 at
        // most and the result is 0.
        const std::int64_t freePercent = ratio > 0 ? 100 - (100 / ratio) : 0;
        return "Memory Free : " + FormatThousands(static_cast<double>(freePercent), 8, thousandSeparator) +
               " %";
    }
    std::string size = config.MemoryTotal <= 15999999   ? " bytes of 8Mb"
                       : config.MemoryTotal <= 31999999 ? " bytes of 16Mb"
                       : config.MemoryTotal <= 63999999 ? " bytes of 32Mb"
                                                        : " bytes of 64Mb";
    // Larger memories than the four sizes above name their own size, in megabytes.
    constexpr std::int64_t kLargestNamedSize = 127999999;
    constexpr std::int64_t kMegabyte = 1024 * 1024;
    // Replaces the 64Mb text that the choice above ends with. Adding half a megabyte rounds to the
    // nearest: 134000000 bytes read as 128 MB, where plain division would give 127.
    if (config.MemoryTotal > kLargestNamedSize) {
        size = " bytes of " + std::to_string((config.MemoryTotal + kMegabyte / 2) / kMegabyte) + " MB";
    }
    return "Memory Free : " + FormatThousands(static_cast<double>(config.MemoryFree), 8, thousandSeparator) +
           size;
}

std::string TareValueText(const std::string& tare) {
    std::string number = tare;
    // Works on a copy, trimmed at both ends before the number check: " 0.000; " becomes "0.000". A
    // reply of nothing but ";" and spaces ends up empty and is returned in its untrimmed form.
    while (!number.empty() && (number.back() == ';' || number.back() == ' ')) {
        number.pop_back();
    }
    const std::size_t first = number.find_first_not_of(' ');
    number = first == std::string::npos ? std::string() : number.substr(first);
    if (number.empty() || !ParseNumber(number)) {
        return tare;
    }
    return number + " dBar";
}

std::string InstrumentErrorLabel(std::int32_t errors) {
    std::string text;
    for (const std::string& part : InstrumentErrorTexts(errors)) {
        // Nothing is put between the parts, so any separator has to come from the texts
        // themselves.
        text += part;
    }
    return text;
}

SummaryView BuildSummaryView(const TInstrumentConfig& c, int pressureIndex, char thousandSeparator,
                             bool readingsVerified) {
    const bool vesk = c.CompactFamily == InstrumentFamily::Vesk;
    const bool profile = IsProfileMode(c.SamplingMode);
    const bool burst = c.SamplingMode == "BURST";
    const bool directOnly = c.DirectReadingOnly == 1;
    const int selection = VeskBurstSelection(c.BurstSamples);

    SummaryView view;
    auto add = [&view](const char* name, std::string text, bool visible = true) {
        view.Lines.push_back({name, std::move(text), visible});
    };
    add("instrument", c.InstrumentName + " S/N " + c.SerialNo + ".");
    add("link", c.CommsMode + " @ " + std::to_string(c.BaudRate) +
                    (readingsVerified ? " baud, readings verified." : " baud."));
    add("rate", "Sampling Rate : " + c.SampleRate + " Hz");
    add("mode", "Sampling Mode : " + (profile ? std::string("PROFILE") : c.SamplingMode));
    // The profile start and increment take the names of the two burst lines, so a lookup of
    // "burstPeriod" gives the profile start in these modes.
    if (profile) {
        add("burstPeriod", "Profile Start : " + FormatGeneral(c.ProfileStart), !vesk);
        add("burstInterval", "Profile Increment : " + FormatGeneral(c.ProfileInterval));
    } else {
        add("burstPeriod",
            vesk ? VeskBurstPeriod(selection) : "Burst Period : " + c.BurstSamples + " samples", burst);
        add("burstInterval",
            vesk ? VeskBurstInterval(selection) : "Burst Interval : " + c.BurstIntervalMinutes + " minutes",
            burst);
    }
    add("averaging", "Average Mode : " + c.AverageMode, burst);
    add("movingAverage", "Moving Average Length : " + c.SamplingRegimeTail + " samples",
        burst && c.AverageMode == "MOVING");
    add("tare", pressureIndex >= 30 ? std::string("No Pressure Fitted")
                                    : "Pressure Tare : " + TareValueText(c.PressureTare));
    // An instrument for direct reading only hides its supply, backup battery and memory lines, and
    // the same flag disables the upload button below.
    add("supply", (vesk ? "Battery Volts : " : "PSU Volts : ") + c.PsuVolts + " V", !directOnly);
    add("backupBattery", "Lithium Volts : " + ThreeDecimalsAtMost(c.LithiumVolts) + " V",
        !vesk && !directOnly);
    add("memory", MemoryLineText(c, thousandSeparator), !directOnly);
    add("units", c.ImperialUnits ? "Units : Imperial" : "Units : Metric");
    add("output", c.DepthOutput ? "Output : Depth" : "Output : Pressure");
    add("clock", c.SetClock == 1 ? "Time Setup : Synchronised to PC" : "Time Setup : Not Synchronised to PC");

    view.UploadEnabled = !directOnly;
    // "FSK" anywhere in the mode text disables the button, whereas the visibility rule for a Vesk
    // wants the text to be exactly "RS232".
    view.ChangeBaudEnabled = c.CommsMode.find("FSK") == std::string::npos;
    view.ChangeBaudVisible = !vesk || c.CommsMode == "RS232";
    return view;
}

} // namespace halvane::app
