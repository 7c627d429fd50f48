#pragma once
// What every part of the protocol works with: the shared state, the line, the two packet
// matchers, the three timers, the pump and the operator's status bar.

#include <string>
#include <string_view>

#include "core/date_time.h"
#include "core/stop_token.h"
#include "core/ui.h"
#include "protocol/instrument_state.h"
#include "protocol/link.h"
#include "protocol/packet_matcher.h"
#include "protocol/protocol_bounds.h"
#include "protocol/pump.h"

namespace halvane {

inline constexpr int kKeepAliveMs = 180'000;   // Timer3
inline constexpr int kCharacterPacingMs = 200; // family B takes one character at a time
inline constexpr int kReplyPollMs = 100;
inline constexpr int kSlowLinkReplyPollMs = 1000;

struct ProtocolContext {
    InstrumentState& state;
    Pump& pump;
    Link& port;
    Ui& ui;
    const Clock& clock;
    StopToken& stop;             // the operator's stop, owned by whoever starts operations
    PacketMatcher& replyMatcher; // ApdDataPacket1
    PacketMatcher& lineMatcher;  // ApdDataPacket2
    Timer& replyGuard;           // Timer2
    Timer& keepAlive;            // Timer3
    Timer& interruptTick;        // Timer4
    ProtocolBounds bounds;       // the waits the timers and the silence watch use
    // Every reading whose damage its shape cannot show (free texts, serial numbers, file
    // tables) is asked until two replies agree: for noisy links, on the operator's word.
    bool verifyReadings = false;

    TInstrumentConfig& Config() { return state.Config; }
    const TInstrumentConfig& Config() const { return state.Config; }
    TLinkState& LinkState() { return state.Link; }
    const TLinkState& LinkState() const { return state.Link; }
    ChannelStore& Store() { return state.Store; }
    const ChannelStore& Store() const { return state.Store; }

    void Status(int panel, const std::string& text) { ui.SetStatus(panel, text); }
    bool SlowLink() const { return state.Config.IsSlowLink(); }
    bool CompactFamily() const { return state.Config.CompactFamily == InstrumentFamily::Vesk; }

    // Sends a command the way the instrument's family takes it: family A as one string,
    // family B one character at a time with a pause after each. False when the line
    // refused the bytes.
    bool Transmit(std::string_view text);
    void FlushBoth();
    void AddError(std::int32_t bit) { state.Config.InstrumentErrors |= bit; }
};

} // namespace halvane
