/*
 * Takes command lines in HandleCommand and sorts them into "$" commands, run commands and numbered
 * "#" commands. PlanFor turns a run command into a sampling plan, Run starts it, and TakeSample
 * then reads the scene, passes the values through the run and sends the lines that come out. When
 * the run stops, OnRunStopped adds a text file with as many records as samples were taken.
 * Settings, channel list and sample rate are shared by these steps, so a changed setting also
 * shapes later data lines and files.
 */
#include "sim/family_b_instrument.h"

#include "core/number_format.h"
#include "sim/text_fields.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace halvane::sim {

namespace {

// A burst samples for `seconds` and a new one begins every `intervalMinutes`: B3 samples for 40
// seconds every 10 minutes.
struct BurstPreset {
    int seconds;
    int intervalMinutes;
};

// The burst choices of the Vesk series: B1 to B5.
std::optional<BurstPreset> BurstPresetOf(char digit) {
    switch (digit) {
    case '1':
        return BurstPreset{30, 1};
    case '2':
        return BurstPreset{40, 5};
    case '3':
        return BurstPreset{40, 10};
    case '4':
        return BurstPreset{40, 15};
    case '5':
        return BurstPreset{60, 30};
    default:
        return std::nullopt;
    }
}

// Commands the tide gauge's firmware does not have.
bool MissingOnTideGauge(int command) {
    switch (command) {
    case 5:
    case 11:
    case 12:
    case 20:
    case 21:
    case 26:
    case 27:
    case 84:
    case 91:
    case 92:
    case 94:
        return true;
    default:
        return false;
    }
}

} // namespace

// config_ is declared before memory_ and scene_, so it is already filled when they read it. The
// parameter has been moved from by then and must not be used in the body.
FamilyBInstrument::FamilyBInstrument(FamilyBConfig config, const InstrumentOptions& options, int loggerFiles)
    : SimulatedInstrument(options), config_(std::move(config)), memory_(config_.memoryTotalBytes),
      scene_(config_.deployment) {
    const bool pressure = config_.pressureFitted != "0";
    // The order of the pushes is the column order of data lines and logger files. The CTD and the
    // tide gauge ignore temperatureFitted, and the tide gauge has its pressure channel whatever
    // pressureFitted says.
    switch (config_.kind) {
    case VeskKind::SoundVelocity:
        if (pressure) {
            channels_.push_back(Quantity::Pressure);
        }
        if (config_.temperatureFitted == "ON") {
            channels_.push_back(Quantity::Temperature);
        }
        channels_.push_back(Quantity::SoundVelocity);
        break;
    case VeskKind::Ctd:
        if (pressure) {
            channels_.push_back(Quantity::Pressure);
        }
        channels_.push_back(Quantity::Temperature);
        channels_.push_back(Quantity::Conductivity);
        break;
    case VeskKind::TideGauge:
        channels_.push_back(Quantity::Pressure);
        break;
    }
    // "M4" gives 4 Hz. A burst or profile mode names no rate and leaves the default of 1 Hz.
    if (const auto m = config_.settings.operatingMode; m.size() > 1 && m[0] == 'M') {
        sampleRateHz_ = ParseNumber(m.substr(1)).value_or(1.0);
    }
    // Runs after the channels and the rate are set, because MakeLoggedFile uses both.
    for (int i = 1; i <= loggerFiles; ++i) {
        // Files lie one day apart and end the day before the clock's date. With two files and a
        // clock at 2 June 09:00, file 1 starts on 31 May at 10:00 with 90 records and file 2 on 1
        // June at 11:00 with 120.
        const DateTime start = std::floor(options.clockAtStart) - (loggerFiles - i + 1) + (9 + i % 8) / 24.0;
        memory_.Add(MakeLoggedFile(fmt::format("LOG{:05d}.TXT", i), start, 60 + 30 * i));
    }
}

