#include "sim/family_a_instrument.h"

#include "core/instrument_config.h"
#include "core/number_format.h"
#include "sim/family_a_replies.h"
#include "sim/logged_file_content.h"
#include "sim/text_fields.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace halvane::sim {

namespace {

// Commands that need the logger board; direct-reading instruments refuse them.
bool NeedsLogger(int command) {
    switch (command) {
    case 41:
    case 42:
    case 43:
    case 44:
    case 47:
    case 48:
    case 51:
    case 52:
    case 53:
    case 54:
    case 55:
    case 58:
    case 60:
    case 61:
    case 65:
    case 66:
    case 69:
    case 70:
    case 71:
    case 72:
    case 73:
    case 79:
    case 90:
    case 95:
    case 96:
    case 102:
    case 103:
    case 104:
    case 105:
    case 119:
    case 120:
        return true;
    default:
        return false;
    }
}

bool IsOnOff(const std::string& s) {
    return s == "ON" || s == "OFF";
}

bool IsLineRate(long long rate) {
    switch (rate) {
    case 2400:
    case 4800:
    case 9600:
    case 19200:
    case 38400:
    case 57600:
    case 115200:
        return true;
    default:
        return false;
    }
}

// "dd;mm;yy;hh;nn;ss" (two-digit year) as a date-time.
std::optional<DateTime> ParseSemicolonDateTime(const std::vector<std::string>& f) {
    if (f.size() < 6) {
        return std::nullopt;
    }
    const auto d = WholeNumberIn(f[0], 1, 31);
    const auto mo = WholeNumberIn(f[1], 1, 12);
    const auto y = WholeNumberIn(f[2], 0, 99);
    const auto h = WholeNumberIn(f[3], 0, 23);
    const auto mi = WholeNumberIn(f[4], 0, 59);
    const auto s = WholeNumberIn(f[5], 0, 59);
    if (!d || !mo || !y || !h || !mi || !s || !IsValidDate(2000 + int(*y), int(*mo), int(*d))) {
        return std::nullopt;
    }
    return EncodeDateTime({2000 + int(*y), int(*mo), int(*d), int(*h), int(*mi), int(*s), 0});
}

} // namespace

FamilyAInstrument::FamilyAInstrument(FamilyAConfig config, const InstrumentOptions& options, int loggerFiles)
    : SimulatedInstrument(options), config_(std::move(config)),
      hasLogger_(!IsDirectReadingOnlyCode(config_.softwareCode)), memory_(config_.memoryTotalBytes),
      scene_(config_.deployment) {
    for (int moduleIndex = 0; moduleIndex < static_cast<int>(config_.modules.size()); ++moduleIndex) {
        const auto& m = config_.modules[static_cast<std::size_t>(moduleIndex)];
        for (std::size_t i = 0; i < m.channels.size(); ++i) {
            channels_.push_back({moduleIndex, static_cast<int>(i) + 1, m.channels[i]});
        }
    }
    if (hasLogger_) {
        for (int i = 1; i <= loggerFiles; ++i) {
            const DateTime start =
                std::floor(options.clockAtStart) - (loggerFiles - i + 1) + (10 + i % 8) / 24.0;
            memory_.Add(MakeLoggedFile(fmt::format("FILE{:04d}", i), start, 120 + 40 * i));
        }
    }
}

std::optional<int> FamilyAInstrument::PressureChannel() const {
    for (std::size_t i = 0; i < channels_.size(); ++i) {
        if (channels_[i].spec.quantity == Quantity::Pressure) {
            return static_cast<int>(i);
        }
    }
    return std::nullopt;
}

bool FamilyAInstrument::HasEmChannel() const {
    return std::any_of(channels_.begin(), channels_.end(),
                       [](const Channel& c) { return c.spec.quantity == Quantity::EmX; });
}

int FamilyAInstrument::DeviceTypeOf(const Channel& channel) const {
    return config_.modules[static_cast<std::size_t>(channel.module)].deviceType;
}

