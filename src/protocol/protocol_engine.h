#pragma once
// The instrument link and command protocol of both instrument families, on any line,
// pump and timers. One engine serves the GUI, the command line and the tests; it never
// opens a window: status texts and the busy cursor go through the Ui.
//
// Everything runs on one thread. Long operations (interrupting, reads, writes, baud
// changes) return when done; while they wait, timer ticks and packets are handled
// through the pump. Packet handlers never start an operation themselves.

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "protocol/data_line_handler.h"
#include "protocol/exchange_cycle.h"
#include "protocol/family_a_read.h"
#include "protocol/family_a_write.h"
#include "protocol/family_b_read.h"
#include "protocol/family_b_write.h"
#include "protocol/packet_matcher.h"
#include "protocol/packet_router.h"
#include "protocol/protocol_context.h"
#include "protocol/zmodem_frame_spotter.h"

namespace halvane {

// Rates of the baud search, fastest first (BaudSearchIndex counts through them).
inline constexpr std::array<int, 7> kBaudSearchRates = {115200, 57600, 38400, 19200, 9600, 4800, 2400};
// The search gives up once this index is due.
inline constexpr int kBaudSearchEnd = 6;

// What follows an interrupt the instrument acknowledged.
enum class AfterInterrupt {
    Identify, // the two-command identification that tells the family (connecting)
    Nothing,  // the instrument is known already (stopping a run, changing the baud rate)
};

// Longest reply the reply matcher collects before it drops it (a file table of some ten
// thousand files fits); longest line while interrupting.
inline constexpr std::size_t kMaxReplyBytes = 2 * 1024 * 1024;
inline constexpr std::size_t kMaxLineBytes = 64 * 1024;

class ProtocolEngine {
public:
    // `stop` ends what runs when the operator stops it; its owner clears it again.
    ProtocolEngine(InstrumentState& state, Pump& pump, TimerFactory& timers, Link& port, Ui& ui,
                   const Clock& clock, StopToken& stop, const ProtocolBounds& bounds = {});
    ~ProtocolEngine();
    ProtocolEngine(const ProtocolEngine&) = delete;
    ProtocolEngine& operator=(const ProtocolEngine&) = delete;

    // Receives the data lines of a running instrument (may be null: lines are dropped).
    void SetDataLineHandler(DataLineHandler* handler) { dataHandler_ = handler; }

    // Ends whatever runs within a bounded time: an interrupt or baud search gives up at
    // its next round (about two seconds), a sequence at its next poll, ending as
    // cancelled. Stays in force until ClearAbort(); an operation started meanwhile ends
    // at once. Safe to call from an event handler while an operation waits.
    // The token is its owner's (the application's operations); the engine only asks and
    // looks.
    void RequestAbort() { ctx_.stop.Request(); }
    void ClearAbort() { ctx_.stop.Clear(); }
    bool AbortRequested() const { return ctx_.stop.Requested(); }

    // Called when the port goes away under the open line, after every wait has been told
    // to end as a lost link.
    void SetLinkLostHandler(std::function<void(const std::string&)> handler) {
        linkLostHandler_ = std::move(handler);
    }
    bool PortLost() const { return state_.Link.PortLost == 1; }

    // "Verify readings": readings whose damage their shape cannot show are asked until two
    // replies agree. Off unless the operator turns it on: each such step is sent again.
    void SetVerifyReadings(bool on) { ctx_.verifyReadings = on; }
    bool VerifyReadings() const { return ctx_.verifyReadings; }
    LinkPhase Phase() const { return state_.Link.Phase; }

    // --- operations -------------------------------------------------------------------
    // Brings the instrument into command mode; an acknowledged interrupt is followed by
    // what `after` says. True when the instrument acknowledged.
    bool InterruptInstrument(AfterInterrupt after);

    SequenceResult ReadConfigA();
    SequenceResult ReadConfigB();
    SequenceResult WriteConfigA();
    SequenceResult WriteConfigB();
    // The family's read or write, chosen by CompactFamily.
    SequenceResult ReadConfig();
    SequenceResult WriteConfig();
    // The family's short read: the identity and what the request flags ask for (the
    // read-back after a write or an erase).
    SequenceResult ShortReadConfig();

    // Starts sampling; data lines follow (replies are dispatched as data lines from now
    // on). False only when the command could not be sent.
    bool RunInstrument();

    // Tells the instrument to switch to BaudRate, follows with the port and interrupts
    // again at the new rate (without identifying it again). True when the instrument
    // answered at the new rate.
    bool ChangeInstrumentBaud();
    // Steps the baud search to the next rate (called by the interrupt tick).
    void TryNextBaudRate();
    // Close, re-rate to BaudRate and reopen the port, letting events run between.
    bool RestartPortAtBaudRate();

    // Puts the reply matcher back into command framing, disabled.
    void UseCommandFraming();
    // The program closes: nothing may continue and no reply re-arms a matcher. Every
    // operation is told to stop, the matchers are disabled and the timers stopped.
    void Halt();
    // Disables both packet matchers (retrying while either still reports enabled).
    void DisableMatchers();

    // --- events -----------------------------------------------------------------------
    void OnReplyPacket(const std::string& packet);
    void OnLinePacket(const std::string& line);
    void OnReplyGuardTimeout();
    void OnKeepAliveTick();
    void OnInterruptTick();
    // Reply handlers of the two families; LastReply holds the reply.
    void ParseReplyA();
    void ParseReplyB();

    // --- parts ------------------------------------------------------------------------
    InstrumentState& State() { return state_; }
    ProtocolContext& Context() { return ctx_; }
    PacketMatcher& ReplyMatcher() { return replyMatcher_; }
    PacketMatcher& LineMatcher() { return lineMatcher_; }
    Timer& ReplyGuard() { return *replyGuard_; }
    Timer& KeepAlive() { return *keepAlive_; }
    Timer& InterruptTick() { return *interruptTick_; }
    const ProtocolBounds& Bounds() const { return ctx_.bounds; }
    bool SequenceRunning() const { return cycle_.Running(); }
    // The identification read that followed the last successful interrupt.
    const SequenceResult& LastIdentification() const { return lastIdentification_; }
    // The last interrupt heard Zmodem frames instead of a prompt (a transfer the program
    // did not finish was still running) and sent the cancel sequence.
    bool StrayTransferCancelled() const { return strayTransferCancelled_; }

private:
    void ParseReply(bool compact);
    void Identify();
    bool CancelStrayTransfer();

    InstrumentState& state_;
    Link& port_;
    PacketMatcher replyMatcher_;
    PacketMatcher lineMatcher_;
    PacketRouter router_;
    std::unique_ptr<Timer> replyGuard_;
    std::unique_ptr<Timer> keepAlive_;
    std::unique_ptr<Timer> interruptTick_;
    ProtocolContext ctx_;
    ExchangeCycle cycle_;
    DataLineHandler* dataHandler_ = nullptr;
    bool inInterruptTick_ = false;
    // The interrupt in progress is given up (every rate tried, or the instrument is still
    // powering up).
    bool interruptGivenUp_ = false;
    SequenceResult lastIdentification_;
    ZmodemFrameSpotter frameSpotter_;
    bool spottingFrames_ = false;
    bool strayTransferCancelled_ = false;
    int strayCancels_ = 0;
    // "ERROR" lines heard while interrupting: the answer a line end is waited for.
    unsigned long long errorLinesHeard_ = 0;
    // The last byte received was the instrument's ">" prompt: its answer is complete.
    bool promptLast_ = false;
    std::function<void(const std::string&)> linkLostHandler_;
};

} // namespace halvane
