// The link and connection operations of InstrumentOperations: the link settings,
// connecting, the baud change, the setup, and the abort and deadline.

#include "app/instrument_operations.h"

#include <algorithm>

#include "protocol/link_choices.h"

namespace halvane::app {

// The session, the run and the logger all work on the one engine_, which is given stop_. The
// handlers set below capture this, so the object must stay at its address for as long as they can
// be called.
InstrumentOperations::InstrumentOperations(ProgramState& state, const InstrumentSeams& seams,
                                           ProgramFolders folders, const ProtocolBounds& bounds)
    : state_(state), clock_(seams.clock), ui_(seams.ui), folders_(std::move(folders)),
      engine_(state.Instrument, seams.pump, seams.timers, seams.link, seams.ui, seams.clock, stop_, bounds),
      session_(engine_),
      chain_(state.Instrument.Store, state.Instrument.Config, state.Acquisition, seams.clock, seams.ui),
      deadline_(seams.timers.CreateTimer()), run_(*this, engine_, session_, seams.pump, seams.timers),
      logger_(*this, engine_) {
    // Uses the member folders_, because the parameter folders has already been moved from.
    chain_.Recording().SetRescueFolder(folders_.Data());
    deadline_->SetHandler([this] {
        // The timer is stopped first so that one deadline is handled once. deadlinePassed_ is set
        // before the abort is requested, so that StoppedStatus can tell a timeout from an abort by
        // the operator.
        deadline_->Stop();
        deadlinePassed_ = true;
        RequestAbort();
    });
    engine_.SetLinkLostHandler([this](const std::string& reason) {
        // The reason is stored before the observer is told, so an observer that asks for it finds
        // the current one.
        portLostReason_ = reason;
        if (linkLostObserver_) {
            linkLostObserver_(reason);
        }
    });
}

InstrumentOperations::~InstrumentOperations() {
    // Runs before the members are destroyed, so no data line is handed to a handler whose objects
    // are already gone.
    engine_.SetDataLineHandler(nullptr);
}

// --- link settings -------------------------------------------------------------------------

std::optional<Notice> InstrumentOperations::LoadLinkSettings() {
    TInstrumentConfig& config = state_.Instrument.Config;
    const SettingsReadResult read =
        ReadSettingsFile(folders_.SettingsFile(), config.CompactFamily == InstrumentFamily::Vesk);
    // Taken over even when the read reports an error: config then gets the values that
    // ReadSettingsFile returned, and the error travels back only as a notice.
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
    // A refused baud item ends the call after the port and link type have been taken over;
    // searchingBaud_ and config.ComPort keep their earlier values.
    if (!session_.ChooseBaud(baudItem)) {
        return false;
    }
    searchingBaud_ = baudItem == kDontKnowBaud;
    // Without a number config.ComPort stays as it was, and SaveLinkSettings stores the port by its
    // name.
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
        // Returns before settings_ is replaced, so both the file and the settings in memory keep
        // what they held.
        if (!read.Writable) {
            return read.Error + "; the link settings were not saved, so the file is left as it is";
        }
        settings_ = read.Settings;
    }
    // Only the link's own fields are overwritten from here on; everything else in settings_ goes
    // back as it was read.
    settings_.SerialNo = config.SerialNo;
    settings_.BaudRate = config.BaudRate;
    settings_.CommsMode = config.CommsMode;
    settings_.VerifyReadings = engine_.VerifyReadings();
    // A port with number 3 stores 3 and empties the name. A port known only by name stores that
    // name and leaves the stored number untouched.
    if (comPort_) {
        settings_.ComPort = *comPort_;
        settings_.PortName.clear();
    } else {
        settings_.PortName = portName_;
    }
    std::string error = folders_.CreateMissing();
    // The file is written only once its folders exist; otherwise the folder error is what the
    // caller gets.
    if (error.empty()) {
        error = WriteSettingsFile(folders_.SettingsFile(), settings_);
    }
    return error;
}

// --- operations ----------------------------------------------------------------------------

OperationStatus InstrumentOperations::StoppedStatus() const {
    // The order settles cases where several causes apply: a lost port outranks a passed deadline,
    // and that outranks an abort. With neither of the first two the answer is Aborted, so call
    // this only when something is known to have stopped the operation.
    if (PortLost()) {
        return OperationStatus::LinkLost;
    }
    return deadlinePassed_ ? OperationStatus::TimedOut : OperationStatus::Aborted;
}