std::string FamilyAInstrument::UnitOf(const Channel& channel) const {
    return channel.userUnit == " " || channel.userUnit.empty() ? channel.spec.factoryUnit : channel.userUnit;
}

void FamilyAInstrument::HandleCommand(const std::string& line, std::int64_t nowMs) {
    const auto command = ParseNumberedCommand(line);
    if (!command || (NeedsLogger(command->number) && !hasLogger_)) {
        ReplyError(nowMs);
        return;
    }
    const int n = command->number;
    if (!command->args) {
        switch (n) {
        case 28:
            Run(nowMs);
            return;
        case 48:
            Erase(nowMs);
            return;
        case 9: {
            const auto answer = SetTare(std::nullopt, nowMs);
            answer ? Reply(*answer, nowMs) : ReplyError(nowMs);
            return;
        }
        default:
            break;
        }
        const auto answer = Read(n, nowMs);
        answer ? Reply(*answer, nowMs) : ReplyError(nowMs);
        return;
    }
    switch (n) {
    case 51:
        Upload(*command->args, nowMs);
        return;
    case 59:
        ChangeBaud(*command->args, nowMs);
        return;
    default:
        break;
    }
    const auto answer = Write(n, *command->args, nowMs);
    answer ? Reply(*answer, nowMs) : ReplyError(nowMs);
}

std::optional<std::string> FamilyAInstrument::Read(int command, std::int64_t nowMs) const {
    const auto& s = config_.settings;
    const auto pressure = PressureChannel();
    switch (command) {
    case 4:
        return fmt::format("{};{};{};{};{};{}", s.samplingMode, s.sampleRate, s.burstSamples,
                           s.burstIntervalSeconds, s.averageMode, s.regimeTail);
    case 6:
        return s.addressMode;
    case 10:
        // The tare value, then a three-letter unit code before the ";".
        return fmt::format("{:.3f}DBR;", s.pressureTare);
    case 14:
        return HasOutputFormat(config_.softwareCode) ? std::optional<std::string>(s.outputFormat)
                                                     : std::nullopt;
    case 17:
        return s.identOption;
    case 19:
        return FamilyALabelsText(config_, channels_, false, hasLogger_);
    case 21:
        return FamilyALabelsText(config_, channels_, true, hasLogger_);
    case 27:
        return "'" + s.separator + "'";
    case 30:
        return s.profileStart + ";" + s.profileInterval;
    case 32:
        return config_.softwareCode + config_.revision + config_.subRevision;
    case 34:
        return config_.serialNo;
    case 42:
        return s.operatingMode;
    case 44:
        return s.sdLogging;
    case 47:
        return FamilyAFileTableText(memory_, config_.fileTableCorrupt);
    case 53:
        return FormatDateTimeFull(ClockNow(nowMs));
    case 55:
        return fmt::format("{};{}", s.alarmText, s.alarmEnabled);
    case 58:
        return FamilyAMemoryText(memory_);
    case 61:
        return s.siteInfo;
    case 62:
        return FamilyADevicesText(config_);
    case 66:
        if (!pressure) {
            return std::string("NO PRESSURE CHANNEL");
        }
        return fmt::format("{};{}", DeviceTypeOf(channels_[*pressure]), s.tareOption);
    case 70:
        if (!pressure) {
            return std::string("NO PRESSURE CHANNEL");
        }
        return fmt::format("{};{};{}", DeviceTypeOf(channels_[*pressure]), channels_[*pressure].sub,
                           s.tripDirection);
    case 72:
        return s.conditionalSampling;
    case 73:
        return "EXT;" + config_.psuVolts;
    case 79:
        return "LITHIUM = " + config_.lithiumVolts + "V";
    case 88:
        return s.fskMode;
    case 90:
        return config_.instrumentName;
    case 96:
        return s.salinityParameters;
    case 103:
        return s.rs485Mode;
    case 105:
        return s.rs422Mode;
    case 120:
        return s.sdOutput;
    case 124:
        return HasEmChannel() ? std::optional<std::string>(s.emHeadDirection) : std::nullopt;
    case 126:
        return HasEmChannel() ? std::optional<std::string>(s.emPolarOption) : std::nullopt;
    case 134:
        return s.rs485Option;
    default:
        return std::nullopt;
    }
}

