/*
 * Plays the instrument's side of the dialogue: a numbered command is parsed, checked against the
 * logger board and passed to a handler that replies itself, or to a read or write whose text is
 * replied here. Starting a run turns the text settings into a sampling plan; samples then come
 * from the scene, are converted to channel units and sent as data lines, and stopping the run may
 * leave a logged file in memory. The flat channel list built at construction fixes the order of
 * values, units and record fields throughout.
 */
#include "sim/family_a_instrument.h"

#include "core/instrument_config.h"
#include "core/number_format.h"
#include "sim/family_a_logged_file.h"
#include "sim/family_a_replies.h"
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

} // namespace

// config_ is declared first in the class, so the later initialisers can read it. Channels are
// flattened before any file is made, because MakeLoggedFile takes its units and values from
// channels_.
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
            // One file per day, the last dated the day before the clock's date. With three files,
            // file 1 starts three days back at 11:00 and file 3 one day back at 13:00.
            const DateTime start =
                std::floor(options.clockAtStart) - (loggerFiles - i + 1) + (10 + i % 8) / 24.0;
            const int records = config_.startingFileRecords > 0 ? config_.startingFileRecords : 120 + 40 * i;
            memory_.Add(MakeLoggedFile(fmt::format("FILE{:04d}", i), start, records));
        }
    }
}

std::optional<int> FamilyAInstrument::PressureChannel() const {
    for (std::size_t i = 0; i < channels_.size(); ++i) {
        if (channels_[i].sensor.quantity == Quantity::Pressure) {
            return static_cast<int>(i);
        }
    }
    return std::nullopt;
}

bool FamilyAInstrument::HasEmChannel() const {
    return std::any_of(channels_.begin(), channels_.end(),
                       [](const Channel& c) { return c.sensor.quantity == Quantity::EmX; });
}

int FamilyAInstrument::DeviceTypeOf(const Channel& channel) const {
    return config_.modules[static_cast<std::size_t>(channel.module)].deviceType;
}

std::string FamilyAInstrument::UnitOf(const Channel& channel) const {
    return channel.userUnit == " " || channel.userUnit.empty() ? channel.sensor.factoryUnit
                                                               : channel.userUnit;
}

