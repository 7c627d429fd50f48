/*
 * Picks, step by step, the commands that write the requested settings to a Vesk instrument.
 * Prepare maps a step number to at most one command, testing the flags in the shared configuration
 * and the pressure channel in the store, while the free functions turn a setting into its argument
 * text. An unset flag or an empty argument leaves the step without a command. Nothing is kept
 * between calls, so a step sees the configuration as it then stands.
 */
#include "protocol/family_b_write.h"

#include "core/number_format.h"

namespace halvane {
// Matching is exact: "m" gives "1" but "metres" gives "", and Prepare then sends no unit command.
std::string PressureUnitCode(const std::string& unit) {
    if (unit == "dBar" || unit == "DBAR") {
        return "0";
    }
    if (unit == "Metres" || unit == "M" || unit == "m") {
        return "1";
    }
    if (unit == "Feet" || unit == "FEET") {
        return "2";
    }
    return {};
}

std::string VeskClockText(DateTime now) {
    std::string text = FormatDateTimePattern(now, "dd;MM;yyyy;hh;nn;ss");
    // For 7 March 2024 the text starts "07;03;2024;", and index 8 falls after the "20", giving
    // "07;03;20;24;".
    text.insert(8, ";"); // splits the year into century and year
    return text;
}

std::string VeskModeArgument(const TInstrumentConfig& config) {
    if (config.SamplingMode == "CONT") {
        return "M" + config.SampleRate;
    }
    if (config.SamplingMode == "BURST") {
        return "B" + config.BurstSamples;
    }
    if (config.SamplingMode == "TRIP") {
        return "P" + FormatGeneral(config.ProfileInterval);
    }
    return {};
}

std::optional<PreparedStep> FamilyBWrite::Prepare(int step, ExchangeCycle&) {
    TInstrumentConfig& config = ctx_.Config();
    const ChannelStore& store = ctx_.Store();
    const bool restore = config.RestoreDefaults == 1;
    const bool notTide = !IsVeskTideGauge(config.LoggerVersion);
    // An index of MaxChannels or more means no pressure channel, so this is tested before the
    // store is asked for that channel's unit.
    const bool hasPressure = store.PressureIndex < MaxChannels;

    switch (step) {
    case 1:
        if (restore && notTide) {
            return CommandStep("Setting Address Mode", "#005;OFF");
        }
        break;
    case 3:
        if (config.SetUserLabels == 1 && hasPressure) {
            const std::string code = PressureUnitCode(store.ChannelUnit(store.PressureIndex));
            if (!code.empty()) {
                return CommandStep("Setting Pressure Units", "#018;" + code);
            }
        }
        break;
    case 4:
        // The step carries one command, so setting the tare wins when zeroing is requested too.
        if (hasPressure && config.SetPressureTare == 1) {
            return CommandStep("Setting Pressure Tare", "#009");
        }
        if (hasPressure && config.ZeroPressureTare == 1) {
            return CommandStep("Zeroing Pressure Tare", "#009;0");
        }
        break;
    case 5:
        if (restore && notTide) {
            return CommandStep("Setting Tare Mode", "#011;ON");
        }
        break;
    case 6:
        if (config.SetLatitude == 1) {
            return CommandStep("Setting Latitude", "#016;" + FormatGeneral(config.LocalLatitude));
        }
        break;
    case 7:
        if (restore && notTide) {
            return CommandStep("Setting Ostrevan Seperator", "#026;\t");
        }
        break;
    case 8:
        if (config.SetSiteInfo == 1) {
            return CommandStep("Setting Site Information", "#037;" + config.SiteInfo);
        }
        break;
    case 9: {
        const std::string mode = VeskModeArgument(config);
        if (!mode.empty()) {
            return CommandStep("Setting Operating Mode", "#039;" + mode);
        }
        // A mode without an argument still shows its status, though no command goes out.
        ctx_.Status(0, "Setting Operating Mode");
        break;
    }
    case 10:
        if (restore && notTide) {
            return CommandStep("Setting Startup Mode", "#091;ON");
        }
        break;
    case 11:
        if (config.SetClock == 1) {
            // The clock is read only when this step is prepared, so time spent on earlier steps
            // does not make it stale.
            return CommandStep("Setting RTC Time", "$ICLK;" + VeskClockText(ctx_.clock.Now()));
        }
        break;
    case 12:
        if (config.EraseMemory == 1) {
            return CommandStep("Erasing Memory", "$CLR");
        }
        break;
    default:
        break;
    }
    return std::nullopt;
}

} // namespace halvane
