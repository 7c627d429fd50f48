#pragma once
// What the instrument operations report: one status per operation, and warnings and
// notices as typed values that a window or the command line words in its own way.

#include <set>
#include <string>
#include <vector>

#include "protocol/instrument_session.h"

namespace halvane::app {

enum class OperationStatus {
    Done,
    Refused,       // another operation was running: nothing was done
    PortFailed,    // the port could not be opened
    NoAnswer,      // "Failed to Interrupt": no answer at any rate tried
    Initialising,  // the instrument reported a new power source: try again in 2 minutes
    NotIdentified, // "#032" got no usable reply: the family is unknown
    LinkLost,      // the instrument stopped answering, or the port went away
    Aborted,       // RequestAbort() (the operator, a signal)
    TimedOut,      // the deadline passed before the operation was done
};

enum class NoticeKind {
    SettingsUnreadable,     // text: why; the standard settings are used
    SettingsNotSaved,       // text: why
    InstrumentErrors,       // items: the error texts; the next write restores the standard settings
    StepsSkipped,           // steps: refused or without a usable reply
    FieldsNotRead,          // items: configuration fields ("Channels" for the channel list)
    LinkModeChanged,        // text: the instrument's new link mode; attach its hardware
    RunWithoutAcknowledged, // the run command went out though the interrupt got no answer
    TransferCancelled,      // a file transfer still running on the instrument was cancelled first
    NoisyLine,              // steps: the number of damaged replies asked again (one entry)
};

struct Notice {
    NoticeKind kind;
    std::string text;
    std::vector<std::string> items;
    std::vector<int> steps;
};

struct ConnectOutcome {
    OperationStatus status = OperationStatus::Refused;
    ConnectResult detail;
    std::vector<Notice> notices;

    bool Ok() const { return status == OperationStatus::Done; }
    // The sequence that lost the link or was stopped (the mode write, else the read).
    const SequenceResult& EndedSequence() const {
        return detail.modeWrite.linkLost || detail.modeWrite.cancelled ? detail.modeWrite : detail.read;
    }
};

struct BaudOutcome {
    OperationStatus status = OperationStatus::Refused;
    int rate = 0;
    // The new rate is kept (and stored) whether or not the instrument answered at it.
    std::vector<Notice> notices;
};

struct SetupOutcome {
    OperationStatus status = OperationStatus::Refused;
    SequenceResult write;
    SequenceResult read;
    std::set<std::string> notRead; // fields the read-back did not get

    bool AllWritten() const { return write.ran && write.completed && write.skippedSteps.empty(); }
    bool AllReadBack() const { return read.ran && read.completed && read.skippedSteps.empty(); }
    const SequenceResult& EndedSequence() const { return write.linkLost || write.cancelled ? write : read; }
};

// Whether the connected instrument's data lines can be taken.
enum class DataReadiness {
    Ready,
    ChannelsNotRead, // the read did not give the channels the lines fill
    NoChannels,      // the instrument reported none: nothing to record
};

struct RunStartOutcome {
    OperationStatus status = OperationStatus::Refused;
    RunResult detail;
    std::vector<Notice> notices;
    bool Ok() const { return status == OperationStatus::Done; }
};

enum class RunEnd {
    LimitReached,    // the count of lines or samples asked for
    TimeUp,          // the seconds asked for
    Aborted,         // RequestAbort()
    PortLost,        // the port went away
    Silent,          // a continuously sampling instrument sent nothing for too long
    NoUsableData,    // ... or only lines that failed the data-line checks
    RecordingFailed, // the recorder stopped (the Ui showed why)
    NotRunning,      // no run was started
};

struct StopOutcome {
    OperationStatus status = OperationStatus::Done;
    InterruptOutcome interrupt = InterruptOutcome::Acknowledged;
};

// The status an operation reports for how its interrupt ended.
inline OperationStatus StatusOfInterrupt(InterruptOutcome outcome) {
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

} // namespace halvane::app
