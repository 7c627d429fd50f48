// RunInstrument: starts sampling. From then on every line the instrument sends is a data
// line, caught by the reply matcher in line framing and re-armed after each.

#include "protocol/family_b_write.h"
#include "protocol/protocol_engine.h"

namespace halvane {

bool ProtocolEngine::RunInstrument() {
    TLinkState& link = state_.Link;
    const TInstrumentConfig& config = state_.Config;
    LineBusyGuard busy(link);
    ctx_.ui.SetBusy(true);
    keepAlive_->Stop(); // no keep-alive while the instrument runs

    if (!ctx_.CompactFamily()) {
        link.PendingCommand = "#028\r\n";
    } else if (const std::string mode = VeskModeArgument(config); !mode.empty()) {
        link.PendingCommand = mode + "\r\n";
    }
    // Another sampling mode sends the previous command again.

    if (ctx_.SlowLink()) {
        ctx_.pump.WaitWithMessages(2000);
    }
    ctx_.FlushBoth();
    ctx_.pump.LetMessagesRun();
    ctx_.Status(0, "Run Instrument");
    link.ExchangeStep = kStepRunning; // as observers know a running instrument by
    link.Phase = LinkPhase::Running;  // what arrives now are data lines
    replyMatcher_.SetLineFraming();
    replyMatcher_.Enable();
    ctx_.Status(1, link.PendingCommand);
    const bool sent = ctx_.Transmit(link.PendingCommand);
    if (!sent) {
        ctx_.FlushBoth();
    }
    if (!sent) {
        link.Phase = LinkPhase::Idle;
    }
    ctx_.pump.WaitWithMessages(2000);
    ctx_.Status(0, "Instrument Running");
    ctx_.Status(1, "");
    ctx_.ui.SetBusy(false);
    return sent;
}

} // namespace halvane
