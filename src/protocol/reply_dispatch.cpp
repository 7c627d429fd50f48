// ParseReplyA / ParseReplyB: what every reply packet goes through. While the instrument
// runs a reply is a data line; while a sequence runs it belongs to the step waiting for
// it, and the wait is told how it was judged (answered, refused, misfit). The sequence,
// not this dispatch, decides what the step does next.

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

void ProtocolEngine::ParseReply(bool compact) {
    TLinkState& link = state_.Link;
    const bool running = link.Phase == LinkPhase::Running;
    // Family B keeps panel 1 for the logger version while identifying.
    const bool showReply = !(compact && link.Phase == LinkPhase::Reading && link.ExchangeStep == 1);

    replyGuard_->Stop();
    if (showReply) {
        ctx_.Status(1, link.LastReply);
    }

    if (Contains(link.LastReply, "ERROR")) {
        if (showReply) {
            ctx_.Status(1, "ERROR!");
        }
        if (running) {
            link.AttemptCount = 1; // the run goes on
        }
        cycle_.NoteVerdict(ReplyVerdict::Refused);
        ctx_.FlushBoth();
        replyMatcher_.Disable();
        return;
    }

    try {
        if (running) {
            if (compact) {
                replyMatcher_.SetLineFraming();
            }
            if (dataHandler_ != nullptr) {
                dataHandler_->OnDataLine(link.LastReply);
            }
        } else {
            cycle_.HandleStepReply(link.LastReply);
        }
        replyMatcher_.Disable();
        cycle_.NoteVerdict(ReplyVerdict::Answered);
    } catch (const ReplyMisfit&) {
        // Treated as no reply: nothing was stored, and the command goes again at once;
        // the cycle gives the step up when no send is left.
        ctx_.FlushBoth();
        replyMatcher_.Disable();
        cycle_.NoteVerdict(ReplyVerdict::Misfit);
    } catch (const std::exception&) {
        ctx_.AddError(kErrorUnknown);
        ctx_.FlushBoth();
        replyMatcher_.Disable();
        cycle_.NoteVerdict(ReplyVerdict::Misfit);
    }
}

} // namespace halvane
