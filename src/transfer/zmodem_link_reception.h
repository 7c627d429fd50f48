#pragma once
// One Zmodem reception on the instrument's serial line. While it runs, TransferInProgress
// is set (the keep-alive stays silent) and every byte from the line goes to the receiver
// instead of the packet matchers; the receiver's bytes go out through the line and it is
// ticked from the pump, so timer and port events keep being handled meanwhile. Every wait
// is bounded: the receiver gives up after its handshake wait without a valid frame.
//
// When a session was cancelled or failed, the sender may still be sending what its
// buffers held; that tail is let run out (bounded) before anything else is sent, so the
// next command reaches the instrument's prompt and not the old transfer.
//
// When the session is over, whatever its outcome, the line is cleared for the command
// interpreter: two runs of 25 CAN characters, each followed by CR LF, with the settling
// delay after each, then one more settling delay before TransferInProgress is cleared.
// The delays after the four writes end early at the event they wait for (the run sent,
// the prompt back); the last one ends once the instrument has nothing left to answer.

#include <cstdint>
#include <functional>
#include <string>

#include "protocol/link.h"
#include "protocol/link_state.h"
#include "protocol/pump.h"
#include "transfer/zmodem_receiver.h"

namespace halvane {

// The output buffer of the port; when this much is still waiting, the CAN runs are not
// sent (they could not get through).
inline constexpr std::size_t kPortOutputBufferSize = 4096;
inline constexpr int kFinishCanRun = 25;

struct ReceptionSettings {
    // The ZmodemSlowLink switch: pause before each header we send.
    bool slowLink = false;
    // LinkSettleDelayMs: the step of the waits and the pause after each finishing write.
    int settleDelayMs = 100;
    // How long the sender may stay silent (about 60 s, the handshake wait).
    std::int64_t handshakeWaitMs = 60000;
    // After a session that did not complete, the sender's tail (what its buffers still
    // held) is let run out: the line must stay quiet this long, waiting at most drainLimitMs.
    std::int64_t drainQuietMs = 500;
    std::int64_t drainLimitMs = 30000;
};

class ZmodemLinkReception final : private ByteSink {
public:
    ZmodemLinkReception(Link& link, Pump& pump, TLinkState& linkState);
    ~ZmodemLinkReception() override;
    ZmodemLinkReception(const ZmodemLinkReception&) = delete;
    ZmodemLinkReception& operator=(const ZmodemLinkReception&) = delete;

    // Runs one session into `sink` and returns when it has finished and the line has been
    // cleared. `cancelRequested` is asked after each wait; true cancels the transfer.
    // `whileLineSettles` is work of our own (storing what came) that runs once, after the
    // line ends have been answered, while the last settling delay passes.
    ZmodemResult Receive(ZmodemSink& sink, const ReceptionSettings& settings,
                         const std::function<bool()>& cancelRequested = {},
                         const std::function<void()>& whileLineSettles = {});

private:
    void OnBytes(std::string_view bytes) override;
    void OnInputFlushed() override {}
    void SendToLine(std::string_view bytes);
    void ClearLine(const ReceptionSettings& settings, const std::function<void()>& whileLineSettles);
    void LetTailRunOut(const ReceptionSettings& settings);

    Link& link_;
    Pump& pump_;
    TLinkState& linkState_;
    ZmodemReceiver* receiver_ = nullptr; // while a session runs
    bool sendFailed_ = false;
    std::int64_t lastByteMs_ = 0; // when the line last brought something
    // Prompts (">") that came after the session ended: the instrument answering the
    // line ends of the CAN runs.
    unsigned long long promptsAfterSession_ = 0;
    std::int64_t lastPromptMs_ = 0;
    unsigned long long arrivals_ = 0; // reads from the line, to wake a wait for quiet
};

} // namespace halvane