OperationStatus InstrumentOperations::WriteReadStatus(const SequenceResult& write,
                                                      const SequenceResult& read) const {
    const bool lost = write.linkLost || read.linkLost;
    const bool stopped = write.cancelled || read.cancelled;
    // A lost link counts as such only when no stop was requested. If the write lost the link after
    // the deadline had requested a stop, and the port itself is still there, StoppedStatus answers
    // TimedOut.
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
        // Every early return below therefore leaves no connected instrument. Only the FullRead
        // branch sets one again, so an UploadRead ends without one.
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
    // Copied ahead of the status checks, so each return from here on carries the details of the
    // attempt.
    outcome.detail = lastConnect_;
    const ConnectResult& result = lastConnect_;
    if (reads) {
        // Recorded before the status checks, so a read that was stopped still leaves its list of
        // missing fields. Identify keeps the list of the read before it.
        state_.FieldsNotRead =
            FieldsNotRead(result.read, state_.Instrument.Config.CompactFamily == InstrumentFamily::Vesk);
    }
    // Tested ahead of the result's own flags, so that an abort, a deadline or a lost port names
    // the status even if the identification failed as well.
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
            // Relies on state_.FieldsNotRead having been filled above for this same read.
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
        // An identification is judged by the identity fields alone, and state_.FieldsNotRead is
        // not touched.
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
        // Three damaged replies give a single notice that carries the number 3.
        outcome.notices.push_back({NoticeKind::NoisyLine, {}, {}, {result.damagedReplies}});
    }
    // A failed save adds a notice but leaves the status at Done, since the connection itself is
    // not affected.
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
    // Checked before answered, because a stop or a lost port can also leave the change without an
    // answer, and NoAnswer would then hide the cause.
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
    // The write's result comes back through the pointer and the read-back's as the return value;
    // WriteReadStatus needs both.
    outcome.read = session_.FinishSetup(&outcome.write);
    // Cleared whatever the outcome, so that these requests are not carried into a later write.
    config.ClearWriteRequests();
    outcome.status = WriteReadStatus(outcome.write, outcome.read);
    outcome.notRead = FieldsNotRead(outcome.read, config.CompactFamily == InstrumentFamily::Vesk);
    // Only updates a reading that exists: if no full read has stored one, a setup does not create
    // it.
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

// Stores the copy from which ReturnToRealTimeDisplay gives the emptied store its channels again. A
// read without channels clears the copy, so that settings of an earlier instrument cannot be
// brought back in its place.
void InstrumentOperations::RememberConfigurationRead() {
    const InstrumentState& instrument = state_.Instrument;
    if (state_.FieldsNotRead.count("Channels") != 0 || instrument.Store.ChannelCount() == 0) {
        state_.ConnectedInstrument.reset();
        return;
    }
    state_.ConnectedInstrument =
        InstrumentReading{instrument.Config, instrument.Store.Table(), instrument.Flags};
}

// --- abort and deadline --------------------------------------------------------------------

void InstrumentOperations::RequestAbort() {
    stop_.Request();
}

void InstrumentOperations::ClearAbort() {
    // deadlinePassed_ is left alone here and reset by SetDeadline, so after a timeout
    // StoppedStatus can still answer TimedOut.
    stop_.Clear();
}

void InstrumentOperations::Halt() {
    // Stops from the top down: first the run, which uses the engine, then the deadline, so that it
    // cannot request an abort afterwards, and the engine last.
    run_.Halt();
    deadline_->Stop();
    engine_.Halt(); // no reply handler re-arms the reply matcher
}

void InstrumentOperations::SetDeadline(std::int64_t ms) {
    // Forgets an earlier timeout, which would otherwise make a plain abort look like TimedOut.
    deadlinePassed_ = false;
    // Clamped while still 64 bits wide, so the cast to int cannot overflow: 0 or a negative value
    // becomes 1, and 3000000000 becomes 2147483647.
    deadline_->SetInterval(static_cast<int>(std::clamp<std::int64_t>(ms, 1, 0x7fffffff)));
    deadline_->Start();
}

void InstrumentOperations::ClearDeadline() {
    deadline_->Stop();
}

} // namespace halvane::app