std::optional<std::string> FamilyAInstrument::Write(int command, const std::string& args,
                                                    std::int64_t nowMs) {
    auto& s = config_.settings;
    const auto set = [](std::string& field, const std::string& value,
                        bool valid) -> std::optional<std::string> {
        if (!valid) {
            return std::nullopt;
        }
        field = value;
        return std::string("OK");
    };
    const auto fields = SplitFields(args);
    const auto pressure = PressureChannel();
    switch (command) {
    case 3:
        return SetRegime(args);
    case 5:
        return set(s.addressMode, args, IsOnOff(args));
    case 9:
        return SetTare(args, nowMs);
    case 13:
        return set(s.outputFormat, args, HasOutputFormat(config_.softwareCode) && !args.empty());
    case 16:
        return set(s.identOption, args, IsOnOff(args));
    case 20:
        return SetUserUnit(args);
    case 22:
        return SetUserCalibration(args);
    case 23:
        return UserCalibrationOf(fields);
    case 26:
        return set(s.separator, args, args.size() == 1);
    case 29:
        if (fields.size() != 2 || !ParseNumber(fields[0]) || !ParseNumber(fields[1]) ||
            *ParseNumber(fields[1]) <= 0) {
            return std::nullopt;
        }
        s.profileStart = fields[0];
        s.profileInterval = fields[1];
        return std::string("OK");
    case 41:
        return set(s.operatingMode, args, IsOneOfTexts(args, {"BOTH", "LOG", "OUTPUT"}));
    case 43:
        return set(s.sdLogging, args, IsOnOff(args));
    case 52:
        return SetClockFrom(args, nowMs) ? std::optional<std::string>("OK") : std::nullopt;
    case 54:
        return SetAlarmFrom(args) ? std::optional<std::string>("OK") : std::nullopt;
    case 60:
        return set(s.siteInfo, args, args.size() <= 60);
    case 65:
        if (!pressure || fields.size() != 2 ||
            fields[0] != std::to_string(DeviceTypeOf(channels_[*pressure])) ||
            !IsOneOfTexts(fields[1], {"TARE", "NOTARE"})) {
            return std::nullopt;
        }
        s.tareOption = fields[1];
        return std::string("OK");
    case 69:
        if (!pressure || fields.size() != 4 ||
            fields[0] != std::to_string(DeviceTypeOf(channels_[*pressure])) ||
            fields[1] != std::to_string(channels_[*pressure].sub) ||
            !IsOneOfTexts(fields[2], {"ABS", "REL"}) || !IsOneOfTexts(fields[3], {"INCREASE", "DECREASE"})) {
            return std::nullopt;
        }
        s.tripDirection = fields[2] + ";" + fields[3];
        return std::string("OK");
    case 71:
        return set(s.conditionalSampling, args, fields.size() == 5);
    case 87:
        return set(s.fskMode, args, IsOnOff(args));
    case 95:
        return set(s.salinityParameters, args, fields.size() == 7 && IsOnOff(fields[0]));
    case 102:
        return set(s.rs485Mode, args, IsOnOff(args));
    case 104:
        return set(s.rs422Mode, args, IsOnOff(args));
    case 119:
        return set(s.sdOutput, args, IsOnOff(args));
    case 123:
        return set(s.emHeadDirection, args, HasEmChannel() && (args == "0" || args == "1"));
    case 125:
        return set(s.emPolarOption, args, HasEmChannel() && IsOnOff(args));
    case 133:
        return set(s.rs485Option, args, args == "0" || args == "1");
    default:
        return std::nullopt;
    }
}

