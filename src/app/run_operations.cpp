// The run control of an instrument session: taking data lines, the end of a run,
// stopping it, and recording.

#include "app/run_operations.h"

#include <algorithm>
#include <cmath>

#include "acquisition/realtime_line_check.h"
#include "acquisition/record_format.h"
#include "app/data_taker.h"
#include "app/instrument_operations.h"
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
// How often the run's watch looks at a run while the program's own event loop runs.
constexpr int kRunWatchMs = 1000;

} // namespace

RunOperations::RunOperations(InstrumentOperations& link, ProtocolEngine& engine, InstrumentSession& session,
                             Pump& pump, TimerFactory& timers)
    : link_(link), engine_(engine), session_(session), state_(link.State()), chain_(link.Chain()),
      pump_(pump), runWatch_(timers.CreateTimer()) {
    runWatch_->SetInterval(kRunWatchMs);
    runWatch_->SetHandler([this] { OnRunWatchTick(); });
}

RunOperations::~RunOperations() = default;

void RunOperations::Halt() {
    engine_.SetDataLineHandler(nullptr);
    runWatch_->Stop();
    if (running_) {
        running_ = false;
        link_.Gate().End();
    }
}

DataReadiness RunOperations::ReadinessForData(bool recording) const {
    const InstrumentState& state = state_.Instrument;
    if (FieldsNotRead(link_.LastConnect().read, state.Config.CompactFamily == InstrumentFamily::Vesk)
            .count("Channels") != 0) {
        return DataReadiness::ChannelsNotRead;
    }
    if (recording && state.Store.ChannelCount() == 0) {
        return DataReadiness::NoChannels;
    }
    return DataReadiness::Ready;
}

RunStartOutcome RunOperations::StartRun(DataUse use, RunLimits limits,
                                        std::function<void(const std::string&)> onLine) {
    RunStartOutcome outcome;
    OperationScope operation(link_.Gate(), Operation::Run);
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
        outcome.status = link_.PortLost() ? OperationStatus::LinkLost : OperationStatus::PortFailed;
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

std::optional<std::int64_t> RunOperations::RunSilenceLimitMs() const {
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

std::optional<RunEnd> RunOperations::RunEndDue(std::int64_t& msToNext) {
    if (!running_ || !taker_) {
        return RunEnd::NotRunning;
    }
    if (const auto ended = taker_->Ended()) {
        return *ended;
    }
    // The port's own report normally comes first; a line closed under us counts alike.
    if (link_.PortLost() || !engine_.Context().port.IsOpen()) {
        return RunEnd::PortLost;
    }
    if (link_.AbortRequested()) {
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

RunEnd RunOperations::AwaitRunEnd() {
    for (;;) {
        std::int64_t wait = kRunPollMs;
        if (const auto end = RunEndDue(wait)) {
            return *end;
        }
        pump_.WaitWithMessages(static_cast<int>(wait));
    }
}

void RunOperations::OnRunWatchTick() {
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

StopOutcome RunOperations::StopRun() {
    StopOutcome outcome;
    engine_.SetDataLineHandler(nullptr);
    runWatch_->Stop();
    if (!running_) {
        return outcome;
    }
    running_ = false;
    // An abort that ended the run must not cut short the interrupt that stops the data.
    link_.ClearAbort();
    // Data lines still on their way are no packets now: each one would otherwise finish
    // the interrupt's attempts as a data line does, and the stop would fail.
    engine_.UseCommandFraming();
    if (link_.PortLost()) {
        outcome.interrupt = InterruptOutcome::PortFailed;
    } else {
        outcome.interrupt = session_.Interrupt(AfterInterrupt::Nothing);
    }
    // An acknowledged interrupt leaves the link idle at the instrument's prompt.
    outcome.status = link_.PortLost() ? OperationStatus::LinkLost : StatusOfInterrupt(outcome.interrupt);
    link_.Gate().End();
    return outcome;
}

long long RunOperations::InvalidLines() {
    if (!taker_) {
        return 0;
    }
    return taker_->Invalid() + chain_.Parser().InvalidLines();
}

// --- recording -----------------------------------------------------------------------------

std::optional<std::filesystem::path> RunOperations::ProposeRecordPath(bool overwrite, std::string& error) {
    error.clear();
    if (error = link_.Folders().CreateMissing(); !error.empty()) {
        return std::nullopt;
    }
    const std::filesystem::path folder = link_.Folders().Data();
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

RecordingStart RunOperations::StartRecording(const std::filesystem::path& path) {
    return chain_.Recording().StartRecording(path, state_.Instrument.Store);
}

void RunOperations::StopRecording() {
    chain_.Recording().StopRecording();
}

} // namespace halvane::app
