/*
 * Turns each numbered step of a family-A write into the text to send. Prepare looks at the flags
 * and values in the shared configuration and at the channels in the store, then returns one
 * command, a per-channel step, or nothing when the step does not apply. Many steps depend either
 * on a flag for a single change or on RestoreDefaults, which sends fixed standard values. The
 * decision is made from the values as they stand at each call, so the configuration must be
 * complete before the write begins.
 */
#include "protocol/family_a_write.h"

#include "core/number_format.h"
#include "protocol/per_channel.h"
#include "protocol/reply_text.h"

namespace halvane {
std::optional<PreparedStep> FamilyAWrite::Prepare(int step, ExchangeCycle& cycle) {
    TInstrumentConfig& config = ctx_.Config();
    const ChannelStore& store = ctx_.Store();
    const bool restore = config.RestoreDefaults == 1;
    const int pressure = store.PressureIndex;
    // An index of MaxChannels or more means there is no pressure channel; steps 3, 17 and 18 then
    // send nothing.
    const bool hasPressure = pressure < MaxChannels;
    const std::string pressureType = std::to_string(store.ChannelModuleAddress(pressure));
    const std::string pressureSub = std::to_string(store.ChannelSubIndex(pressure));

    switch (step) {
    case 1:
        if (config.SetSamplingRegime == 1) {
            // The configuration holds the burst interval in minutes, but the command carries
            // seconds. An interval that cannot be converted comes back as an empty text, and the
            // exception stops the step before a command with an empty field is built.
            const std::string seconds = BurstIntervalSecondsText(config.BurstIntervalMinutes);
            if (seconds.empty()) {
                throw ReplyFormatError("burst interval is no number");
            }
            return CommandStep("Setting Sampling Regime", "#003;" + config.SamplingMode + ";" +
                                                              config.SampleRate + ";" + config.BurstSamples +
                                                              ";" + seconds + ";" + config.AverageMode + ";" +
                                                              config.SamplingRegimeTail);
        }
        break;
    case 2:
        if (restore) {
            return CommandStep("Setting Address Mode", "#005;OFF");
        }
        break;
    case 3:
        // Setting wins over zeroing: with both flags at 1 only the set command goes out, because
        // this branch returns first. For module type 11 the long form is "#009;11", while the
        // short form is plain "#009".
        if (hasPressure && config.SetPressureTare == 1) {
            const bool shortForm = UsesShortTareCommands(config.SoftwareCode);
            return CommandStep("Setting Pressure Tare", shortForm ? "#009" : "#009;" + pressureType);
        }
        if (hasPressure && config.ZeroPressureTare == 1) {
            const bool shortForm = UsesShortTareCommands(config.SoftwareCode);
            return CommandStep("Zeroing Pressure Tare", shortForm ? "#009;0" : "#009;USER;0");
        }
        break;
    case 4:
        if (restore && HasOutputFormat(config.SoftwareCode)) {
            return CommandStep("Setting Output Mode", "#013;OSTREVAN");
        }
        break;
    case 5:
        if (restore) {
            return CommandStep("Setting Ident Option", "#016;OFF");
        }
        break;
    case 6:
        // Each slot's text carries its own "\r\n", unlike the strings handed to CommandStep.
        // Module type 11, sub-channel 1 and unit DBAR give "#020;11;1;DBAR" plus that line end.
        if (config.SetUserLabels == 1) {
            return PreparePerChannelStep(
                ctx_, cycle, SequenceKind::Write, "Setting User Units", [&store](int slot) {
                    return "#020;" + std::to_string(store.ChannelModuleAddress(slot)) + ";" +
                           std::to_string(store.ChannelSubIndex(slot)) + ";" + store.ChannelUnit(slot) +
                           "\r\n";
                });
        }
        break;
    case 7:
        // A restore writes the calibrations as well, whereas the units of step 6 go out only when
        // SetUserLabels is 1.
        if (config.SetUserLabels == 1 || restore) {
            return PreparePerChannelStep(ctx_, cycle, SequenceKind::Write, "Setting User Calibration",
                                         [&store](int slot) {
                                             // A calibration that was never read is not written back empty.
                                             const std::string& cal = store.ChannelUserCal(slot);
                                             return cal.empty() ? std::string() : "#022;" + cal + "\r\n";
                                         });
        }
        break;
    case 8:
        if (restore) {
            return CommandStep("Setting Ostrevan Seperator", "#026;\t");
        }
        break;
    case 9:
        // Depends on the sampling mode alone, so start and interval are sent in TRIP and DEPTH
        // mode even when SetSamplingRegime is not 1.
        if (config.SamplingMode == "TRIP" || config.SamplingMode == "DEPTH") {
            return CommandStep("Setting Trip Parameters", "#029;" + FormatGeneral(config.ProfileStart) + ";" +
                                                              FormatGeneral(config.ProfileInterval));
        }
        break;
    case 10:
        if (restore) {
            return CommandStep("Setting Operating Mode", "#041;BOTH");
        }
        break;
    case 11:
        if (restore) {
            return CommandStep("Setting SD Logging Option", "#043;ON");
        }
        break;
    case 12:
        if (config.EraseMemory == 1) {
            return CommandStep("Erasing Memory", "#048");
        }
        break;
    case 14:
        // The clock is read while the step is being prepared, so the time sent is as old as the
        // delay between this call and the sending. Preparing the step early would set the
        // instrument late by that much.
        if (config.SetClock == 1) {
            return CommandStep("Setting RTC Time",
                               "#052;" + FormatDateTimePattern(ctx_.clock.Now(), "dd;MM;yy;hh;nn;ss"));
        }
        break;
    case 15:
        if (config.SetDelayStart == 1) {
            return CommandStep("Setting Delay Start Time", "#054;" + config.DelayStartText);
        }
        break;
    case 16:
        if (config.SetSiteInfo == 1) {
            return CommandStep("Setting Site Information", "#060;" + config.SiteInfo);
        }
        break;
    case 17:
        if (hasPressure && restore) {
            return CommandStep("Setting Pressure Tare Option", "#065;" + pressureType + ";TARE");
        }
        break;
    case 18:
        // Names the channel by module type and sub-channel, so type 11 and sub-channel 1 give
        // "#069;11;1;ABS;INCREASE". Step 17 needs the type only.
        if (hasPressure && restore) {
            return CommandStep("Setting Trip Parameter",
                               "#069;" + pressureType + ";" + pressureSub + ";ABS;INCREASE");
        }
        break;
    case 19:
        if (restore) {
            return CommandStep("Setting Conditional Sampling Parameters", "#071;1;60;OFF;10;1");
        }
        break;
    case 21:
        if (restore) {
            return CommandStep("Setting Salinity Calculation Parameters", "#095;OFF;49;1;20;2;20;1");
        }
        break;
    case 22:
        // One flag drives this step and the next, so both the 485 and the 422 mode are sent once a
        // comms type was chosen.
        if (config.CommsTypeChosen == 1) {
            return CommandStep("Setting 485 Mode", "#102;" + config.Rs485Mode);
        }
        break;
    case 23:
        if (config.CommsTypeChosen == 1) {
            return CommandStep("Setting 422 Mode", "#104;" + config.Rs422Mode);
        }
        break;
    case 24:
        if (restore) {
            return CommandStep("Setting SD Output", "#119;ON");
        }
        break;
    case 25:
        // Goes with a change of sampling regime, not with a restore, and needs an EmXIndex that
        // points to a real slot.
        if (store.EmXIndex < MaxChannels && config.SetSamplingRegime == 1) {
            return CommandStep("Setting Polar Flow Calculation Option", "#125;OFF");
        }
        break;
    case 26:
        if (restore && RestoresRs485CommsMode(config.SoftwareCode)) {
            return CommandStep("Setting 485 Comms Mode", "#133;1");
        }
        break;
    default:
        break;
    }
    // Reached when a step's condition does not hold and for numbers without a case, such as 13 and
    // 20; the empty result means there is no command for this step.
    return std::nullopt;
}

} // namespace halvane