std::optional<std::string> FamilyAInstrument::SetRegime(const std::string& args) {
    // mode;rate;burst;seconds;average;tail (the tail may hold further ";").
    auto fields = SplitFields(args);
    if (fields.size() < 6) {
        return std::nullopt;
    }
    std::size_t tailStart = 0;
    for (int i = 0; i < 5; ++i) {
        tailStart = args.find(';', tailStart) + 1;
    }
    if (!IsOneOfTexts(fields[0], {"CONT", "BURST", "TRIP", "DEPTH"}) ||
        !IsOneOfTexts(fields[1], {"0.5", "1", "2", "4", "8", "16"}) || !WholeNumberIn(fields[2], 1, 65535) ||
        !WholeNumberIn(fields[3], 1, 86400) || !IsOneOfTexts(fields[4], {"NONE", "FIXED", "MOVING"})) {
        return std::nullopt;
    }
    auto& s = config_.settings;
    s.samplingMode = fields[0];
    s.sampleRate = fields[1];
    s.burstSamples = fields[2];
    s.burstIntervalSeconds = fields[3];
    s.averageMode = fields[4];
    s.regimeTail = args.substr(tailStart);
    return std::string("OK");
}

double FamilyAInstrument::CurrentPressure(std::int64_t nowMs) const {
    return scene_.PressureAt(IsRunning() ? nowMs - runStartMs_ : 0, nowMs);
}

std::optional<std::string> FamilyAInstrument::SetTare(const std::optional<std::string>& args,
                                                      std::int64_t nowMs) {
    const auto pressure = PressureChannel();
    if (!pressure) {
        return std::nullopt;
    }
    const std::string type = std::to_string(DeviceTypeOf(channels_[*pressure]));
    const bool shortForm = UsesShortTareCommands(config_.softwareCode);
    auto& tare = config_.settings.pressureTare;
    if ((shortForm && !args) || (!shortForm && args && *args == type)) {
        // Measure: what the sensor reads now becomes zero.
        tare = std::round(CurrentPressure(nowMs) * 1000.0) / 1000.0;
        return fmt::format("{:.3f}", tare);
    }
    if ((shortForm && args && *args == "0") || (!shortForm && args && *args == "USER;0")) {
        tare = 0.0;
        return std::string("0.000");
    }
    return std::nullopt;
}

std::optional<std::string> FamilyAInstrument::SetUserUnit(const std::string& args) {
    const auto f = SplitFields(args);
    if (f.size() != 3 || f[2].empty()) {
        return std::nullopt;
    }
    for (auto& ch : channels_) {
        if (std::to_string(DeviceTypeOf(ch)) == f[0] && std::to_string(ch.sub) == f[1]) {
            ch.userUnit = f[2];
            return std::string("OK");
        }
    }
    return std::nullopt;
}

std::optional<std::string> FamilyAInstrument::UserCalibrationOf(const std::vector<std::string>& f) const {
    if (f.size() != 2) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < channels_.size(); ++i) {
        const auto& ch = channels_[i];
        if (std::to_string(DeviceTypeOf(ch)) == f[0] && std::to_string(ch.sub) == f[1]) {
            const std::string id = fmt::format("{}:{}", DeviceTypeOf(ch), ch.sub);
            if (config_.badCalibrationChannel == static_cast<int>(i)) {
                return id + ";BAD CHECKSUM";
            }
            return id + ";" + ch.userCalibration;
        }
    }
    return std::nullopt;
}

std::optional<std::string> FamilyAInstrument::SetUserCalibration(const std::string& args) {
    // The text as read back: "type:sub" and six coefficients.
    const auto f = SplitFields(args);
    if (f.size() != 7) {
        return std::nullopt;
    }
    for (std::size_t i = 1; i < 7; ++i) {
        if (!ParseNumber(f[i])) {
            return std::nullopt;
        }
    }
    for (auto& ch : channels_) {
        if (f[0] == fmt::format("{}:{}", DeviceTypeOf(ch), ch.sub)) {
            ch.userCalibration = args.substr(f[0].size() + 1);
            return std::string("OK");
        }
    }
    return std::nullopt;
}

