#pragma once
// The command/reply cycle every read and write sequence runs on. A sequence is a table of
// numbered steps, each with a condition and a command; the cycle sends each command whose
// condition holds, waits for the reply under the reply guard (20 s unless set otherwise)
// and judges it by the wait's verdict: an answer moves the step on, anything else sends
// the command again while sends remain. A step still unanswered after five sends, or
// refused as often as its sequence allows, is skipped. Only the cycle moves a step on.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "protocol/protocol_context.h"

namespace halvane {

enum class SequenceKind { Read, Write };

// How the wait for one command's reply ended.
enum class ReplyVerdict {
    Answered, // a reply the step's handler took
    Refused,  // the instrument answered "ERROR"
    Misfit,   // a reply came but could not be taken (damaged, unconvertible)
    Silent,   // the reply guard ran out, or the command could not be sent
    Aborted,  // the operator stopped the operation
    Lost,     // the link is lost (the port went away, or the instrument fell silent)
};

// Sends of one step before it is given up.
inline constexpr int kSendsPerStep = 5;

struct PreparedStep {
    std::string status;  // panel 0 while the step runs
    std::string command; // terminator included
};

// A step that sends `command` with the CR LF every command ends in.
inline PreparedStep CommandStep(std::string status, const std::string& command) {
    return PreparedStep{std::move(status), command + "\r\n"};
}

class ExchangeCycle;

class StepSequence {
public:
    virtual ~StepSequence() = default;
    virtual SequenceKind Kind() const = 0;
    // One past the last step.
    virtual int Limit() const = 0;
    // The step's command, or nullopt when its condition is false. A per-channel step
    // sends the commands of all but its last channel itself, through `cycle`.
    virtual std::optional<PreparedStep> Prepare(int step, ExchangeCycle& cycle) = 0;
    // Pause after each attempt, letting a slow adaptor settle.
    virtual int SettlingPauseMs(bool slowLink) const = 0;
    // The send whose refusal gives the step up (a refusal before it is sent again).
    virtual int LastRefusedSend() const = 0;
    // Takes the reply to `step` (a per-channel reply included). Throws ReplyMisfit when
    // the reply cannot be taken, another std::exception when it does not convert.
    virtual void HandleReply(int step, const std::string& reply) = 0;
};

// A sequence that hears no byte from the instrument for the bounds' silence limit, or
// through every send of this many steps in a row, has lost its link and ends.
inline constexpr int kLinkLostSilentSteps = 2;

struct SequenceResult {
    bool ran = false;       // false: another sequence was running, nothing was sent
    bool completed = false; // ran to its last step (not aborted or stopped)
    std::vector<int> skippedSteps;
    // The skipped steps that never got a usable reply (silence, or replies damaged on the
    // line), as opposed to those the instrument refused with "ERROR". Nothing of theirs
    // was stored.
    std::vector<int> failedSteps;
    std::int32_t instrumentErrors = 0;
    // The instrument fell silent: the sequence ended early and the steps from `endedAtStep`
    // on were never answered.
    bool linkLost = false;
    int endedAtStep = 0;
    // The operator stopped the sequence (the stop token).
    bool cancelled = false;
    // Replies that came damaged from the line and were asked again. Free texts cannot be
    // checked that way: when there were any, such texts may hold damage that got through.
    int damagedReplies = 0;
    // A read that asked for its readings twice alike ("Verify readings" was on).
    bool readingsVerified = false;
    // The last step the instrument answered (0: none), with its status text and command.
    int lastAnsweredStep = 0;
    std::string lastAnsweredStatus;
    std::string lastAnsweredCommand;

    bool Succeeded() const {
        return ran && completed && !linkLost && skippedSteps.empty() && instrumentErrors == 0;
    }
    // Whether `step` ended without a usable reply: skipped (refused or failed), or never
    // reached after the link was lost or the sequence cancelled.
    bool StepFailed(int step) const;
    // "after step 14 (Getting Serial Number, #034)" or "before any step was answered".
    std::string LastAnsweredText() const;
};

class ExchangeCycle {
public:
    explicit ExchangeCycle(ProtocolContext& context) : ctx_(context) {}

    SequenceResult Run(StepSequence& sequence);
    bool Running() const { return running_; }

    // One command of a per-channel exchange: its reply belongs to the channel
    // (UserCalChannel) and does not move the step on.
    void SendPerChannelCommand(const std::string& command, const std::string& status, SequenceKind kind);

    // The reply dispatch hands a sequence's reply to the step waiting for it (false when no
    // sequence runs), and tells the wait how the reply was judged.
    bool HandleStepReply(const std::string& reply);
    void NoteVerdict(ReplyVerdict verdict) { verdict_ = verdict; }

    // Waits while the reply guard runs, showing "Waiting For Reply", and says how the wait
    // ended; ends early when the link is lost or the operation is cancelled.
    ReplyVerdict WaitForReply();

    // True once the link counts as lost, or the operator cancelled the operation.
    bool Ended();

private:
    void CheckSilence();

    ProtocolContext& ctx_;
    bool running_ = false;
    StepSequence* sequence_ = nullptr;
    int* counter_ = nullptr; // the running sequence's step counter
    std::optional<ReplyVerdict> verdict_;
    bool lost_ = false;
    std::int64_t startTickMs_ = 0;
};

} // namespace halvane
