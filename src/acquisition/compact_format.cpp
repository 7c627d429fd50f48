#include "acquisition/compact_format.h"

#include <cmath>

#include "acquisition/text_fields.h"
#include "core/number_format.h"

namespace halvane {
namespace {

constexpr int kPressureModule = 11;
constexpr int kSoundVelocityModule = 12;
constexpr int kTemperatureModule = 14;
constexpr int kConductivityModule = 49;

// Pressure units of a fitted pressure sensor; any other text means none is fitted.
bool IsPressureUnit(std::string_view unit) {
    for (std::string_view known : {"dBar", "DBAR", "Metres", "M", "m", "Feet", "FEET"}) {
        if (unit == known) {
            return true;
        }
    }
    return false;
}

std::string_view FirstCharacter(std::string_view text) {
    return text.substr(0, 1);
}

} // namespace

std::string_view CompactHeaderValue(std::string_view line) {
    return TextAfter(line, ":", 1);
}

bool ReadCompactHeaderLine(int number, std::string_view line, TInstrumentConfig& config,
                           std::optional<DateTime>& startTime) {
    const std::string_view value = CompactHeaderValue(line);
    switch (number) {
    case 1: {
        const auto time = ParseDateTime(value);
        if (!time) {
            return false;
        }
        startTime = *time;
        return true;
    }
    case 2:
        config.PsuVolts = TextBefore(value, "V");
        return true;
    case 3:
        config.InstrumentName = TextBefore(line, ":");
        config.SerialNo = TextAfter(line, "/N ");
        return true;
    case 4:
        config.SiteInfo = value;
        return true;
    case 5: {
        // day "/" month "/" year; a four-digit year keeps its last two digits.
        config.CalibrationDay = TextBefore(value, "/");
        const std::string_view afterDay = TextAfter(value, "/");
        config.CalibrationMonth = TextBefore(afterDay, "/");
        const std::string_view afterMonth = TextAfter(afterDay, "/");
        config.CalibrationYear = afterMonth.size() > 2 ? afterMonth.substr(2, 2) : std::string_view{};
        return true;
    }
    case 6: {
        const auto latitude = ParseNumber(value);
        if (!latitude) {
            return false;
        }
        config.LocalLatitude = *latitude;
        return true;
    }
    case 7: {
        const std::string_view letter = FirstCharacter(value);
        const std::string_view argument = value.substr(letter.size());
        if (letter == "P") {
            const auto interval = ParseNumber(argument);
            if (!interval) {
                return false;
            }
            config.SamplingMode = "TRIP";
            config.ProfileInterval = *interval;
            config.SampleRate = "8";
        } else if (letter == "M") {
            config.SamplingMode = "CONT";
            config.SampleRate = FirstCharacter(argument);
        } else if (letter == "B") {
            config.SamplingMode = "BURST";
            config.BurstSamples = FirstCharacter(argument);
        } else {
            config.SamplingMode = letter;
        }
        return true;
    }
    case 8:
        config.PressureTare = value;
        return true;
    case 9:
        config.PressureUnit = value;
        return true;
    default:
        return true;
    }
}

void DefineCompactChannels(ChannelStore& store, TInstrumentConfig& config) {
    const std::string& name = config.InstrumentName;
    auto measured = [&](std::string_view channel, std::string_view unit, int module) {
        store.DefineChannel(channel, unit, module, 0, 1);
    };
    auto pressureIfFitted = [&] {
        if (IsPressureUnit(config.PressureUnit)) {
            measured("PRESSURE", config.PressureUnit, kPressureModule);
        }
    };
    if (Contains(name, "VeskTide")) {
        measured("PRESSURE", config.PressureUnit, kPressureModule);
        config.CompactDisplayMask = 1;
        store.MeasuredChannelCount = store.ChannelCount();
    } else if (Contains(name, "VeskSVP")) {
        pressureIfFitted();
        measured("TEMPERATURE", "C", kTemperatureModule);
        measured("SOUND VELOCITY", "M/SEC", kSoundVelocityModule);
        config.CompactDisplayMask = 7;
        store.MeasuredChannelCount = store.ChannelCount();
    } else if (Contains(name, "VeskCTD")) {
        pressureIfFitted();
        measured("TEMPERATURE", "C", kTemperatureModule);
        measured("CONDUCTIVITY", "MS/CM", kConductivityModule);
        store.ConductivityModuleFitted = 1;
        store.Address49Fitted = 1;
        store.DefineChannel("Calc. SALINITY", "PSU");
        store.DefineChannel("Calc. DENSITY", "KG/M3");
        store.DefineChannel("Calc. SOUND VELOCITY", "M/SEC");
        config.CompactDisplayMask = 7;
        // The instruments' own count, which leaves out the last calculated slot.
        store.MeasuredChannelCount = store.ChannelCount() - 1;
    } else {
        store.MeasuredChannelCount = store.ChannelCount();
    }
}

std::optional<std::int64_t> CompactSampleStepMs(const TInstrumentConfig& config) {
    if (config.SamplingMode == "BURST") {
        static constexpr std::int64_t kBurstPeriodsMs[] = {60'000, 300'000, 600'000, 900'000, 1'800'000};
        const auto selection = ParseInteger(config.BurstSamples);
        if (selection && *selection >= 1 && *selection <= 5 && config.BurstSamples.size() == 1) {
            return kBurstPeriodsMs[*selection - 1];
        }
        return 0;
    }
    const auto rate = ParseNumber(config.SampleRate);
    if (!rate || !(*rate > 0)) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(std::llround(1000.0 / *rate));
}

int CompactValuesPerLine(const ChannelStore& store) {
    return store.ConductivityIndex < MaxChannels ? 3 : store.ChannelCount();
}

CompactFieldCursor::CompactFieldCursor(std::string_view line) : rest_(line) {
    if (Contains(rest_, ':')) {
        SkipField(rest_); // the clock field
    }
    if (!rest_.empty() && rest_.front() == kTab) {
        rest_.remove_prefix(1);
    }
    appendedTab_ = rest_.empty() || rest_.back() != kTab;
}

bool CompactFieldCursor::Next(std::string_view& field) {
    const auto tab = rest_.find(kTab);
    if (tab != std::string_view::npos) {
        field = rest_.substr(0, tab);
        rest_.remove_prefix(tab + 1);
        return true;
    }
    if (appendedTab_) {
        appendedTab_ = false;
        field = rest_;
        rest_ = {};
        return true;
    }
    field = {};
    return false;
}

} // namespace halvane