void FamilyAInstrument::HandleCommand(const std::string& line, std::int64_t nowMs) {
    const auto command = ParseNumberedCommand(line);
    // Refusing logger commands before the dispatch covers reads, writes and handlers alike, so
    // Upload and Erase are reached from here only with a logger fitted.
    if (!command || (NeedsLogger(command->number) && !hasLogger_)) {
        ReplyError(nowMs);
        return;
    }
    const int n = command->number;
    // Without arguments a number is an action or a read. With arguments it goes to the second
    // switch, so 28 or 48 then reaches Write and not Run or Erase.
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

double FamilyAInstrument::CurrentPressure(std::int64_t nowMs) const {
    // runStartMs_ keeps its value after a run, so IsRunning() decides whether elapsed time counts;
    // an idle instrument is taken at elapsed time 0.
    return scene_.PressureAt(IsRunning() ? nowMs - runStartMs_ : 0, nowMs);
}

// Settings are held as text and parsed as the run starts; a number that does not parse falls back
// to its standard value, so the run starts all the same.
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
            // The alarm is in instrument clock time and is converted to model time before the
            // comparison. max keeps the one-second delay when the alarm is more than nine seconds
            // past.
            first = std::max(first, Clock().ModelTimeOf(*alarm) + 10000); // warm-up after the alarm
        }
    }
    // run_ and the start values must be in place before StartRunning, since TakeSample
    // dereferences run_ and measures elapsed time from runStartMs_. runStartClock_ later dates the
    // logged file.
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
        switch (ch.sensor.quantity) {
        case Quantity::Pressure:
            // The tare is in decibars and comes off before the unit conversion: 110 dbar with a
            // tare of 10 gives 99.2 in M and about 325.46 in FEET. With other units the value
            // stays in decibars.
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

// Each channel gives value, separator and unit, then with deviations a further separator and the
// deviation. At three decimals 12.3456 becomes +12.346; values carry a sign even when positive.
// Deviations are indexed like the values, so when present there must be one for each value.
std::string FamilyAInstrument::FormatDataLine(const DataLine& line) const {
    const std::string sep = config_.settings.separator.empty() ? "\t" : config_.settings.separator;
    const bool withSd = !line.deviations.empty() && config_.settings.sdOutput == "ON";
    std::string text;
    for (std::size_t i = 0; i < channels_.size() && i < line.values.size(); ++i) {
        if (i > 0) {
            text += sep;
        }
        const int decimals = channels_[i].sensor.decimals;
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
    // Accept gets the tared pressure in decibars besides the channel values, which may be in a
    // user unit. It may return no line, and then nothing is sent for this sample.
    const auto line = run_->Accept(values, r.pressureDbar - config_.settings.pressureTare);
    // Counts samples, not lines, and also in LOG mode, where nothing is sent; OnRunStopped makes
    // this the record count of the file.
    ++samplesThisRun_;
    if (line && config_.settings.operatingMode != "LOG") {
        Send(FormatDataLine(*line) + "\r\n", atMs);
    }
    return run_->NextSampleMs();
}

// A run without samples, or one in OUTPUT mode, leaves no file. The records are computed afresh
// from the scene by MakeLoggedFile, not kept from the lines that were sent.
void FamilyAInstrument::OnRunStopped(std::int64_t nowMs) {
    (void)nowMs;
    run_.reset();
    if (hasLogger_ && samplesThisRun_ > 0 && config_.settings.operatingMode != "OUTPUT") {
        // The number is one above the count of files in memory: with four present the new one is
        // FILE0005.
        memory_.Add(MakeLoggedFile(fmt::format("FILE{:04d}", memory_.Files().size() + 1), runStartClock_,
                                   samplesThisRun_));
    }
    samplesThisRun_ = 0;
}

// Builds the whole binary file at once: the current settings give the description, the description
// gives the header, and each record is appended to the same bytes.
LoggedFile FamilyAInstrument::MakeLoggedFile(const std::string& name, DateTime start, int records) {
    std::vector<std::string> units;
    for (const auto& ch : channels_) {
        units.push_back(UnitOf(ch));
    }
    const LoggedFileDescription desc = FamilyALogDescription(config_, channels_, units, name, start);
    LoggedRecordWriter writer(desc);
    std::string bytes = LoggedHeaderBytes(desc);
    const std::int64_t startModelMs = Clock().ModelTimeOf(start);
    const bool withSd = desc.SdOutput();
    const bool trip = desc.sampleMode == static_cast<std::uint16_t>(SampleMode::Trip);
    for (int i = 0; i < records; ++i) {
        const std::int64_t offset = RecordOffsetMs(desc, i);
        const SensorReadings r = scene_.Read(offset, startModelMs + offset, Random());
        const auto values = ChannelValues(r);
        LoggedRecord record;
        if (trip) {
            // DateTime counts days, so milliseconds are divided by 86,400,000: an offset of
            // 43,200,000 adds half a day.
            record.tripTimeStamp = TimeStampOf(start + static_cast<double>(offset) / 86400000.0);
        }
        for (std::size_t c = 0; c < channels_.size(); ++c) {
            const auto& ch = channels_[c];
            const long long calType = CalibrationTypeOf(config_.modules[static_cast<std::size_t>(ch.module)]);
            record.values.push_back(RawForPhysical(values[c], LoggedGain(ch.sensor.quantity), 0, calType));
            if (withSd) {
                record.sds.push_back(static_cast<float>(std::abs(Random().Gaussian(0.01))));
            }
        }
        writer.Append(record, bytes);
    }
    return {name, config_.settings.siteInfo, start, bytes};
}

void FamilyAInstrument::Upload(const std::string& args, std::int64_t nowMs) {
    // position;block flag;block count
    const auto f = SplitFields(args);
    // The field count is tested before each index, so a wrong number of fields leaves all three
    // values empty and ends in the error reply.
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
    if (!rate || !IsStandardLineRate(*rate)) {
        ReplyError(nowMs);
        return;
    }
    // The OK comes before the rate change, so that the PC can still read it at the old rate.
    Reply("OK", nowMs);
    ChangeBaudRateAfterOutput(static_cast<int>(*rate));
}

} // namespace halvane::sim