void FamilyBInstrument::HandleCommand(const std::string& line, std::int64_t nowMs) {
    if (line[0] == '$') {
        const auto answer = Dollar(line, nowMs);
        // No answer means an error unless an upload is under way. An empty answer means the
        // command was accepted without a reply.
        if (!answer && !IsUploading()) {
            ReplyError(nowMs);
        } else if (answer && !answer->empty()) {
            Reply(*answer, nowMs);
        }
        return;
    }
    if (line[0] == 'M' || line[0] == 'B' || line[0] == 'P') {
        // Run dereferences its plan without a test, so a bad mode has to be turned away here.
        if (!PlanFor(line)) {
            ReplyError(nowMs);
            return;
        }
        Run(line, nowMs);
        return;
    }
    const auto command = ParseNumberedCommand(line);
    // The tide gauge refuses these numbers both with and without arguments, as the check comes
    // before reading and writing part ways.
    if (!command || (IsTide() && MissingOnTideGauge(command->number))) {
        ReplyError(nowMs);
        return;
    }
    // Handled apart because ChangeBaud sends its own reply. Without arguments the command goes on
    // to Read.
    if (command->number == 59 && command->args) {
        ChangeBaud(*command->args, nowMs);
        return;
    }
    // Stays empty when a command fails, which ends in the error reply. Command 9 with an argument
    // other than "0" takes that way.
    std::optional<std::string> answer;
    if (command->number == 9) {
        // "#009" measures the tare, "#009;0" clears it.
        if (!command->args) {
            const double p = scene_.PressureAt(0, nowMs);
            // Rounded to three decimals so that the stored tare equals the one reported: 10.1234
            // is kept and answered as 10.123.
            config_.settings.pressureTare = std::round(p * 1000.0) / 1000.0;
            answer = fmt::format("{:.3f}", config_.settings.pressureTare);
        } else if (*command->args == "0") {
            config_.settings.pressureTare = 0.0;
            answer = "0.000";
        }
    } else {
        answer = command->args ? Write(command->number, *command->args, nowMs) : Read(command->number, nowMs);
    }
    answer ? Reply(*answer, nowMs) : ReplyError(nowMs);
}

std::string FamilyBInstrument::PressureUnitText() const {
    switch (config_.settings.pressureUnit) {
    case 1:
        return "Metres";
    case 2:
        return "Feet";
    default:
        return "dBar";
    }
}

// "M4" becomes "CONT:M4", "B2" stays as it is, and "P0.5" becomes "Profile" without its interval.
// An empty mode counts as M1.
std::string FamilyBInstrument::FirstFormMode() const {
    const std::string& m = config_.settings.operatingMode;
    if (m.empty()) {
        return "CONT:M1";
    }
    switch (m[0]) {
    case 'P':
        return "Profile";
    case 'B':
        return m;
    default:
        return "CONT:" + m;
    }
}

// Decides whether a mode text is valid and changes nothing, so it can be called just to test one.
// nullopt means the mode is refused.
std::optional<SamplingPlan> FamilyBInstrument::PlanFor(const std::string& mode) const {
    if (mode.size() < 2) {
        return std::nullopt;
    }
    const std::string value = mode.substr(1);
    SamplingPlan plan;
    switch (mode[0]) {
    case 'M': {
        if (!IsOneOfTexts(value, {"1", "2", "4", "8"}) || (IsTide() && !IsOneOfTexts(value, {"1", "2"}))) {
            return std::nullopt;
        }
        plan.kind = SamplingPlan::Kind::Continuous;
        plan.rateHz = *ParseNumber(value);
        return plan;
    }
    case 'B': {
        // The length check refuses "B12" instead of reading it as B1.
        const auto preset = value.size() == 1 ? BurstPresetOf(value[0]) : std::nullopt;
        if (!preset) {
            return std::nullopt;
        }
        plan.kind = SamplingPlan::Kind::Burst;
        plan.rateHz = sampleRateHz_;
        // A burst runs at the rate the last "M" mode set: B1 at 2 Hz takes 30 * 2 = 60 samples and
        // repeats every 60000 ms.
        plan.burstSamples = static_cast<int>(std::lround(preset->seconds * sampleRateHz_));
        plan.burstIntervalMs = preset->intervalMinutes * 60000LL;
        plan.averageBursts = config_.settings.averageBursts;
        return plan;
    }
    case 'P': {
        const auto interval = ParseNumber(value);
        if (!interval || *interval <= 0.0 || IsTide()) {
            return std::nullopt;
        }
        plan.kind = SamplingPlan::Kind::Profile;
        // Profiles have a fixed rate that is not stored in sampleRateHz_, so a later burst still
        // uses the last "M" rate.
        plan.rateHz = 8.0;
        plan.profileStart = 0.0;
        plan.profileInterval = *interval;
        return plan;
    }
    default:
        return std::nullopt;
    }
}