bool FamilyAInstrument::SetClockFrom(const std::string& args, std::int64_t nowMs) {
    const auto f = SplitFields(args);
    const auto value = f.size() == 6 ? ParseSemicolonDateTime(f) : std::nullopt;
    if (!value) {
        return false;
    }
    Clock().Set(*value, nowMs);
    return true;
}

bool FamilyAInstrument::SetAlarmFrom(const std::string& args) {
    const auto f = SplitFields(args);
    const auto value = f.size() == 7 ? ParseSemicolonDateTime(f) : std::nullopt;
    if (!value || !(f[6] == "0" || f[6] == "1")) {
        return false;
    }
    config_.settings.alarmText = FormatDateTimeFull(*value);
    config_.settings.alarmEnabled = f[6] == "1" ? 1 : 0;
    return true;
}

void FamilyAInstrument::Run(std::int64_t nowMs) {
    const auto& s = config_.settings;
    SamplingPlan plan;
    plan.kind = s.samplingMode == "BURST"                                 ? SamplingPlan::Kind::Burst
                : (s.samplingMode == "TRIP" || s.samplingMode == "DEPTH") ? SamplingPlan::Kind::Profile
                                                                          : SamplingPlan::Kind::Continuous;
    plan.rateHz = ParseNumber(s.sampleRate).value_or(1.0);
    plan.burstSamples = static_cast<int>(ParseInteger(s.burstSamples).value_or(1));
    plan.burstIntervalMs = ParseInteger(s.burstIntervalSeconds).value_or(3600) * 1000;
    plan.averageBursts = s.averageMode == "FIXED";
    plan.profileStart = ParseNumber(s.profileStart).value_or(0.1);
    plan.profileInterval = ParseNumber(s.profileInterval).value_or(0.5);

    // The prompt goes out without a line break; the first data line follows it.
    Send(">", nowMs + ReplyLatencyMs());
    std::int64_t first = nowMs + 1000;
    if (hasLogger_ && s.alarmEnabled == 1) {
        if (const auto alarm = ParseDateTime(s.alarmText)) {
            first = std::max(first, Clock().ModelTimeOf(*alarm) + 10000); // warm-up after the alarm
        }
    }
    runStartMs_ = first;
    runStartClock_ = ClockNow(first);
    samplesThisRun_ = 0;
    run_.emplace(plan, first);
    StartRunning(first);
}

std::vector<double> FamilyAInstrument::ChannelValues(const SensorReadings& r) const {
    std::vector<double> values;
    const double tare = config_.settings.pressureTare;
    for (const auto& ch : channels_) {
        const std::string unit = UnitOf(ch);
        double v = 0.0;
        switch (ch.spec.quantity) {
        case Quantity::Pressure:
            v = r.pressureDbar - tare;
            if (unit == "M") {
                v *= 0.992;
            } else if (unit == "FEET") {
                v *= 0.992 * 3.28084;
            }
            break;
        case Quantity::Temperature:
            v = unit == "F" ? r.temperatureC * 9.0 / 5.0 + 32.0 : r.temperatureC;
            break;
        case Quantity::Conductivity:
            v = r.conductivityMsCm;
            break;
        case Quantity::SoundVelocity:
            v = r.soundVelocityMs;
            break;
        case Quantity::EmX:
            v = r.emXCmS;
            break;
        case Quantity::EmY:
            v = r.emYCmS;
            break;
        case Quantity::Heading:
            v = r.headingDeg;
            break;
        }
        values.push_back(v);
    }
    return values;
}

