#include "transfer/zmodem_link_reception.h"

#include <algorithm>
#include <optional>
#include <vector>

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
                                          const std::function<bool()>& cancelRequested,
                                          const std::function<void()>& whileLineSettles) {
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
    ClearLine(settings, whileLineSettles);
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

void ZmodemLinkReception::ClearLine(const ReceptionSettings& settings,
                                    const std::function<void()>& whileLineSettles) {
    // The settling delays after the four writes wait for what they stand for and no
    // longer: after a CAN run, that the run has left the port; after a line end, that the
    // instrument's prompt has come back (its interpreter is listening again). An
    // instrument that sends no prompt gets the whole delay, as does a port that never
    // reports its output sent.
    //
    // When each line end went out and when the prompt that ended its wait came.
    std::vector<std::int64_t> lineEndSent;
    std::vector<std::int64_t> answered;
    if (link_.OutputPending() < kPortOutputBufferSize) {
        const std::string cans(kFinishCanRun, '\x18');
        for (const char* text : {cans.c_str(), "\r\n", cans.c_str(), "\r\n"}) {
            link_.Send(text);
            if (text[0] == '\r') {
                lineEndSent.push_back(pump_.TickMs());
                const unsigned long long prompts = promptsAfterSession_;
                if (pump_.WaitUntil([&] { return promptsAfterSession_ > prompts; }, settings.settleDelayMs)) {
                    answered.push_back(lastPromptMs_);
                }
            } else {
                pump_.WaitUntil([&] { return link_.OutputPending() == 0; }, settings.settleDelayMs);
            }
        }
        link_.FlushOutput();
    }
    // The last delay is the instrument's time to finish answering. A prompt that came
    // early may have been the one it gives when its transfer ends, or its answer to one
    // of our receiver's last frames, and the next one its late answer to the first line
    // end, with the answer to the second still on its way: taken for the reply to the
    // next command, that would refuse it. Counting prompts cannot tell these apart, so
    // the delay ends early only when every line end was answered and the line has then
    // been quiet for the longest answer time seen plus the time from the first answer to
    // the last line end (an answer still on its way comes sooner than that).
    const std::int64_t end = pump_.TickMs() + std::max(settings.settleDelayMs, 0);
    std::optional<std::int64_t> quietMs;
    if (!lineEndSent.empty() && answered.size() == lineEndSent.size()) {
        std::int64_t longest = 0;
        for (std::size_t i = 0; i < answered.size(); ++i) {
            longest = std::max(longest, answered[i] - lineEndSent[i]);
        }
        quietMs = std::max<std::int64_t>(longest + (lineEndSent.back() - answered.front()), 1);
    }
    // Our own work counts toward the quiet time: the instrument is not waiting for it.
    if (whileLineSettles) {
        whileLineSettles();
    }
    for (;;) {
        const std::int64_t now = pump_.TickMs();
        const std::int64_t until = quietMs ? std::min(end, lastByteMs_ + *quietMs) : end;
        if (now >= until) {
            break;
        }
        const unsigned long long arrivals = arrivals_;
        pump_.WaitUntil([&] { return arrivals_ != arrivals; }, static_cast<int>(until - now));
    }
}

void ZmodemLinkReception::OnBytes(std::string_view bytes) {
    lastByteMs_ = pump_.TickMs();
    ++arrivals_;
    // Bytes after the end of the session (the instrument answering the CAN runs) belong
    // to nobody: the matchers must not take them for replies.
    if (receiver_ != nullptr && !receiver_->Finished()) {
        receiver_->Feed(bytes, pump_.TickMs());
    } else {
        const auto prompts = static_cast<unsigned long long>(std::count(bytes.begin(), bytes.end(), '>'));
        if (prompts > 0) {
            promptsAfterSession_ += prompts;
            lastPromptMs_ = lastByteMs_;
        }
    }
}

void ZmodemLinkReception::SendToLine(std::string_view bytes) {
    if (!link_.Send(bytes)) {
        sendFailed_ = true;
    }
}

} // namespace halvane