// Nothing is stored until the plan is accepted, so a refused mode leaves the settings as they
// were. "P0.5" also stores "0.5" as the profile interval.
bool FamilyBInstrument::SetOperatingMode(const std::string& mode) {
    const auto plan = PlanFor(mode);
    if (!plan) {
        return false;
    }
    config_.settings.operatingMode = mode;
    if (mode[0] == 'M') {
        sampleRateHz_ = plan->rateHz;
    } else if (mode[0] == 'P') {
        config_.settings.profileInterval = mode.substr(1);
    }
    return true;
}

// Needs a mode that PlanFor accepts.
void FamilyBInstrument::Run(const std::string& mode, std::int64_t nowMs) {
    SetOperatingMode(mode);
    const auto plan = PlanFor(mode);
    // A banner and the start time come first; the PC takes neither for data.
    const std::int64_t at = nowMs + ReplyLatencyMs();
    Send(fmt::format("\r\n{} {}{}{} S/N {}\r\n{}\r\n", config_.instrumentName, config_.softwareCode,
                     config_.revision, config_.subRevision, config_.serialNo,
                     FormatDateTimeFull(ClockNow(at))),
         at);
    // The first sample falls one second after the command. Scene time, sampling and the start
    // stamp of the logger file all count from this moment.
    const std::int64_t first = nowMs + 1000;
    runStartMs_ = first;
    runStartClock_ = ClockNow(first);
    samplesThisRun_ = 0;
    // TakeSample uses run_ without a test, so it has to exist before running starts.
    run_.emplace(*plan, first);
    StartRunning(first);
}

std::vector<double> FamilyBInstrument::Values(const SensorReadings& r) const {
    std::vector<double> values;
    for (Quantity q : channels_) {
        switch (q) {
        case Quantity::Pressure: {
            // The tare is in dBar and comes off before the unit is applied: 10.5 dBar with a tare
            // of 0.5 gives 9.92 metres or about 32.546 feet.
            double p = r.pressureDbar - config_.settings.pressureTare;
            if (config_.settings.pressureUnit == 1) {
                p *= 0.992;
            } else if (config_.settings.pressureUnit == 2) {
                p *= 0.992 * 3.28084;
            }
            values.push_back(p);
            break;
        }
        case Quantity::Temperature:
            values.push_back(r.temperatureC);
            break;
        case Quantity::Conductivity:
            values.push_back(r.conductivityMsCm);
            break;
        default:
            values.push_back(r.soundVelocityMs);
            break;
        }
    }
    return values;
}

std::string FamilyBInstrument::FormatValues(const DataLine& line, double extra) const {
    // An empty separator would run the numbers together, so a tab stands in.
    const std::string sep = config_.settings.separator.empty() ? "\t" : config_.settings.separator;
    std::string text;
    for (std::size_t i = 0; i < line.values.size(); ++i) {
        if (i > 0) {
            text += sep;
        }
        text += fmt::format("{:.3f}", line.values[i]);
        if (IsTide()) {
            // The tide gauge follows each value with its water temperature.
            text += fmt::format("{}{:.2f}", sep, extra);
        }
        // Deviations pair with the values by index. On the tide gauge the order is value,
        // temperature, deviation.
        if (!line.deviations.empty()) {
            text += fmt::format("{}{:.3f}", sep, line.deviations[i]);
        }
    }
    return text;
}

