#include "app/instrument_operations.h"

#include <algorithm>
#include <cmath>

#include "acquisition/realtime_line_check.h"
#include "acquisition/record_format.h"
#include "core/number_format.h"
#include "core/open_file.h"
#include "protocol/link_choices.h"

namespace halvane::app {
namespace {

// A family-A name is proposed again with the next record counter (".001", ".002" ...)
// until one is free; this many tries at most.
constexpr int kMaxNameProposals = 1000;
// How often the wait for the end of a run looks at its limits, and how often the run's
// watch does while the program's own event loop runs.
constexpr int kRunPollMs = 100;
constexpr int kRunWatchMs = 1000;
// A continuously sampling instrument is given this many of its sample periods before
// its silence counts, and never less than the exchange's own silence limit.
constexpr int kSilentSamplePeriods = 5;

OperationStatus StatusOfInterrupt(InterruptOutcome outcome) {
    switch (outcome) {
    case InterruptOutcome::Acknowledged:
        return OperationStatus::Done;
    case InterruptOutcome::PortFailed:
        return OperationStatus::PortFailed;
    case InterruptOutcome::Initialising:
        return OperationStatus::Initialising;
    case InterruptOutcome::NoAnswer:
        break;
    }
    return OperationStatus::NoAnswer;
}

} // namespace

// Takes the data lines of a run: checked and handed on, or parsed into samples (and
// recorded when a recording was running as the run started), counting up to the limit.
class InstrumentOperations::DataTaker final : public DataLineHandler {
public:
    DataTaker(InstrumentOperations& owner, DataUse use, std::function<void(const std::string&)> onLine)
        : owner_(owner), use_(use), onLine_(std::move(onLine)),
          recordingRun_(use == DataUse::Samples && owner.chain_.Recording().IsActive()) {}

    void OnDataLine(const std::string& line) override {
        if (ended_) {
            return;
        }
        if (use_ == DataUse::Lines) {
            TakeLine(line);
        } else {
            TakeSample(line);
        }
    }

    std::optional<RunEnd> Ended() const { return ended_; }
    long long Invalid() const { return invalid_; }

private:
    bool LimitReached() const { return owner_.limits_.count && owner_.counted_ >= *owner_.limits_.count; }

    void TakeLine(const std::string& line) {
        const InstrumentState& state = owner_.state_.Instrument;
        switch (CheckDataLine(line, state.Store, state.Config).verdict) {
        case LineVerdict::Data:
            break;
        case LineVerdict::NotData:
            return; // a compact instrument's blank, banner or clock line: no sample
        case LineVerdict::Invalid:
            ++invalid_;
            return;
        }
        if (onLine_) {
            onLine_(line);
        }
        ++owner_.counted_;
        owner_.lastUsableMs_ = owner_.pump_.TickMs();
        if (LimitReached()) {
            ended_ = RunEnd::LimitReached;
        }
    }

    void TakeSample(const std::string& line) {
        Recorder& recorder = owner_.chain_.Recording();
        if (recordingRun_ && !recorder.IsActive()) {
            return;
        }
        if (owner_.chain_.OnDataLine(line, owner_.state_.Instrument.Link.LastReplyArrival) ==
            DataLineOutcome::Sample) {
            if (recordingRun_ && !recorder.IsActive()) {
                // Its line never reached the file whole: no sample of the recording.
                ended_ = RunEnd::RecordingFailed; // the Ui showed why
                return;
            }
            ++owner_.counted_;
            owner_.lastUsableMs_ = owner_.pump_.TickMs();
            if (LimitReached()) {
                // The file holds exactly the samples asked for.
                if (recordingRun_) {
                    recorder.StopRecording();
                }
                ended_ = RunEnd::LimitReached;
                return;
            }
        }
        if (recordingRun_ && !recorder.IsActive()) {
            ended_ = RunEnd::RecordingFailed; // the Ui showed why
        }
    }