std::string FamilyAInstrument::FormatDataLine(const DataLine& line) const {
    const std::string sep = config_.settings.separator.empty() ? "\t" : config_.settings.separator;
    const bool withSd = !line.deviations.empty() && config_.settings.sdOutput == "ON";
    std::string text;
    for (std::size_t i = 0; i < channels_.size() && i < line.values.size(); ++i) {
        if (i > 0) {
            text += sep;
        }
        const int decimals = channels_[i].spec.decimals;
        text += fmt::format("{:+.{}f}{}{}", line.values[i], decimals, sep, UnitOf(channels_[i]));
        if (withSd) {
            text += fmt::format("{}{:.{}f}", sep, line.deviations[i], decimals);
        }
    }
    return text;
}

std::optional<std::int64_t> FamilyAInstrument::TakeSample(std::int64_t atMs) {
    const SensorReadings r = scene_.Read(atMs - runStartMs_, atMs, Random());
    const auto values = ChannelValues(r);
    const auto line = run_->Accept(values, r.pressureDbar - config_.settings.pressureTare);
    ++samplesThisRun_;
    if (line && config_.settings.operatingMode != "LOG") {
        Send(FormatDataLine(*line) + "\r\n", atMs);
    }
    return run_->NextSampleMs();
}

void FamilyAInstrument::OnRunStopped(std::int64_t nowMs) {
    (void)nowMs;
    run_.reset();
    if (hasLogger_ && samplesThisRun_ > 0 && config_.settings.operatingMode != "OUTPUT") {
        memory_.Add(MakeLoggedFile(fmt::format("FILE{:04d}", memory_.Files().size() + 1), runStartClock_,
                                   samplesThisRun_));
    }
    samplesThisRun_ = 0;
}

LoggedFile FamilyAInstrument::MakeLoggedFile(const std::string& name, DateTime start, int records) {
    FamilyALogSpec spec;
    spec.fileName = name;
    spec.site = config_.settings.siteInfo;
    spec.softwareCode = config_.softwareCode;
    spec.revision = config_.revision;
    spec.serialNo = config_.serialNo;
    spec.start = start;
    spec.records = records;
    spec.channelCount = static_cast<int>(channels_.size());
    spec.seed = Random().NextBits();
    return {name, config_.settings.siteInfo, start, FamilyALoggedFileBytes(spec)};
}

void FamilyAInstrument::Upload(const std::string& args, std::int64_t nowMs) {
    // position;block flag;block count
    const auto f = SplitFields(args);
    const auto position = f.size() == 3 ? WholeNumberIn(f[0], 1, 65535) : std::nullopt;
    const auto flag = f.size() == 3 ? WholeNumberIn(f[1], 0, 1) : std::nullopt;
    const auto count = f.size() == 3 ? WholeNumberIn(f[2], 1, 8) : std::nullopt;
    const LoggedFile* file = position ? memory_.AtPosition(*position) : nullptr;
    if (!file || !flag || !count) {
        ReplyError(nowMs);
        return;
    }
    BeginUpload(
        {file->name, file->content, static_cast<int>(*position), *flag == 1, static_cast<int>(*count)});
}

void FamilyAInstrument::Erase(std::int64_t nowMs) {
    // Erasing takes a while, longer with more in memory; the instrument is deaf meanwhile.
    const std::int64_t duration = std::clamp<std::int64_t>(memory_.UsedBytes() / 200, 200, 15000);
    memory_.Erase();
    BusyUntil(nowMs + duration);
    Reply("MEMORY ERASED", nowMs, duration);
}

void FamilyAInstrument::ChangeBaud(const std::string& args, std::int64_t nowMs) {
    const auto rate = WholeNumberIn(args, 1, 1000000);
    if (!rate || !IsLineRate(*rate)) {
        ReplyError(nowMs);
        return;
    }
    Reply("OK", nowMs);
    ChangeBaudRateAfterOutput(static_cast<int>(*rate));
}

} // namespace halvane::sim
