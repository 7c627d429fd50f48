#pragma once
// The waits of the protocol a user may need to lengthen on an unusual link (a slow radio
// modem, a long cable through a multiplexer) or shorten on a quick one. The standard
// values are the program's own; the engine takes whatever it is given and the options of
// the programs check the ranges.

#include <cstdint>

namespace halvane {

inline constexpr int kReplyGuardMs = 20'000;      // Timer2
inline constexpr int kInterruptTickMs = 15'000;   // Timer4
inline constexpr int kLinkLostSilenceMs = 60'000; // a sequence or continuous run hearing nothing

struct ProtocolBounds {
    // How long a command's reply is waited for before the command is sent again.
    int replyGuardMs = kReplyGuardMs;
    // How long an interrupt tries before it gives up, and in a baud search how long each
    // rate is tried.
    int interruptTickMs = kInterruptTickMs;
    // A sequence (or a continuously sampling run) that hears no byte for this long has
    // lost its link.
    std::int64_t linkLostSilenceMs = kLinkLostSilenceMs;

    bool operator==(const ProtocolBounds&) const = default;
};

} // namespace halvane