    InstrumentOperations& owner_;
    DataUse use_;
    std::function<void(const std::string&)> onLine_;
    bool recordingRun_;
    std::optional<RunEnd> ended_;
    long long invalid_ = 0;
};

InstrumentOperations::InstrumentOperations(ProgramState& state, const InstrumentSeams& seams,
                                           ProgramFolders folders, const ProtocolBounds& bounds)
    : state_(state), pump_(seams.pump), clock_(seams.clock), ui_(seams.ui), folders_(std::move(folders)),
      engine_(state.Instrument, seams.pump, seams.timers, seams.link, seams.ui, seams.clock, stop_, bounds),
      session_(engine_),
      chain_(state.Instrument.Store, state.Instrument.Config, state.Acquisition, seams.clock, seams.ui),
      deadline_(seams.timers.CreateTimer()), runWatch_(seams.timers.CreateTimer()) {
    chain_.Recording().SetRescueFolder(folders_.Data());
    runWatch_->SetInterval(kRunWatchMs);
    runWatch_->SetHandler([this] { OnRunWatchTick(); });
    deadline_->SetHandler([this] {
        deadline_->Stop();
        deadlinePassed_ = true;
        RequestAbort();
    });
    engine_.SetLinkLostHandler([this](const std::string& reason) {
        portLostReason_ = reason;
        if (linkLostObserver_) {
            linkLostObserver_(reason);
        }
    });
}

InstrumentOperations::~InstrumentOperations() {
    engine_.SetDataLineHandler(nullptr);
}

// --- link settings -------------------------------------------------------------------------

std::optional<Notice> InstrumentOperations::LoadLinkSettings() {
    TInstrumentConfig& config = state_.Instrument.Config;
    const SettingsReadResult read =
        ReadSettingsFile(folders_.SettingsFile(), config.CompactFamily == InstrumentFamily::Vesk);
    settings_ = read.Settings;
    config.SerialNo = settings_.SerialNo;
    config.ComPort = settings_.ComPort;
    config.BaudRate = settings_.BaudRate;
    engine_.SetVerifyReadings(settings_.VerifyReadings);
    if (read.Error.empty()) {
        return std::nullopt;
    }
    return Notice{NoticeKind::SettingsUnreadable, read.Error, {}, {}};
}

bool InstrumentOperations::UseLink(const std::string& portName, std::optional<int> comPort,
                                   const std::string& linkType, bool typeChanged,
                                   const std::string& baudItem) {
    TInstrumentConfig& config = state_.Instrument.Config;
    portName_ = portName;
    comPort_ = comPort;
    // Choosing the item the page already shows is no click: the link modes stay unread.
    if (typeChanged) {
        session_.ChooseLinkType(linkType);
    } else {
        config.CommsMode = linkType;
    }
    if (!session_.ChooseBaud(baudItem)) {
        return false;
    }
    searchingBaud_ = baudItem == kDontKnowBaud;
    if (comPort) {
        config.ComPort = *comPort;
    }
    return true;
}

std::string InstrumentOperations::SaveLinkSettings() {
    const TInstrumentConfig& config = state_.Instrument.Config;
    // Start from the file as it is now: the windows store their user displays in it too.
    if (std::error_code ec; std::filesystem::exists(folders_.SettingsFile(), ec)) {
        const SettingsReadResult read =
            ReadSettingsFile(folders_.SettingsFile(), config.CompactFamily == InstrumentFamily::Vesk);
        if (!read.Writable) {
            return read.Error + "; the link settings were not saved, so the file is left as it is";
        }
        settings_ = read.Settings;
    }
    settings_.SerialNo = config.SerialNo;
    settings_.BaudRate = config.BaudRate;
    settings_.CommsMode = config.CommsMode;
    settings_.VerifyReadings = engine_.VerifyReadings();
    if (comPort_) {
        settings_.ComPort = *comPort_;
        settings_.PortName.clear();
    } else {
        settings_.PortName = portName_;
    }
    std::string error = folders_.CreateMissing();
    if (error.empty()) {
        error = WriteSettingsFile(folders_.SettingsFile(), settings_);
    }
    return error;
}

// --- operations ----------------------------------------------------------------------------

OperationStatus InstrumentOperations::StoppedStatus() const {
    if (PortLost()) {
        return OperationStatus::LinkLost;
    }
    return deadlinePassed_ ? OperationStatus::TimedOut : OperationStatus::Aborted;
}

OperationStatus InstrumentOperations::WriteReadStatus(const SequenceResult& write,
                                                      const SequenceResult& read) const {
    const bool lost = write.linkLost || read.linkLost;
    const bool stopped = write.cancelled || read.cancelled;
    if (lost && !stop_.Requested()) {
        return OperationStatus::LinkLost;
    }
    return lost || stopped ? StoppedStatus() : OperationStatus::Done;
}

bool InstrumentOperations::PortLost() const {
    return engine_.PortLost();
}

ConnectOutcome InstrumentOperations::Connect(ConnectScope scope) {
    ConnectOutcome outcome;
    OperationScope operation(gate_, Operation::Connect);
    if (!operation.Granted()) {
        return outcome;
    }
    const bool reads = scope != ConnectScope::Identify;
    if (reads) {
        state_.ConnectedInstrument.reset(); // until this read has found the channels
    }
    switch (scope) {
    case ConnectScope::Identify:
        lastConnect_ = session_.Identify();
        break;
    case ConnectScope::FullRead:
        lastConnect_ = session_.Communicate();
        break;
    case ConnectScope::UploadRead:
        lastConnect_ = session_.ReadForUpload();
        break;
    }
    outcome.detail = lastConnect_;
    const ConnectResult& result = lastConnect_;
    if (reads) {
        state_.FieldsNotRead =
            FieldsNotRead(result.read, state_.Instrument.Config.CompactFamily == InstrumentFamily::Vesk);
    }
    if (stop_.Requested() || PortLost()) {
        outcome.status = StoppedStatus();
        return outcome;
    }
    if (!result.Interrupted()) {
        outcome.status = StatusOfInterrupt(result.interrupt);
        return outcome;
    }
    if (result.Cancelled()) {
        outcome.status = StoppedStatus();
        return outcome;
    }
    if (result.identificationFailed) {
        outcome.status = OperationStatus::NotIdentified;
        return outcome;
    }
    if (result.LinkLost()) {
        outcome.status = OperationStatus::LinkLost;
        return outcome;
    }
    outcome.status = OperationStatus::Done;
    if (result.strayTransferCancelled) {
        outcome.notices.push_back({NoticeKind::TransferCancelled, {}, {}, {}});
    }

    // The identification reads every instrument as family B first, so a family-A
    // instrument refuses a step of it: only a full read has problems worth reporting.
    TInstrumentConfig& config = state_.Instrument.Config;
    if (reads) {
        // Only a whole read describes the instrument for runs and setups.
        if (scope == ConnectScope::FullRead) {
            RememberConfigurationRead();
        }
        if (config.InstrumentErrors != 0) {
            outcome.notices.push_back(
                {NoticeKind::InstrumentErrors, {}, InstrumentErrorTexts(config.InstrumentErrors), {}});
            // As when the error page is shown: the next write puts the standard settings back.
            config.RestoreDefaults = 1;
        }
        if (result.read.ran && !result.read.skippedSteps.empty()) {
            outcome.notices.push_back({NoticeKind::StepsSkipped, {}, {}, result.read.skippedSteps});
        }
        const std::set<std::string>& missing = state_.FieldsNotRead;
        if (!missing.empty()) {
            outcome.notices.push_back({NoticeKind::FieldsNotRead,
                                       {},
                                       std::vector<std::string>(missing.begin(), missing.end()),
                                       {}});
        }
        if (config.CommsModeMismatch == 1) {
            outcome.notices.push_back({NoticeKind::LinkModeChanged, config.CommsMode, {}, {}});
        }
    }
    if (scope == ConnectScope::Identify) {
        if (const std::set<std::string> missing = IdentityFieldsNotRead(result.read); !missing.empty()) {
            outcome.notices.push_back({NoticeKind::FieldsNotRead,
                                       {},
                                       std::vector<std::string>(missing.begin(), missing.end()),
                                       {}});
        }
    }
    // Free texts cannot be checked as the fixed forms are: a line that damaged replies
    // may have damaged one of them unnoticed.
    if (result.damagedReplies > 0) {
        outcome.notices.push_back({NoticeKind::NoisyLine, {}, {}, {result.damagedReplies}});
    }
    if (const std::string error = SaveLinkSettings(); !error.empty()) {
        outcome.notices.push_back({NoticeKind::SettingsNotSaved, error, {}, {}});
    }
    return outcome;
}

BaudOutcome InstrumentOperations::ChangeBaud(int rate) {
    BaudOutcome outcome;
    outcome.rate = rate;
    OperationScope operation(gate_, Operation::ChangeBaud);
    if (!operation.Granted()) {
        return outcome;
    }
    const bool answered = session_.ChangeBaud(rate);
    // The program keeps the new rate whether or not the instrument answered at it.
    if (const std::string error = SaveLinkSettings(); !error.empty()) {
        outcome.notices.push_back({NoticeKind::SettingsNotSaved, error, {}, {}});
    }
    if (stop_.Requested() || PortLost()) {
        outcome.status = StoppedStatus();
    } else {
        outcome.status = answered ? OperationStatus::Done : OperationStatus::NoAnswer;
    }
    return outcome;
}

SetupOutcome InstrumentOperations::FinishSetup() {
    SetupOutcome outcome;
    OperationScope operation(gate_, Operation::Setup);
    if (!operation.Granted()) {
        return outcome;
    }
    TInstrumentConfig& config = state_.Instrument.Config;
    outcome.read = session_.FinishSetup(&outcome.write);
    config.ClearWriteRequests();
    outcome.status = WriteReadStatus(outcome.write, outcome.read);
    outcome.notRead = FieldsNotRead(outcome.read, config.CompactFamily == InstrumentFamily::Vesk);
    if (outcome.status == OperationStatus::Done && state_.ConnectedInstrument) {
        // The read-back holds the settings now in force. While a data file is displayed
        // the store holds the file's channels, so the instrument's are kept as they were.
        state_.ConnectedInstrument->Config = config;
        state_.ConnectedInstrument->Flags = state_.Instrument.Flags;
        if (state_.Acquisition.FileDisplayMode == 0) {
            state_.ConnectedInstrument->Channels = state_.Instrument.Store.Table();
        }
    }
    return outcome;
}

void InstrumentOperations::RememberConfigurationRead() {
    const InstrumentState& instrument = state_.Instrument;
    if (state_.FieldsNotRead.count("Channels") != 0 || instrument.Store.ChannelCount() == 0) {
        state_.ConnectedInstrument.reset();
        return;
    }
    state_.ConnectedInstrument =
        InstrumentReading{instrument.Config, instrument.Store.Table(), instrument.Flags};
}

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

// --- abort and deadline --------------------------------------------------------------------

void InstrumentOperations::RequestAbort() {
    stop_.Request();
}

void InstrumentOperations::ClearAbort() {
    stop_.Clear();
}

void InstrumentOperations::Halt() {
    engine_.SetDataLineHandler(nullptr);
    runWatch_->Stop();
    deadline_->Stop();
    engine_.Halt(); // no reply handler re-arms the reply matcher
    if (running_) {
        running_ = false;
        gate_.End();
    }
}

void InstrumentOperations::SetDeadline(std::int64_t ms) {
    deadlinePassed_ = false;
    deadline_->SetInterval(static_cast<int>(std::clamp<std::int64_t>(ms, 1, 0x7fffffff)));
    deadline_->Start();
}

void InstrumentOperations::ClearDeadline() {
    deadline_->Stop();
}

} // namespace halvane::app
