#pragma once
// The state of the command exchange with the instrument: which step of which sequence is
// running, how often the current command has been sent, the last reply, and the flags
// that interrupting, searching baud rates and file transfers share with the exchange.

#include <optional>
#include <string>
#include <vector>

#include "core/date_time.h"

namespace halvane {

// The values ExchangeStep and AttemptCount show beyond a read's steps and sends, kept for
// whoever watches the exchange. The protocol decides nothing by them: the phase says what
// the line is used for, and each sequence counts its own steps and sends.
inline constexpr int kStepWriting = 41; // a write sequence runs
inline constexpr int kStepRunning = 42; // the instrument streams data lines
inline constexpr int kStepStopped = 43; // the program is closing
inline constexpr int kStepFinished = 6; // the current step is answered or given up

inline constexpr int kInitialBaudSearchIndex = 7; // no search

// What the line is being used for: the only mode of the exchange.
enum class LinkPhase {
    Idle,         // nothing runs; a connected instrument waits at its prompt
    Reading,      // a read sequence (the identification included)
    Writing,      // a write sequence
    Running,      // the instrument streams data lines
    Transferring, // a file transfer owns the line
    Stopped,      // the last operation was aborted or lost the link
};
inline constexpr int kInitialUserCalChannel = 29;

// The read an upload from the command line needs and no more: the identity, channels,
// serial number and name (for the folder and the header files), the user labels and
// calibrations (the header files), the memory figures and the file table.
inline constexpr int kReadScopeUpload = 2;

struct TLinkState {
    int ExchangeStep = 0;
    LinkPhase Phase = LinkPhase::Idle;
    int WriteStep = 0;
    int AttemptCount = 0;
    std::string PendingCommand; // terminator included; empty: the step sends nothing
    std::string LastReply;      // trimmed of blanks and control characters at both ends
    // When the bytes that completed LastReply reached the computer (nullopt when the link
    // does not tell): the time a data line is stamped with.
    std::optional<DateTime> LastReplyArrival;
    bool InterruptAcknowledged = false;
    int BaudSearchIndex = kInitialBaudSearchIndex;
    int UserCalChannel = kInitialUserCalChannel;
    bool BadCalibrationCounted = false;
    // 0 full read, 1 short read, kReadScopeUpload the read before an upload.
    int ReadScope = 0;
    bool IdentifyOnly = false;
    bool TransferInProgress = false;

    // 1 while one command of a per-channel exchange (user calibrations, user units) waits
    // for its reply: such a reply belongs to the channel, not to the step.
    bool PerChannelExchange = false;
    // 1 when the last interrupt failed because the instrument reported a new power
    // source and is still initialising.
    bool PowerUpReported = false;
    // Nesting depth of work that owns the line (sequences, character-paced sends, baud
    // changes); the keep-alive stays silent while it is above zero.
    int LineBusyDepth = 0;
    // 1 once the port went away under the open line; every wait then ends as a lost link.
    // Cleared when the port is opened again.
    bool PortLost = false;
    // Every byte the instrument sent, and when the last one came (pump ticks): a sequence
    // that hears nothing for too long ends as a lost link.
    unsigned long long BytesReceived = 0;
    long long LastByteTickMs = 0;
    // The read step whose replies are remembered below.
    int CandidatesStep = 0;
    // Replies of a step whose reply must come twice alike: any two alike among the sends.
    std::vector<std::string> ConfirmCandidates;
    // Replies of the step that did not have their shape: the same one again is the
    // instrument's own answer, not damage on the line.
    std::vector<std::string> MisfitCandidates;
    // Replies found damaged (and asked again) since the program started; a sequence tells
    // how many of them were its own.
    unsigned long long DamagedReplies = 0;
};

// Marks the line as owned for the lifetime of the guard.
class LineBusyGuard {
public:
    explicit LineBusyGuard(TLinkState& link) : link_(link) { ++link_.LineBusyDepth; }
    ~LineBusyGuard() { --link_.LineBusyDepth; }
    LineBusyGuard(const LineBusyGuard&) = delete;
    LineBusyGuard& operator=(const LineBusyGuard&) = delete;

private:
    TLinkState& link_;
};

} // namespace halvane
