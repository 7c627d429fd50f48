/*
 * Wires the port, router, matchers and timers together through callbacks and runs the
 * configuration sequences. Bytes from the port pass through the router to both matchers; a
 * complete reply is stored in LastReply and parsed for the family that CompactFamily names. Reads
 * and writes build a sequence on the shared context and let the exchange cycle run it, so the
 * state those callbacks change is the state the sequence works with.
 */
#include "protocol/protocol_engine.h"

#include "protocol/reply_text.h"

namespace halvane {

// ctx_ binds references to the matchers and the created timers, and cycle_ is built on ctx_, so
// the members must stay declared in this order.
ProtocolEngine::ProtocolEngine(InstrumentState& state, Pump& pump, TimerFactory& timers, Link& port, Ui& ui,
                               const Clock& clock, StopToken& stop, const ProtocolBounds& bounds)
    : state_(state), port_(port), replyMatcher_(kMaxReplyBytes), lineMatcher_(kMaxLineBytes),
      router_(replyMatcher_, lineMatcher_), replyGuard_(timers.CreateTimer()),
      keepAlive_(timers.CreateTimer()), interruptTick_(timers.CreateTimer()),
      ctx_{state,         pump,         port,         ui,          clock,           stop,
           replyMatcher_, lineMatcher_, *replyGuard_, *keepAlive_, *interruptTick_, bounds},
      cycle_(ctx_) {
    replyMatcher_.SetCommandFraming();
    replyMatcher_.SetHandler([this](const std::string& packet) { OnReplyPacket(packet); });
    // While interrupting every line counts: the acknowledgement may follow an empty line.
    lineMatcher_.SetLineFraming();
    lineMatcher_.SetRearmAfterPacket(true);
    lineMatcher_.SetHandler([this](const std::string& line) { OnLinePacket(line); });

    replyGuard_->SetInterval(bounds.replyGuardMs);
    replyGuard_->SetHandler([this] { OnReplyGuardTimeout(); });
    keepAlive_->SetInterval(kKeepAliveMs);
    keepAlive_->SetHandler([this] { OnKeepAliveTick(); });
    interruptTick_->SetInterval(bounds.interruptTickMs);
    interruptTick_->SetHandler([this] { OnInterruptTick(); });

    router_.SetArrivalObserver([this](std::string_view bytes) {
        state_.Link.BytesReceived += bytes.size();
        state_.Link.LastByteTickMs = ctx_.pump.TickMs();
        if (!bytes.empty()) {
            promptLast_ = bytes.back() == '>';
        }
        if (spottingFrames_) {
            frameSpotter_.Feed(bytes);
        }
    });
    port_.SetByteSink(&router_);
    port_.SetLostListener([this](const std::string& reason) {
        state_.Link.PortLost = 1;
        if (linkLostHandler_) {
            linkLostHandler_(reason);
        }
    });
}

// The port is only referenced and may outlive the engine, so it must not keep the pointer to
// router_ or the listener that captures this.
ProtocolEngine::~ProtocolEngine() {
    port_.SetByteSink(nullptr);
    port_.SetLostListener(nullptr);
}

SequenceResult ProtocolEngine::ReadConfigA() {
    FamilyARead sequence(ctx_);
    return cycle_.Run(sequence);
}

SequenceResult ProtocolEngine::ReadConfigB() {
    FamilyBRead sequence(ctx_);
    return cycle_.Run(sequence);
}

SequenceResult ProtocolEngine::WriteConfigA() {
    FamilyAWrite sequence(ctx_);
    return cycle_.Run(sequence);
}

SequenceResult ProtocolEngine::WriteConfigB() {
    FamilyBWrite sequence(ctx_);
    return cycle_.Run(sequence);
}

SequenceResult ProtocolEngine::ReadConfig() {
    return state_.Config.CompactFamily == InstrumentFamily::Vesk ? ReadConfigB() : ReadConfigA();
}

SequenceResult ProtocolEngine::WriteConfig() {
    return state_.Config.CompactFamily == InstrumentFamily::Vesk ? WriteConfigB() : WriteConfigA();
}

SequenceResult ProtocolEngine::ShortReadConfig() {
    state_.Link.ReadScope = 1;
    return ReadConfig();
}

void ProtocolEngine::UseCommandFraming() {
    replyMatcher_.Disable();
    replyMatcher_.SetCommandFraming();
}

void ProtocolEngine::DisableMatchers() {
    for (PacketMatcher* matcher : {&replyMatcher_, &lineMatcher_}) {
        // Events run between tries may enable a matcher again, so the check is repeated; ten tries
        // bound the loop.
        for (int tries = 0; matcher->IsEnabled() && tries < 10; ++tries) {
            matcher->Disable();
            ctx_.pump.LetMessagesRun();
        }
    }
}

void ProtocolEngine::Halt() {
    // The abort and the Stopped phase come first because DisableMatchers lets events run:
    // OnReplyPacket re-arms the reply matcher only in the Running phase.
    RequestAbort();
    state_.Link.Phase = LinkPhase::Stopped;
    state_.Link.ExchangeStep = kStepStopped; // as observers know a stopped link by
    DisableMatchers();
    keepAlive_->Stop();
    replyGuard_->Stop();
    interruptTick_->Stop();
}

void ProtocolEngine::OnReplyPacket(const std::string& packet) {
    // Stored before parsing, since the family parsers take the reply from LastReply and not from
    // an argument.
    state_.Link.LastReply = TrimReply(packet);
    state_.Link.LastReplyArrival = router_.CurrentArrival();
    port_.FlushOutput();
    if (state_.Config.CompactFamily == InstrumentFamily::Vesk) {
        ParseReplyB();
    } else {
        ParseReplyA();
    }
    // The reply matcher disables itself after each packet; while the instrument streams, it is
    // enabled here for the next one.
    if (state_.Link.Phase == LinkPhase::Running) {
        replyMatcher_.Enable();
    }
}

void ProtocolEngine::OnReplyGuardTimeout() {
    replyGuard_->Stop();
    ctx_.FlushBoth();
}

// A tick can come while Transmit waits between two characters; LineBusyDepth is then above zero,
// which keeps the "#" out of the half-sent command.
void ProtocolEngine::OnKeepAliveTick() {
    const TLinkState& link = state_.Link;
    // Never in the middle of someone else's use of the line.
    if (link.TransferInProgress != 0 || link.LineBusyDepth > 0) {
        return;
    }
    port_.Send("#\r\n");
}

} // namespace halvane
