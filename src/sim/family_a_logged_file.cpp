/*
 * Turns settings, channels and module layouts into the description from which a logged file's
 * header and records are generated, and gives each record its time offset. MakeLoggedFile asks for
 * the description first, then for the offset of each record and the gain and calibration type of
 * its values. The description takes gain and calibration type from the same two functions, so
 * header and raw counts agree.
 */
#include "sim/family_a_logged_file.h"

#include "core/number_format.h"

#include <cmath>

namespace halvane::sim {

std::uint16_t LoggedGain(Quantity quantity) {
    switch (quantity) {
    case Quantity::EmX:
    case Quantity::EmY:
        return 100;
    case Quantity::Heading:
        return 10;
    default:
        return 1000;
    }
}

// A code ending in C gives 12. An empty code, a lower-case letter or any other character gives 0,
// the same as a final 0.
long long CalibrationTypeOf(const ModuleLayout& module) {
    if (module.code.empty()) {
        return 0;
    }
    const char last = module.code.back();
    if (last >= '0' && last <= '9') {
        return last - '0';
    }
    if (last >= 'A' && last <= 'F') {
        return last - 'A' + 10;
    }
    return 0;
}

// Only the last two digits of the year are kept, as each field is one byte: 2025 is stored as 25.
TimeStampBytes TimeStampOf(DateTime value) {
    const CivilDateTime c = DecodeDateTime(value);
    return {static_cast<std::uint8_t>(c.day),        static_cast<std::uint8_t>(c.month),
            static_cast<std::uint8_t>(c.year % 100), static_cast<std::uint8_t>(c.hour),
            static_cast<std::uint8_t>(c.minute),     static_cast<std::uint8_t>(c.second)};
}

namespace {

std::string ChannelName(Quantity quantity) {
    switch (quantity) {
    case Quantity::Pressure:
        return "PRESSURE";
    case Quantity::Temperature:
        return "TEMPERATURE";
    case Quantity::Conductivity:
        return "CONDUCTIVITY";
    case Quantity::SoundVelocity:
        return "SOUND VELOCITY";
    case Quantity::EmX:
        return "EM X";
    case Quantity::EmY:
        return "EM Y";
    case Quantity::Heading:
        return "HEADING";
    }
    return "";
}

std::uint16_t SampleModeNumber(const std::string& mode) {
    if (mode == "BURST") {
        return static_cast<std::uint16_t>(SampleMode::Burst);
    }
    // DEPTH is written as Trip, matching Run, which gives both the profile plan; text not
    // recognised counts as Cont.
    if (mode == "TRIP" || mode == "DEPTH") {
        return static_cast<std::uint16_t>(SampleMode::Trip);
    }
    return static_cast<std::uint16_t>(SampleMode::Cont);
}

std::uint16_t AverageModeNumber(const std::string& mode) {
    if (mode == "FIXED") {
        return static_cast<std::uint16_t>(AverageMode::Fixed);
    }
    if (mode == "MOVING") {
        return static_cast<std::uint16_t>(AverageMode::Moving);
    }
    return static_cast<std::uint16_t>(AverageMode::None);
}

} // namespace

// `units` runs parallel to `channels`, index for index, and must be at least as long.
LoggedFileDescription FamilyALogDescription(const FamilyAConfig& config,
                                            const std::vector<FamilyAInstrument::Channel>& channels,
                                            const std::vector<std::string>& units,
                                            const std::string& fileName, DateTime start) {
    const auto& s = config.settings;
    LoggedFileDescription desc;
    desc.modelName = config.instrumentName;
    desc.softwareCode = config.softwareCode;
    desc.softwareRevision = config.revision;
    desc.fileName = fileName;
    desc.siteInfo = s.siteInfo;
    desc.serialNo = static_cast<float>(ParseNumber(config.serialNo).value_or(0.0));
    for (std::size_t mi = 0; mi < config.modules.size(); ++mi) {
        const ModuleLayout& module = config.modules[mi];
        GeneratedModule logged;
        logged.address = static_cast<std::uint8_t>(module.deviceType);
        for (std::size_t ci = 0; ci < channels.size(); ++ci) {
            const auto& ch = channels[ci];
            // Leaving out sub-channels above 3 keeps the gain index further down between 0 and 2.
            if (ch.module != static_cast<int>(mi) || ch.sub > 3) {
                continue;
            }
            // The calibration text is prefixed with device type and sub-channel: type 4, channel 1
            // and the default coefficients give 4:1;0;0;0;0;1;0.
            logged.parameters.push_back({ChannelName(ch.sensor.quantity), units[ci],
                                         CalibrationTypeOf(module),
                                         std::to_string(module.deviceType) + ":" + std::to_string(ch.sub) +
                                             ";" + ch.userCalibration});
            logged.gain[static_cast<std::size_t>(ch.sub - 1)] = LoggedGain(ch.sensor.quantity);
        }
        desc.modules.push_back(logged);
    }
    desc.sampleMode = SampleModeNumber(s.samplingMode);
    desc.averageMode = AverageModeNumber(s.averageMode);
    desc.sdSelected = s.sdLogging == "ON" ? 1 : 0;
    desc.sampleRate = ParseNumber(s.sampleRate).value_or(1.0);
    desc.samplePeriod = static_cast<std::uint16_t>(ParseInteger(s.burstSamples).value_or(1));
    desc.sampleInterval = static_cast<std::uint16_t>(ParseInteger(s.burstIntervalSeconds).value_or(3600));
    desc.tare = static_cast<float>(s.pressureTare);
    // The tare is dated one hour, 1/24 of a day, before the start.
    desc.tareTimeStamp = TimeStampOf(start - 1.0 / 24.0);
    desc.timeStamp = TimeStampOf(start);
    // lround guards against a product just below the whole number, which the cast alone would cut;
    // 12.41 V gives 12410.
    desc.psuMillivolts =
        static_cast<std::uint16_t>(std::lround(ParseNumber(config.psuVolts).value_or(12.0) * 1000));
    return desc;
}

std::int64_t RecordOffsetMs(const LoggedFileDescription& desc, long long index) {
    const double rate = desc.sampleRate > 0 ? desc.sampleRate : 1.0;
    if (desc.sampleMode == static_cast<std::uint16_t>(SampleMode::Burst)) {
        // At least one record per burst, or the division would be by zero. With 10 records per
        // burst, an interval of 60 s and 2 Hz, record 23 is the fourth of the third burst: 120,000
        // + 1,500 = 121,500 ms.
        const long long perBurst = std::max(desc.RecordsPerBurst(), 1);
        const long long burst = index / perBurst;
        const long long inBurst = index % perBurst;
        return burst * desc.sampleInterval * 1000LL +
               std::llround(static_cast<double>(inBurst) * 1000.0 / rate);
    }
    // Each offset is computed from the index, so rounding does not add up: at 16 Hz record 5 lies
    // at 312.5, rounded to 313 ms.
    return std::llround(static_cast<double>(index) * 1000.0 / rate);
}

} // namespace halvane::sim
