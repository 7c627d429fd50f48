// The run control of InstrumentOperations: taking data lines, the end of a run, stopping
// it, and recording.

#include <algorithm>
#include <cmath>

#include "acquisition/realtime_line_check.h"
#include "acquisition/record_format.h"
#include "app/data_taker.h"
#include "core/number_format.h"
#include "core/open_file.h"

namespace halvane::app {
namespace {

// A family-A name is proposed again with the next record counter (".001", ".002" ...)
// until one is free; this many tries at most.
constexpr int kMaxNameProposals = 1000;
// How often the wait for the end of a run looks at its limits.
constexpr int kRunPollMs = 100;
// A continuously sampling instrument is given this many of its sample periods before
// its silence counts, and never less than the exchange's own silence limit.
constexpr int kSilentSamplePeriods = 5;

} // namespace

DataReadiness InstrumentOperations::ReadinessForData(bool recording) const {
    const InstrumentState& state = state_.Instrument;
    if (FieldsNotRead(lastConnect_.read, state.Config.CompactFamily == InstrumentFamily::Vesk)
            .count("Channels") != 0) {
        return DataReadiness::ChannelsNotRead;
    }
    if (recording && state.Store.ChannelCount() == 0) {
        return DataReadiness::NoChannels;
    }
    return DataReadiness::Ready;
}

RunStartOutcome InstrumentOperations::StartRun(DataUse use, RunLimits limits,
                                               std::function<void(const std::string&)> onLine) {
    RunStartOutcome outcome;
    OperationScope operation(gate_, Operation::Run);
    if (!operation.Granted()) {
        return outcome;
    }
    limits_ = limits;
    counted_ = 0;
    taker_ = std::make_unique<DataTaker>(*this, use, std::move(onLine));
    engine_.SetDataLineHandler(taker_.get());
    outcome.detail = session_.Run();
    if (outcome.detail.interrupt != InterruptOutcome::Acknowledged) {
        outcome.notices.push_back({NoticeKind::RunWithoutAcknowledged, {}, {}, {}});
    }
    if (!outcome.detail.commandSent) {
        engine_.SetDataLineHandler(nullptr);
        outcome.status = PortLost() ? OperationStatus::LinkLost : OperationStatus::PortFailed;
        return outcome;
    }
    running_ = true;
    runStartMs_ = pump_.TickMs();
    lastUsableMs_ = runStartMs_;
    if (runEndObserver_) {
        runWatch_->Start();
    }
    operation.Keep(); // until StopRun()
    outcome.status = OperationStatus::Done;
    return outcome;
}

std::optional<std::int64_t> InstrumentOperations::RunSilenceLimitMs() const {
    const TInstrumentConfig& config = state_.Instrument.Config;
    if (config.SamplingMode != "CONT") {
        return std::nullopt; // bursts and profiles come when the instrument decides
    }
    std::int64_t limit = engine_.Bounds().linkLostSilenceMs;
    if (const auto rate = ParseNumber(config.SampleRate); rate && *rate > 0.0) {
        const double periodMs = 1000.0 / *rate;
        limit = std::max<std::int64_t>(limit, std::llround(periodMs * kSilentSamplePeriods));
    }
    return limit;
}

std::optional<RunEnd> InstrumentOperations::RunEndDue(std::int64_t& msToNext) {
    if (!running_ || !taker_) {
        return RunEnd::NotRunning;
    }
    if (const auto ended = taker_->Ended()) {
        return *ended;
    }
    // The port's own report normally comes first; a line closed under us counts alike.
    if (PortLost() || !engine_.Context().port.IsOpen()) {
        return RunEnd::PortLost;
    }
    if (stop_.Requested()) {
        return RunEnd::Aborted;
    }
    const std::int64_t now = pump_.TickMs();
    msToNext = kRunPollMs;
    if (limits_.seconds) {
        const std::int64_t limit = std::llround(std::max(0.0, *limits_.seconds) * 1000.0);
        const std::int64_t left = runStartMs_ + limit - now;
        if (left <= 0) {
            return RunEnd::TimeUp;
        }
        msToNext = std::min(msToNext, left);
    }
    if (const std::optional<std::int64_t> silenceLimit = RunSilenceLimitMs()) {
        const std::int64_t heard = std::max<std::int64_t>(state_.Instrument.Link.LastByteTickMs, runStartMs_);
        if (now - heard >= *silenceLimit) {
            return RunEnd::Silent;
        }
        // Lines that keep coming but never pass the checks would otherwise hold a run
        // with a line or sample limit open for ever.
        if (now - lastUsableMs_ >= *silenceLimit) {
            return RunEnd::NoUsableData;
        }
    }
    return std::nullopt;
}

RunEnd InstrumentOperations::AwaitRunEnd() {
    for (;;) {
        std::int64_t wait = kRunPollMs;
        if (const auto end = RunEndDue(wait)) {
            return *end;
        }
        pump_.WaitWithMessages(static_cast<int>(wait));
    }
}

void InstrumentOperations::OnRunWatchTick() {
    std::int64_t wait = kRunPollMs;
    const std::optional<RunEnd> end = RunEndDue(wait);
    if (!end) {
        return;
    }
    runWatch_->Stop();
    if (runEndObserver_ && *end != RunEnd::NotRunning) {
        runEndObserver_(*end);
    }
}

StopOutcome InstrumentOperations::StopRun() {
    StopOutcome outcome;
    engine_.SetDataLineHandler(nullptr);
    runWatch_->Stop();
    if (!running_) {
        return outcome;
    }
    running_ = false;
    // An abort that ended the run must not cut short the interrupt that stops the data.
    stop_.Clear();
    // Data lines still on their way are no packets now: each one would otherwise finish
    // the interrupt's attempts as a data line does, and the stop would fail.
    engine_.UseCommandFraming();
    if (PortLost()) {
        outcome.interrupt = InterruptOutcome::PortFailed;
    } else {
        outcome.interrupt = session_.Interrupt(AfterInterrupt::Nothing);
    }
    // An acknowledged interrupt leaves the link idle at the instrument's prompt.
    outcome.status = PortLost() ? OperationStatus::LinkLost : StatusOfInterrupt(outcome.interrupt);
    gate_.End();
    return outcome;
}

long long InstrumentOperations::InvalidLines() {
    if (!taker_) {
        return 0;
    }
    return taker_->Invalid() + chain_.Parser().InvalidLines();
}

// --- recording -----------------------------------------------------------------------------

std::optional<std::filesystem::path> InstrumentOperations::ProposeRecordPath(bool overwrite,
                                                                             std::string& error) {
    error.clear();
    if (error = folders_.CreateMissing(); !error.empty()) {
        return std::nullopt;
    }
    const std::filesystem::path folder = folders_.Data();
    const bool compact = state_.Instrument.Config.CompactFamily == InstrumentFamily::Vesk;
    std::filesystem::path path;
    for (int proposal = 0; proposal < kMaxNameProposals; ++proposal) {
        const ProposedName name = chain_.Recording().ProposeFileName();
        if (name.Name.empty()) {
            return std::nullopt; // the Ui showed why
        }
        path = folder / PathFromText(WithDefaultExtension(name.Name));
        std::error_code ec;
        if (overwrite || compact || !std::filesystem::exists(path, ec)) {
            break;
        }
    }
    return path;
}

RecordingStart InstrumentOperations::StartRecording(const std::filesystem::path& path) {
    return chain_.Recording().StartRecording(path, state_.Instrument.Store);
}

void InstrumentOperations::StopRecording() {
    chain_.Recording().StopRecording();
}

} // namespace halvane::app
