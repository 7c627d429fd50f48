#include "protocol/exchange_cycle.h"

#include <exception>

namespace halvane {

void ExchangeCycle::WaitForReply() {
    const int poll = ctx_.SlowLink() ? kSlowLinkReplyPollMs : kReplyPollMs;
    while (ctx_.replyGuard.IsActive()) {
        ctx_.Status(1, "Waiting For Reply");
        ctx_.pump.WaitWithMessages(poll);
        ctx_.pump.LetMessagesRun();
    }
}

void ExchangeCycle::SendPerChannelCommand(const std::string& command, const std::string& status,
                                          SequenceKind kind) {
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
    refused_.clear();

    TLinkState& link = ctx_.LinkState();
    LineBusyGuard busy(link);
    ctx_.ui.SetBusy(true);

    const bool read = sequence.Kind() == SequenceKind::Read;
    int& counter = read ? link.ExchangeStep : link.WriteStep;
    const int limit = sequence.Limit();
    if (read) {
        ctx_.Config().InstrumentErrors = 0;
    } else {
        link.ExchangeStep = kStepWriting;
    }
    counter = link.AbortRequested ? limit : 1;
    bool stopped = link.AbortRequested != 0;

    while (counter < limit) {
        if (!read && link.ExchangeStep == kStepStopped) {
            stopped = true;
            break;
        }
        link.AttemptCount = 1;
        int attempted = -1;
        do {
            link.AttemptCount += 1;
            ctx_.replyGuard.Start();
            try {
                std::optional<PreparedStep> prepared;
                while (counter < limit && !(prepared = sequence.Prepare(counter, *this))) {
                    link.PendingCommand.clear();
                    ++counter;
                }
                if (counter >= limit) {
                    break;
                }
                attempted = counter;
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
                ctx_.pump.WaitWithMessages(sequence.SettlingPauseMs(ctx_.SlowLink()));
            } catch (const std::exception&) {
                // A command that cannot be built or sent: this attempt is over.
                attempted = counter;
                ctx_.replyGuard.Stop();
                ctx_.FlushBoth();
            }
        } while (link.AttemptCount < kStepFinished);

        result.skippedSteps.insert(result.skippedSteps.end(), refused_.begin(), refused_.end());
        refused_.clear();
        // Still on the step that was sent, and no attempts left: give it up.
        if (counter < limit && counter == attempted) {
            result.skippedSteps.push_back(counter);
            ++counter;
            ctx_.replyMatcher.Disable();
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

    ctx_.Status(0, read ? "Instrument Interrogated" : "Instrument Setup Complete");
    ctx_.Status(1, "");
    ctx_.ui.SetBusy(false);
    result.completed = !stopped;
    result.instrumentErrors = ctx_.Config().InstrumentErrors;
    return result;
}

} // namespace halvane
