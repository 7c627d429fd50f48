/*
 * Runs whole operator tasks by setting flags in the engine's shared state and then calling the
 * engine's interrupt, read and write sequences. Tasks that talk to the instrument open the port
 * and interrupt first, except FinishSetup and EraseMemory, which go straight to the write and so
 * need a connection already made. Communicate and ReadForUpload build on Identify and go on only
 * if it connected. ReadScope and the request flags steer the sequences, so they must be set before
 * a call and, where a task borrows them, put back after it.
 */
#include "protocol/instrument_session.h"

#include <cmath>
#include <span>

#include "protocol/family_a_read.h"
#include "protocol/family_b_read.h"
#include "protocol/link_choices.h"

namespace halvane {
namespace {

constexpr int kIdentifySoftwareStep = 2; // "#032" of the family-B table

} // namespace

// Looks up the failed steps in the table of the family that was read, so compactFamily must match
// the read that produced the result. A step's fields are names parted by single blanks: "A B"
// yields "A", then "B", and the set drops names shared by several steps.
std::set<std::string> FieldsNotRead(const SequenceResult& read, bool compactFamily) {
    std::set<std::string> fields;
    const std::span<const ReadStep> steps = compactFamily ? FamilyBReadSteps() : FamilyAReadSteps();
    for (const ReadStep& step : steps) {
        if (!read.StepFailed(step.step)) {
            continue;
        }
        std::string_view names = step.fields;
        while (!names.empty()) {
            const std::size_t blank = names.find(' ');
            fields.insert(std::string(names.substr(0, blank)));
            names = blank == std::string_view::npos ? std::string_view() : names.substr(blank + 1);
        }
    }
    return fields;
}

// The identification runs as a family-B read whatever the instrument is, hence the fixed table. A
// failed step number that is not in that table adds nothing.
std::set<std::string> IdentityFieldsNotRead(const SequenceResult& identification) {
    std::set<std::string> fields;
    for (const int failed : identification.failedSteps) {
        if (const ReadStep* step = FindReadStep(FamilyBReadSteps(), failed)) {
            std::string_view names = step->fields;
            while (!names.empty()) {
                const std::size_t blank = names.find(' ');
                fields.insert(std::string(names.substr(0, blank)));
                names = blank == std::string_view::npos ? std::string_view() : names.substr(blank + 1);
            }
        }
    }
    return fields;
}

bool InstrumentSession::ChooseLinkType(std::string_view type) {
    InstrumentState& state = engine_.State();
    return ApplyLinkType(type, state.Config, state.Flags);
}

bool InstrumentSession::ChooseBaud(std::string_view choice) {
    InstrumentState& state = engine_.State();
    // An unknown choice returns before the port is touched. For an unknown rate the port gets the
    // 115200 that ApplyBaudChoice stores as the start of the search.
    if (!ApplyBaudChoice(choice, state.Config, state.Link)) {
        return false;
    }
    engine_.Context().port.SetBaudRate(state.Config.BaudRate);
    return true;
}

void InstrumentSession::ResetStore() {
    engine_.DisableMatchers();
    const DateTime now = engine_.Context().clock.Now();
    const DateTime today = std::floor(now);
    // Whole days are the date and the fraction is the time of day: 45000.75 is passed as 45000 and
    // 0.75, which is 18:00.
    engine_.State().Store.Empty(today, now - today);
}

bool InstrumentSession::OpenPort(std::string& error) {
    Link& port = engine_.Context().port;
    if (port.IsOpen()) {
        return true;
    }
    // A closed port takes the rate at its next Open, so it is set first. A port already open
    // returned above and keeps its current rate.
    port.SetBaudRate(engine_.State().Config.BaudRate);
    if (!port.Open()) {
        error = port.LastError();
        return false;
    }
    // Cleared only after a successful open, because InterruptInstrument gives up at once while
    // PortLost is 1.
    engine_.State().Link.PortLost = 0;
    return true;
}

InterruptOutcome InstrumentSession::InterruptNow(AfterInterrupt after) {
    if (engine_.InterruptInstrument(after)) {
        return InterruptOutcome::Acknowledged;
    }
    // InterruptInstrument zeroes PowerUpReported at its start, so a 1 here belongs to this
    // attempt.
    return engine_.State().Link.PowerUpReported == 1 ? InterruptOutcome::Initialising
                                                     : InterruptOutcome::NoAnswer;
}

InterruptOutcome InstrumentSession::Interrupt(AfterInterrupt after) {
    std::string error;
    if (!OpenPort(error)) {
        return InterruptOutcome::PortFailed;
    }
    return InterruptNow(after);
}

ConnectResult InstrumentSession::Identify() {
    ConnectResult result;
    TLinkState& link = engine_.State().Link;
    link.ExchangeStep = 1;
    ResetStore();
    link.BadCalibrationCounted = 0;
    engine_.UseCommandFraming();
    if (!OpenPort(result.portError)) {
        result.interrupt = InterruptOutcome::PortFailed;
        return result;
    }
    result.interrupt = InterruptNow(AfterInterrupt::Identify);
    result.strayTransferCancelled = engine_.StrayTransferCancelled();
    // Filled by the engine during the interrupt just made; after a failed interrupt it is an empty
    // result, as the engine resets it before trying.
    result.read = engine_.LastIdentification();
    result.damagedReplies = result.read.damagedReplies;
    // A lost link or a cancel is kept apart from an unknown family, so the caller sees the real
    // reason for the failure.
    result.identificationFailed = result.Interrupted() && !result.read.linkLost && !result.read.cancelled &&
                                  result.read.StepFailed(kIdentifySoftwareStep);
    return result;
}

ConnectResult InstrumentSession::Communicate() {
    ConnectResult result = Identify();
    if (!result.Connected()) {
        return result;
    }
    InstrumentState& state = engine_.State();
    state.Link.ReadScope = 0;
    state.Config.RestoreDefaults = 0;
    state.Config.SetFullReadRequests(true);
    result.read = engine_.ReadConfig();
    // Added, not assigned, since result.read now holds only the second read: 1 damaged reply while
    // identifying and 2 here give 3.
    result.damagedReplies += result.read.damagedReplies;
    engine_.Context().pump.LetMessagesRun();
    state.Link.ReadScope = 1;
    // Withdrawn before WriteConfig can run, because request flags steer writes as well as reads.
    state.Config.SetFullReadRequests(false);
    if (state.Config.CommsModeMismatch == 1 && !result.LinkLost() && !result.Cancelled()) {
        result.modeWrite = engine_.WriteConfig();
        state.Config.CommsTypeChosen = 0;
    }
    return result;
}

ConnectResult InstrumentSession::ReadForUpload() {
    ConnectResult result = Identify();
    if (!result.Connected()) {
        return result;
    }
    InstrumentState& state = engine_.State();
    TInstrumentConfig& config = state.Config;
    state.Link.ReadScope = kReadScopeUpload;
    config.RestoreDefaults = 0;
    config.ClearWriteRequests();
    // In a read these two ask for the labels with the user calibrations, and for the
    // memory figures with the file table.
    config.SetUserLabels = 1;
    config.EraseMemory = 1;
    result.read = engine_.ReadConfig();
    result.damagedReplies += result.read.damagedReplies;
    engine_.Context().pump.LetMessagesRun();
    state.Link.ReadScope = 1;
    // Needed before any later write: a family-B write that finds EraseMemory at 1 sends "$CLR".
    config.ClearWriteRequests();
    return result;
}

// Returns the write's result when the link was lost or the operator cancelled, otherwise that of
// the read. A caller that must tell them apart passes `write`, which is filled in both cases.
SequenceResult InstrumentSession::FinishSetup(SequenceResult* write) {
    InstrumentState& state = engine_.State();
    Pump& pump = engine_.Context().pump;
    const SequenceResult written = engine_.WriteConfig();
    if (write != nullptr) {
        *write = written;
    }
    if (written.linkLost || written.cancelled) {
        return written; // nothing to read back from a silent instrument
    }
    pump.LetMessagesRun();
    // The "FSK(Not VESK)" type contains "FSK" and so waits 3000 ms; the other link types wait 1000
    // ms.
    pump.WaitWithMessages(state.Config.CommsMode.find("FSK") != std::string::npos ? 3000 : 1000);
    pump.LetMessagesRun();
    state.Link.UserCalChannel = kInitialUserCalChannel;
    state.Link.ReadScope = 1;
    return engine_.ReadConfig();
}

SequenceResult InstrumentSession::EraseMemory() {
    TInstrumentConfig& config = engine_.State().Config;
    config.ClearWriteRequests();
    config.EraseMemory = 1;
    engine_.WriteConfig();
    config.RestoreDefaults = 0;
    engine_.State().Link.ReadScope = 1;
    const SequenceResult read = engine_.ReadConfig();
    // Held at 1 through the read, where it asks for the memory figures and file table, and dropped
    // only now.
    config.EraseMemory = 0;
    return read;
}

RunResult InstrumentSession::Run() {
    RunResult result;
    std::string error;
    if (!OpenPort(error)) {
        result.interrupt = InterruptOutcome::PortFailed;
        return result;
    }
    // A running instrument is stopped only to take the run command: it is known already.
    result.interrupt = InterruptNow(AfterInterrupt::Nothing);
    // The run command goes out even when the interrupt was not acknowledged.
    result.commandSent = engine_.RunInstrument();
    return result;
}

bool InstrumentSession::ChangeBaud(int rate) {
    InstrumentState& state = engine_.State();
    std::string error;
    if (rate <= 0 || !OpenPort(error)) {
        return false;
    }
    // Must follow OpenPort, which takes the port's rate from here: going from 9600 to 19200, a
    // closed port is opened at 9600, and the interrupt goes out before the change of rate.
    state.Config.BaudRate = rate;
    InterruptNow(AfterInterrupt::Nothing);
    return engine_.ChangeInstrumentBaud();
}

} // namespace halvane
