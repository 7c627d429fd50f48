// ParseReplyA / ParseReplyB: what every reply packet goes through before and after its
// family's step handler. A reply holding "ERROR" is counted against the step; any other
// reply is handled by what ExchangeStep says it is (a read step's answer, a write
// acknowledgement, a data line) and finishes the step.

#include <exception>

#include "protocol/protocol_engine.h"
#include "protocol/reply_text.h"

namespace halvane {

void ProtocolEngine::ParseReplyA() {
    ParseReply(false);
}

void ProtocolEngine::ParseReplyB() {
    ParseReply(true);
}

bool ProtocolEngine::HandleReadReply(bool compact, int step) {
    const std::string& reply = state_.Link.LastReply;
    return compact ? HandleFamilyBReadReply(ctx_, step, reply) : HandleFamilyAReadReply(ctx_, step, reply);
}

void ProtocolEngine::ParseReply(bool compact) {
    TLinkState& link = state_.Link;
    const int step = link.ExchangeStep;
    const int readLimit = compact ? kFamilyBReadLimit : kFamilyAReadLimit;
    const bool readStep = step >= 1 && step < readLimit;
    const bool perChannel = link.PerChannelExchange == 1;
    // Family B keeps panel 1 for the logger version while identifying.
    const bool showReply = !(compact && step == 1);

    replyGuard_->Stop();
    if (showReply) {
        ctx_.Status(1, link.LastReply);
    }

    if (Contains(link.LastReply, "ERROR")) {
        if (showReply) {
            ctx_.Status(1, "ERROR!");
        }
        if (perChannel) {
            // One channel's command failed; the step goes on with the next channel.
        } else if (step == kStepRunning) {
            link.AttemptCount = 1;
        } else if (step == kStepWriting) {
            // A write the instrument refuses is skipped at once.
            cycle_.NoteRefusedStep(link.WriteStep);
            link.WriteStep += 1;
            link.AttemptCount = kStepFinished;
        } else if (readStep) {
            // Family B refuses a command it does not know twice, family A five times.
            const int lastSend = compact ? 3 : kStepFinished;
            if (link.AttemptCount == lastSend) {
                cycle_.NoteRefusedStep(step);
                link.ExchangeStep += 1;
                link.AttemptCount = kStepFinished;
            }
        }
        ctx_.FlushBoth();
        replyMatcher_.Disable();
        return;
    }

    try {
        if (step == kStepRunning) {
            if (compact) {
                replyMatcher_.SetLineFraming();
            }
            if (dataHandler_ != nullptr) {
                dataHandler_->OnDataLine(link.LastReply);
            }
        } else if (step == kStepWriting) {
            ctx_.Status(0, "Set Parameter");
            if (!perChannel) {
                link.WriteStep += 1;
            }
        } else if (readStep) {
            HandleReadReply(compact, step);
            if (!perChannel) {
                link.ExchangeStep += 1;
            }
        }
        replyMatcher_.Disable();
        if (!perChannel) {
            link.AttemptCount = kStepFinished;
        }
    } catch (const ReplyMisfit&) {
        // Treated as no reply: nothing was stored, and the command goes again at once;
        // the cycle gives the step up when no send is left.
        ctx_.FlushBoth();
        replyMatcher_.Disable();
    } catch (const std::exception&) {
        ctx_.AddError(kErrorUnknown);
        if (!perChannel) {
            if (step >= kStepWriting || (compact && step >= kFamilyBReadLimit)) {
                link.WriteStep += 1;
            } else if (readStep && link.AttemptCount == kStepFinished) {
                cycle_.NoteRefusedStep(step);
                link.ExchangeStep += 1;
            }
        }
        ctx_.FlushBoth();
        replyMatcher_.Disable();
    }
}

} // namespace halvane
