#include "transfer/zmodem_link_reception.h"

#include <algorithm>

#include "protocol/link_operations.h"

namespace halvane {
namespace {

// Gives the line back to its previous owner and clears the transfer flag on every path
// out of a reception.
class LineLoan {
public:
    LineLoan(Link& link, ByteSink* borrower, TLinkState& linkState)
        : link_(link), previous_(link.CurrentByteSink()), linkState_(linkState) {
        link_.SetByteSink(borrower);
        BeginTransfer(linkState_);
    }
    ~LineLoan() {
        EndTransfer(linkState_);
        link_.SetByteSink(previous_);
    }
    LineLoan(const LineLoan&) = delete;
    LineLoan& operator=(const LineLoan&) = delete;

private:
    Link& link_;
    ByteSink* previous_;
    TLinkState& linkState_;
};

} // namespace

ZmodemLinkReception::ZmodemLinkReception(Link& link, Pump& pump, TLinkState& linkState)
    : link_(link), pump_(pump), linkState_(linkState) {}

ZmodemLinkReception::~ZmodemLinkReception() = default;

ZmodemResult ZmodemLinkReception::Receive(ZmodemSink& sink, const ReceptionSettings& settings,
                                          const std::function<bool()>& cancelRequested) {
    const int step = std::max(settings.settleDelayMs, 1);
    LineLoan loan(link_, this, linkState_);
    ZmodemReceiverOptions options;
    options.slowLink = settings.slowLink;
    options.giveUpAfterMs = settings.handshakeWaitMs;
    ZmodemReceiver receiver(options, sink, [this](std::string_view bytes) { SendToLine(bytes); });
    sendFailed_ = false;
    receiver_ = &receiver;
    struct Detach {
        ZmodemReceiver*& receiver;
        ~Detach() { receiver = nullptr; }
    } detach{receiver_};

    receiver.Start(pump_.TickMs());
    while (!receiver.Finished()) {
        if (sendFailed_ || (cancelRequested && cancelRequested())) {
            receiver.Cancel(pump_.TickMs());
            break;
        }
        const std::int64_t now = pump_.TickMs();
        std::int64_t wait = step;
        if (const auto deadline = receiver.NextDeadline()) {
            wait = std::clamp<std::int64_t>(*deadline - now, 1, step);
        }
        // Ends at the end of the session, not at the next step.
        pump_.WaitUntil([&] { return receiver.Finished() || sendFailed_; }, static_cast<int>(wait));
        receiver.Tick(pump_.TickMs());
    }
    receiver_ = nullptr;

    ZmodemResult result = receiver.Result();
    if (sendFailed_) {
        result.outcome = ZmodemOutcome::Failed;
        result.reason = "The port refused the transfer's replies: " + link_.LastError();
    }
    if (result.outcome != ZmodemOutcome::Completed && !sendFailed_) {
        LetTailRunOut(settings);
    }
    ClearLine(settings);
    return result;
}

void ZmodemLinkReception::LetTailRunOut(const ReceptionSettings& settings) {
    const int step = std::max(settings.settleDelayMs, 1);
    const std::int64_t start = pump_.TickMs();
    lastByteMs_ = std::max(lastByteMs_, start - settings.drainQuietMs / 2);
    while (pump_.TickMs() - lastByteMs_ < settings.drainQuietMs &&
           pump_.TickMs() - start < settings.drainLimitMs) {
        pump_.WaitWithMessages(step);
    }
    link_.FlushInput();
}

void ZmodemLinkReception::ClearLine(const ReceptionSettings& settings) {
    // The settling delays after the four writes wait for what they stand for and no
    // longer: after a CAN run, that the run has left the port; after a line end, that the
    // instrument's prompt has come back (its interpreter is listening again). An
    // instrument that sends no prompt gets the whole delay, as does a port that never
    // reports its output sent.
    if (link_.OutputPending() < kPortOutputBufferSize) {
        const std::string cans(kFinishCanRun, '\x18');
        for (const char* text : {cans.c_str(), "\r\n", cans.c_str(), "\r\n"}) {
            link_.Send(text);
            if (text[0] == '\r') {
                const unsigned long long prompts = promptsAfterSession_;
                pump_.WaitUntil([&] { return promptsAfterSession_ > prompts; }, settings.settleDelayMs);
            } else {
                pump_.WaitUntil([&] { return link_.OutputPending() == 0; }, settings.settleDelayMs);
            }
        }
        link_.FlushOutput();
    }
    // The last delay stays whole: the instrument may still be answering the second CAN
    // line (a prompt that came early may have been its answer to the first), and an
    // answer that arrived after it would be taken for the reply to the next command.
    pump_.WaitWithMessages(settings.settleDelayMs);
}

void ZmodemLinkReception::OnBytes(std::string_view bytes) {
    lastByteMs_ = pump_.TickMs();
    // Bytes after the end of the session (the instrument answering the CAN runs) belong
    // to nobody: the matchers must not take them for replies.
    if (receiver_ != nullptr && !receiver_->Finished()) {
        receiver_->Feed(bytes, pump_.TickMs());
    } else {
        promptsAfterSession_ += static_cast<unsigned long long>(std::count(bytes.begin(), bytes.end(), '>'));
    }
}

void ZmodemLinkReception::SendToLine(std::string_view bytes) {
    if (!link_.Send(bytes)) {
        sendFailed_ = true;
    }
}

} // namespace halvane