std::optional<std::int64_t> FamilyBInstrument::TakeSample(std::int64_t atMs) {
    // Asked before Accept moves the run on. The same question after Accept is about the next
    // sample, which is how the end of a burst is noticed below.
    const bool burstStart = run_->AtBurstStart();
    const SensorReadings r = scene_.Read(atMs - runStartMs_, atMs, Random());
    if (burstStart) {
        Send(FormatDateTimeFull(ClockNow(atMs)) + "\r\n", atMs);
    }
    lastTemperature_ = r.temperatureC;
    // The second argument is the tared pressure in dBar, whichever unit is chosen and even when no
    // pressure channel is fitted.
    const auto line = run_->Accept(Values(r), r.pressureDbar - config_.settings.pressureTare);
    // Counts samples that give no line too, so the logger file can hold more records than lines
    // were sent.
    ++samplesThisRun_;
    if (line) {
        Send(FormatValues(*line, r.temperatureC) + "\r\n", atMs);
    }
    if (run_->AtBurstStart() && IsTide()) {
        Send("\x03\r\n", atMs); // end of burst
    }
    return run_->NextSampleMs();
}

void FamilyBInstrument::OnRunStopped(std::int64_t nowMs) {
    (void)nowMs;
    run_.reset();
    // A run stopped before its first sample leaves no file. With two files in memory the next is
    // LOG00003.TXT.
    if (samplesThisRun_ > 0) {
        memory_.Add(MakeLoggedFile(fmt::format("LOG{:05d}.TXT", memory_.Files().size() + 1), runStartClock_,
                                   samplesThisRun_));
    }
    samplesThisRun_ = 0;
}

// Takes fresh readings from the scene under the current settings, so the records are not copies of
// the lines sent during the run.
LoggedFile FamilyBInstrument::MakeLoggedFile(const std::string& name, DateTime start, int records) {
    // The Vesk logger writes the compact-series data file: nine header lines, then one
    // clock-stamped line per sample, so an uploaded file opens as it is.
    const FamilyBSettings& s = config_.settings;
    std::string calibrated = config_.calibrationDate;
    // "14;03;2024" becomes "14/03/2024" in the file; the configuration keeps its semicolons.
    std::replace(calibrated.begin(), calibrated.end(), ';', '/');
    std::string text =
        fmt::format("Now: {}\r\nBattery Level: {}V\r\n{}: S/N {}\r\nSite info: {}\r\n"
                    "Calibrated: {}\r\nLatitude: {}\r\nMode: {}\r\nTare: {:.3f}\r\n"
                    "Pressure units: {}\r\n",
                    FormatDateTimeFull(start), config_.batteryVolts, config_.instrumentName, config_.serialNo,
                    s.siteInfo, calibrated, s.latitude, s.operatingMode.empty() ? "M1" : s.operatingMode,
                    s.pressureTare, PressureUnitText());
    const bool continuous = s.operatingMode.empty() || s.operatingMode[0] == 'M';
    // At 4 Hz the records are 250 ms apart. Burst and profile files use one record per second,
    // whatever the sample rate.
    const std::int64_t periodMs = continuous ? std::llround(1000.0 / sampleRateHz_) : 1000;
    const std::int64_t startMs = DateTimeToMilliseconds(start);
    for (int i = 0; i < records; ++i) {
        const std::int64_t t = startMs + i * periodMs;
        const SensorReadings r = scene_.Read(i * periodMs, t, Random());
        DataLine line{Values(r), {}};
        text += FormatDateTimeFull(MillisecondsToDateTime(t)) + "\t" + FormatValues(line, r.temperatureC) +
                "\r\n";
    }
    return {name, "", start, text};
}

void FamilyBInstrument::ChangeBaud(const std::string& args, std::int64_t nowMs) {
    const auto f = SplitFields(args);
    const auto rate = WholeNumberIn(f[0], 1, 1000000);
    if (!rate || !IsStandardLineRate(*rate) || f.size() > 2 ||
        (f.size() == 2 && f[1] != "0" && f[1] != "1")) {
        ReplyError(nowMs);
        return;
    }
    // Queued before the rate change is requested, so that the PC can still read it at the old
    // rate.
    Reply("OK", nowMs);
    ChangeBaudRateAfterOutput(static_cast<int>(*rate));
}

} // namespace halvane::sim
