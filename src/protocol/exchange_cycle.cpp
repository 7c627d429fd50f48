#include "protocol/exchange_cycle.h"

#include <algorithm>
#include <exception>

namespace halvane {

bool SequenceResult::StepFailed(int step) const {
    if ((linkLost || cancelled) && step >= endedAtStep) {
        return true;
    }
    // Refused or unusable alike: nothing of the step was stored.
    return std::find(skippedSteps.begin(), skippedSteps.end(), step) != skippedSteps.end();
}

std::string SequenceResult::LastAnsweredText() const {
    if (lastAnsweredStep == 0) {
        return "before any step was answered";
    }
    std::string command = lastAnsweredCommand;
    while (!command.empty() && (command.back() == '\r' || command.back() == '\n')) {
        command.pop_back();
    }
    return "after step " + std::to_string(lastAnsweredStep) + " (" + lastAnsweredStatus + ", " + command +
           ")";
}

bool ExchangeCycle::Ended() {
    if (ctx_.LinkState().PortLost == 1 && running_) {
        lost_ = true;
        return true;
    }
    if (ctx_.LinkState().CancelRequested == 1) {
        return true;
    }
    CheckSilence();
    return lost_;
}

void ExchangeCycle::CheckSilence() {
    if (lost_ || !running_) {
        return;
    }
    const TLinkState& link = ctx_.LinkState();
    const std::int64_t heard = std::max<std::int64_t>(link.LastByteTickMs, startTickMs_);
    if (ctx_.pump.TickMs() - heard >= ctx_.bounds.linkLostSilenceMs) {
        lost_ = true;
    }
}

void ExchangeCycle::WaitForReply() {
    const int poll = ctx_.SlowLink() ? kSlowLinkReplyPollMs : kReplyPollMs;
    while (ctx_.replyGuard.IsActive()) {
        if (Ended()) {
            ctx_.replyGuard.Stop();
            ctx_.replyMatcher.Disable();
            return;
        }
        ctx_.Status(1, "Waiting For Reply");
        if (ctx_.SlowLink()) {
            // A slow link's poll is a whole second: the modem or bus needs it to turn round.
            ctx_.pump.WaitWithMessages(poll);
        } else {
            // On a fast link the poll only stands for the reply: it ends when the reply
            // stops the guard, and the step goes on at once.
            ctx_.pump.WaitUntil([this] { return !ctx_.replyGuard.IsActive(); }, poll);
        }
        ctx_.pump.LetMessagesRun();
    }
}

void ExchangeCycle::SendPerChannelCommand(const std::string& command, const std::string& status,
                                          SequenceKind kind) {
    if (Ended()) {
        return;
    }
    TLinkState& link = ctx_.LinkState();
    link.PerChannelExchange = 1;
    ctx_.replyGuard.Start();
    ctx_.Status(0, status);
    ctx_.replyMatcher.Enable();
    ctx_.Status(1, command);
    if (ctx_.Transmit(command)) {
        WaitForReply();
    } else {
        ctx_.replyGuard.Stop();
        ctx_.FlushBoth();
    }
    link.PerChannelExchange = 0;
    const bool slow = ctx_.SlowLink();
    const int pause = kind == SequenceKind::Read ? (slow ? 1000 : 0) : (slow ? 2000 : 500);
    ctx_.pump.WaitWithMessages(pause);
}

SequenceResult ExchangeCycle::Run(StepSequence& sequence) {
    SequenceResult result;
    if (running_) {
        return result;
    }
    running_ = true;
    struct RunningScope {
        bool& flag;
        ~RunningScope() { flag = false; }
    } runningScope{running_};
    result.ran = true;
    result.readingsVerified = ctx_.verifyReadings && sequence.Kind() == SequenceKind::Read;
    refused_.clear();
    lost_ = false;
    startTickMs_ = ctx_.pump.TickMs();

    TLinkState& link = ctx_.LinkState();
    LineBusyGuard busy(link);
    ctx_.ui.SetBusy(true);
    link.CandidatesStep = 0;
    link.ConfirmCandidates.clear();
    link.MisfitCandidates.clear();
    const unsigned long long damagedBefore = link.DamagedReplies;

    const bool read = sequence.Kind() == SequenceKind::Read;
    link.Phase = read ? LinkPhase::Reading : LinkPhase::Writing;
    int& counter = read ? link.ExchangeStep : link.WriteStep;
    const int limit = sequence.Limit();
    if (read) {
        ctx_.Config().InstrumentErrors = 0;
    } else {
        link.ExchangeStep = kStepWriting;
    }
    counter = link.AbortRequested ? limit : 1;
    bool stopped = link.AbortRequested != 0;
    // Steps in a row whose every send met silence.
    int silentSteps = 0;

    while (counter < limit && !Ended()) {
        if (!read && link.ExchangeStep == kStepStopped) {
            stopped = true;
            break;
        }
        link.AttemptCount = 1;
        int attempted = -1;
        PreparedStep attemptedStep;
        const unsigned long long bytesBefore = link.BytesReceived;
        do {
            link.AttemptCount += 1;
            ctx_.replyGuard.Start();
            try {
                std::optional<PreparedStep> prepared;
                while (counter < limit && !(prepared = sequence.Prepare(counter, *this))) {
                    link.PendingCommand.clear();
                    ++counter;
                }
                if (counter >= limit || Ended()) {
                    break;
                }
                attempted = counter;
                attemptedStep = *prepared;
                link.PendingCommand = prepared->command;
                ctx_.Status(0, prepared->status);
                // A per-channel step has used the guard for its own commands.
                ctx_.replyGuard.Start();
                ctx_.replyMatcher.Enable();
                ctx_.Status(1, link.PendingCommand);
                if (!ctx_.Transmit(link.PendingCommand)) {
                    ctx_.replyGuard.Stop();
                    ctx_.FlushBoth();
                    continue;
                }
                WaitForReply();
                if (Ended()) {
                    break;
                }
                ctx_.pump.WaitWithMessages(sequence.SettlingPauseMs(ctx_.SlowLink()));
            } catch (const std::exception&) {
                // A command that cannot be built or sent: this attempt is over.
                attempted = counter;
                ctx_.replyGuard.Stop();
                ctx_.FlushBoth();
            }
        } while (link.AttemptCount < kStepFinished);

        const bool refused = std::find(refused_.begin(), refused_.end(), attempted) != refused_.end();
        result.skippedSteps.insert(result.skippedSteps.end(), refused_.begin(), refused_.end());
        refused_.clear();
        if (Ended()) {
            // The step that was waiting never got its answer.
            result.endedAtStep = attempted > 0 ? attempted : counter;
            break;
        }
        if (attempted > 0 && counter > attempted && !refused) {
            result.lastAnsweredStep = attempted;
            result.lastAnsweredStatus = attemptedStep.status;
            result.lastAnsweredCommand = attemptedStep.command;
        }
        // Still on the step that was sent, and no attempts left: give it up.
        if (counter < limit && counter == attempted) {
            result.skippedSteps.push_back(counter);
            result.failedSteps.push_back(counter);
            silentSteps = link.BytesReceived == bytesBefore ? silentSteps + 1 : 0;
            ++counter;
            ctx_.replyMatcher.Disable();
            if (silentSteps >= kLinkLostSilentSteps) {
                lost_ = true;
                result.endedAtStep = counter;
                break;
            }
        } else if (attempted > 0) {
            silentSteps = 0;
        }
        if (link.AbortRequested) {
            stopped = counter < limit;
            counter = limit;
        }
    }
    ctx_.replyGuard.Stop();
    if (link.ExchangeStep == kStepStopped) {
        stopped = true;
    }
    result.linkLost = lost_;
    result.cancelled = !lost_ && link.CancelRequested == 1 && counter < limit;
    if (result.linkLost || result.cancelled) {
        ctx_.replyMatcher.Disable();
        ctx_.FlushBoth();
        if (result.endedAtStep == 0) {
            result.endedAtStep = counter;
        }
        stopped = true;
    }

    if (result.linkLost) {
        ctx_.Status(0, "Communications Failed!");
    } else {
        ctx_.Status(0, read ? "Instrument Interrogated" : "Instrument Setup Complete");
    }
    ctx_.Status(1, "");
    ctx_.ui.SetBusy(false);
    result.completed = !stopped;
    link.Phase = result.linkLost || result.cancelled ? LinkPhase::Stopped : LinkPhase::Idle;
    result.instrumentErrors = ctx_.Config().InstrumentErrors;
    result.damagedReplies = static_cast<int>(link.DamagedReplies - damagedBefore);
    return result;
}

} // namespace halvane
