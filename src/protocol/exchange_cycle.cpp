/*
 * Drives a StepSequence through its steps over a link that may stay silent, refuse or drop out.
 * Run asks the sequence for a step's command, sends it, lets WaitForReply handle events until
 * there is a verdict or the guard stops, then repeats the send or books the step as answered or
 * given up. HandleStepReply passes a reply to the sequence while a run is active, and
 * SendPerChannelCommand serves sequences that need several small exchanges in one step. They share
 * running_, verdict_ and lost_, while the step counter lives in the link state.
 */
#include "protocol/exchange_cycle.h"

#include <algorithm>
#include <exception>

namespace halvane {

// A run that ended early fails the step it ended at and all later ones, on top of those skipped:
// with endedAtStep 5 and step 2 skipped, 2, 5 and 6 fail while 3 does not.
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

// Not a plain query, as it may set lost_. A requested stop returns before the silence is measured,
// so it is not turned into a lost link.
bool ExchangeCycle::Ended() {
    if (ctx_.LinkState().PortLost == 1 && running_) {
        lost_ = true;
        return true;
    }
    if (ctx_.stop.Requested()) {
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
    // Counting from the later of the two keeps a line that was quiet before the run from being
    // given up at its start: last byte at 1,000, start at 60,000 and now 61,000 make 1,000 ms of
    // silence.
    const std::int64_t heard = std::max<std::int64_t>(link.LastByteTickMs, startTickMs_);
    if (ctx_.pump.TickMs() - heard >= ctx_.bounds.linkLostSilenceMs) {
        lost_ = true;
    }
}

ReplyVerdict ExchangeCycle::WaitForReply() {
    const int poll = ctx_.SlowLink() ? kSlowLinkReplyPollMs : kReplyPollMs;
    while (!verdict_ && ctx_.replyGuard.IsActive()) {
        if (Ended()) {
            ctx_.replyGuard.Stop();
            ctx_.replyMatcher.Disable();
            return lost_ ? ReplyVerdict::Lost : ReplyVerdict::Aborted;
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
    // A guard that stopped without leaving a verdict counts as silence.
    return verdict_.value_or(ReplyVerdict::Silent);
}

bool ExchangeCycle::HandleStepReply(const std::string& reply) {
    if (!running_ || sequence_ == nullptr || counter_ == nullptr) {
        return false;
    }
    sequence_->HandleReply(*counter_, reply);
    return true;
}

// Sends once, with no repeat. verdict_ is cleared again afterwards so that one channel's verdict
// cannot pass for that of the whole step.
void ExchangeCycle::SendPerChannelCommand(const std::string& command, const std::string& status,
                                          SequenceKind kind) {
    if (Ended()) {
        return;
    }
    TLinkState& link = ctx_.LinkState();
    link.PerChannelExchange = 1;
    ctx_.replyGuard.Start();
    ctx_.Status(0, status);
    verdict_.reset();
    ctx_.replyMatcher.Enable();
    ctx_.Status(1, command);
    // One channel's reply, whatever it is, leaves the step on its next channel.
    if (ctx_.Transmit(command)) {
        WaitForReply();
    } else {
        ctx_.replyGuard.Stop();
        ctx_.FlushBoth();
    }
    verdict_.reset();
    link.PerChannelExchange = 0;
    const bool slow = ctx_.SlowLink();
    const int pause = kind == SequenceKind::Read ? (slow ? 1000 : 0) : (slow ? 2000 : 500);
    ctx_.pump.WaitWithMessages(pause);
}

SequenceResult ExchangeCycle::Run(StepSequence& sequence) {
    SequenceResult result;
    // Waits handle events, so a handler could call Run again; that call returns at once and leaves
    // the running sequence alone.
    if (running_) {
        return result;
    }
    running_ = true;
    const bool read = sequence.Kind() == SequenceKind::Read;
    TLinkState& link = ctx_.LinkState();
    int& counter = read ? link.ExchangeStep : link.WriteStep;
    sequence_ = &sequence;
    counter_ = &counter;
    // Clears the run's state on every way out, exceptions included; otherwise HandleStepReply
    // could reach a sequence and a counter whose run is over.
    struct RunningScope {
        ExchangeCycle& cycle;
        ~RunningScope() {
            cycle.running_ = false;
            cycle.sequence_ = nullptr;
            cycle.counter_ = nullptr;
            cycle.verdict_.reset();
        }
    } runningScope{*this};
    result.ran = true;
    result.readingsVerified = ctx_.verifyReadings && read;
    lost_ = false;
    startTickMs_ = ctx_.pump.TickMs();

    LineBusyGuard busy(link);
    ctx_.ui.SetBusy(true);
    link.CandidatesStep = 0;
    link.ConfirmCandidates.clear();
    link.MisfitCandidates.clear();
    const unsigned long long damagedBefore = link.DamagedReplies;

    link.Phase = read ? LinkPhase::Reading : LinkPhase::Writing;
    const int limit = sequence.Limit();
    if (read) {
        ctx_.Config().InstrumentErrors = 0;
    } else {
        link.ExchangeStep = kStepWriting; // as observers know a write by
    }
    counter = 1;
    bool stopped = false;
    // Steps in a row whose every send met silence.
    int silentSteps = 0;

    while (counter < limit && !Ended()) {
        if (link.Phase == LinkPhase::Stopped) {
            stopped = true; // the program is closing
            break;
        }
        int attempted = -1;
        PreparedStep attemptedStep;
        ReplyVerdict verdict = ReplyVerdict::Silent;
        const unsigned long long bytesBefore = link.BytesReceived;
        for (int send = 1; send <= kSendsPerStep; ++send) {
            link.AttemptCount = send + 1;
            ctx_.replyGuard.Start();
            // An exception from building or sending the command costs one send. The catch block
            // sets attempted, so that after the last send the step is booked as given up instead
            // of being tried forever.
            try {
                std::optional<PreparedStep> prepared;
                // An empty result means the step has nothing to send: the counter moves on without
                // using up a send. A repeat calls Prepare again, so the command is built afresh.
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
                verdict_.reset();
                ctx_.replyMatcher.Enable();
                ctx_.Status(1, link.PendingCommand);
                if (!ctx_.Transmit(link.PendingCommand)) {
                    ctx_.replyGuard.Stop();
                    ctx_.FlushBoth();
                    verdict = ReplyVerdict::Silent;
                    continue;
                }
                verdict = WaitForReply();
                if (verdict == ReplyVerdict::Aborted || verdict == ReplyVerdict::Lost) {
                    break;
                }
                ctx_.pump.WaitWithMessages(sequence.SettlingPauseMs(ctx_.SlowLink()));
                // A reply that came late, within the pause, still counts.
                verdict = verdict_.value_or(verdict);
            } catch (const std::exception&) {
                // A command that cannot be built or sent: this attempt is over.
                attempted = counter;
                ctx_.replyGuard.Stop();
                ctx_.FlushBoth();
                verdict = ReplyVerdict::Silent;
                continue;
            }
            // An answer ends the repeats, a refusal only from LastRefusedSend on; silence uses up
            // all the sends.
            if (verdict == ReplyVerdict::Answered ||
                (verdict == ReplyVerdict::Refused && send >= sequence.LastRefusedSend())) {
                break;
            }
        }
        if (attempted > 0) {
            link.AttemptCount = kStepFinished; // as observers know a finished step by
        }

        if (Ended()) {
            // The step that was waiting never got its answer.
            result.endedAtStep = attempted > 0 ? attempted : counter;
            break;
        }
        // If the counter moved during the exchange, nothing is booked and the loop goes on from
        // its new value.
        if (attempted > 0 && counter == attempted) {
            if (verdict == ReplyVerdict::Answered) {
                result.lastAnsweredStep = attempted;
                result.lastAnsweredStatus = attemptedStep.status;
                result.lastAnsweredCommand = attemptedStep.command;
                silentSteps = 0;
            } else {
                // Refused to the end, or never a usable reply: given up.
                result.skippedSteps.push_back(counter);
                if (verdict != ReplyVerdict::Refused) {
                    result.failedSteps.push_back(counter);
                }
                // A single byte, even of a garbled reply, shows that the line is alive and
                // restarts the count.
                silentSteps = link.BytesReceived == bytesBefore ? silentSteps + 1 : 0;
                ctx_.replyMatcher.Disable();
            }
            ++counter;
            if (silentSteps >= kLinkLostSilentSteps) {
                lost_ = true;
                // The counter has already moved on: silence that reaches the limit at step 7 gives
                // endedAtStep 8, with 7 itself in skippedSteps.
                result.endedAtStep = counter;
                break;
            }
        }
    }
    ctx_.replyGuard.Stop();
    if (link.Phase == LinkPhase::Stopped) {
        stopped = true;
    }
    result.linkLost = lost_;
    // A lost link outranks a stop, and a stop that arrives after the last step was booked cancels
    // nothing, as counter has then reached limit.
    result.cancelled = !lost_ && ctx_.stop.Requested() && counter < limit;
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
    // A Stopped phase set during the run is kept, since turning it into Idle would hide that the
    // program is closing.
    if (link.Phase != LinkPhase::Stopped) {
        link.Phase = result.linkLost || result.cancelled ? LinkPhase::Stopped : LinkPhase::Idle;
    }
    result.instrumentErrors = ctx_.Config().InstrumentErrors;
    result.damagedReplies = static_cast<int>(link.DamagedReplies - damagedBefore);
    return result;
}

} // namespace halvane
