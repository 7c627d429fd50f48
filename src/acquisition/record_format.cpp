/*
 * Builds the text of a recorded file and its proposed name; the Recorder does the writing and adds
 * the line ends. A header is produced once at the start, then AppendSampleLine turns the newest
 * committed sample into one line at a time. The family-A column line and the sample lines walk the
 * same channel slots and depend on the same deviation rule, so a change to one needs the same
 * change in the other. Nothing is kept here between calls: the name counter belongs to the caller
 * and is advanced through a reference.
 */
#include "acquisition/record_format.h"

#include "core/number_format.h"

namespace halvane {
namespace {

// The TAB is written even without a value, so a label with nothing to report still has its empty
// second field.
std::string Labelled(const char* label, const std::string& value = {}) {
    std::string line(label);
    line += '\t';
    line += value;
    return line;
}

} // namespace

// Both the column line and the Recorder's sample lines ask this, which keeps "SD" headings and
// deviation values in step.
bool RecordsStandardDeviations(const TInstrumentConfig& config) {
    return config.SamplingMode == "BURST" && config.AverageMode != "NONE";
}

std::vector<std::string> FamilyARecordHeader(const TInstrumentConfig& config, const ChannelStore& store,
                                             const std::string& fullPath, DateTime startedAt) {
    // These 27 entries plus the column line make up the header's 28 lines, so entries without a
    // value must stay to hold the positions of those below.
    std::vector<std::string> lines = {
        Labelled("Previous File Location :", "0"),
        Labelled("No of Bytes Stored in Previous File :", "0"),
        Labelled("Model Name :", config.InstrumentName),
        Labelled("File Name :", fullPath),
        Labelled("Site Information :", config.SiteInfo),
        Labelled("Serial No. :", config.SerialNo),
        Labelled("No. of Modules Connected :"),
        Labelled("Fitted Address List :"),
        Labelled("Parameters for each module :"),
        Labelled("User Calibrations :"),
        Labelled("Secondary Cal Used :"),
        Labelled("Gain :"),
        Labelled("Offset :"),
        Labelled("Gain Control Settings :"),
        Labelled("SD Selected Flag :"),
        Labelled("Average Mode :", config.AverageMode),
        Labelled("Moving Average Length:", config.SamplingRegimeTail),
        Labelled("Sample Mode :", config.SamplingMode),
        Labelled("Sample Interval :", config.BurstIntervalMinutes),
        Labelled("Sample Rate :", config.SampleRate),
        Labelled("Sample Period :", config.BurstSamples),
        Labelled("Tare Setting :", config.PressureTare),
        Labelled("Tare Time Stamp :"),
        Labelled("Density :"),
        Labelled("Gravity :"),
        Labelled("Time Stamp :", FormatDateTime(startedAt)),
        Labelled("External PSU Voltage :", config.PsuVolts),
    };
    const bool withSD = RecordsStandardDeviations(config);
    std::string columns = "Date / Time\t";
    // A channel PRESSURE in DBAR gives "PRESSURE;DBAR", TAB, and with deviations "SD", TAB. The
    // closing TAB matches the one that ends each sample line.
    for (int slot = 0; slot < store.ChannelCount(); ++slot) {
        columns += store.ChannelName(slot);
        columns += ';';
        columns += store.ChannelUnit(slot);
        columns += '\t';
        if (withSD) {
            columns += "SD\t";
        }
    }
    lines.push_back(std::move(columns));
    return lines;
}

std::vector<std::string> CompactRecordHeader(const TInstrumentConfig& config, DateTime startedAt) {
    std::vector<std::string> lines = {
        "Now: " + FormatDateTime(startedAt),
        "Battery Level: " + config.PsuVolts + "V",
        config.InstrumentName + ": S/N " + config.SerialNo,
        "Site info: " + config.SiteInfo,
        "Calibrated: " + config.CalibrationDay + "/" + config.CalibrationMonth + "/" + config.CalibrationYear,
        "Latitude: " + FormatGeneral(config.LocalLatitude),
    };
    // The letter tells which setting follows: M the sample rate, P the profile interval, B the
    // samples per burst.
    if (config.SamplingMode == "CONT") {
        lines.push_back("Mode: M" + config.SampleRate);
    } else if (config.SamplingMode == "TRIP") {
        lines.push_back("Mode: P" + FormatGeneral(config.ProfileInterval));
    } else if (config.SamplingMode == "BURST") {
        lines.push_back("Mode: B" + config.BurstSamples);
    }
    lines.push_back("Tare: " + config.PressureTare);
    lines.push_back("Pressure units: " + config.PressureUnit);
    return lines;
}

// Appends without clearing, so the caller can reuse one buffer but must empty it between samples.
// The Recorder passes the sample's own timestamp as `writtenAt`.
void AppendSampleLine(std::string& line, const ChannelStore& store, bool withSD, DateTime writtenAt) {
    line += FormatDate(writtenAt);
    line += ' ';
    line += FormatTime(writtenAt);
    line += '\t';
    // Needs at least one committed sample, otherwise the index would be -1; Recorder::OnSample
    // returns early on an empty store.
    const int newest = store.SampleCount() - 1;
    for (int slot = 0; slot < store.ChannelCount(); ++slot) {
        line += store.Value(slot, newest);
        line += '\t';
        if (withSD) {
            line += store.SD(slot, newest);
            line += '\t';
        }
    }
}

ProposedName ProposeRecordFileName(const TInstrumentConfig& config, DateTime today, double& recordCounter) {
    ProposedName proposal;
    std::string suffix;
    if (config.CompactFamily == InstrumentFamily::Vesk) {
        suffix = config.SerialNo + ".txt";
    } else {
        // The serial number must be an integer because the counter is added to it arithmetically:
        // 1234 with a counter of 0.002 gives 1234.002. A failure returns before the counter moves.
        const auto serial = ParseInteger(config.SerialNo);
        if (!serial) {
            proposal.Error = "'" + config.SerialNo + "' is not a valid integer value";
            return proposal;
        }
        suffix = FormatGeneral(static_cast<double>(*serial) + recordCounter);
    }
    // Advances for the compact series too, although its names do not show the counter.
    recordCounter += 0.001;
    proposal.Name = FormatDateTimePattern(today, "yyyyMMdd") + "_" + suffix;
    return proposal;
}

std::string WithDefaultExtension(const std::string& name) {
    const auto slash = name.find_last_of("/\\");
    const auto dot = name.find_last_of('.');
    // A dot counts only after the last slash of either kind: "run.1/data" becomes
    // "run.1/data.000". A proposal ending in "_1234.001" already has an extension and stays as it
    // is, while one ending in "_1234" gets ".000".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        return name;
    }
    return name + "." + kRecordDefaultExtension;
}

} // namespace halvane
