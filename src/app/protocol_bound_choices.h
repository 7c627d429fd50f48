#pragma once
// The protocol's waits as the user sets them (halvane-cli and halvane take the same three
// options, in seconds): the reply guard, the interrupt time (per rate in a baud search)
// and the lost-link silence. What is left unset keeps the standard value.
//
//     std::string error;
//     const auto bounds = app::ChooseProtocolBounds({.replySeconds = 5.0}, error);
//     if (!bounds) { ... error says which value and its range ... }

#include <optional>
#include <string>

#include "protocol/protocol_bounds.h"

namespace halvane::app {

struct BoundSecondsRange {
    const char* option; // the option's name on both command lines
    double least;
    double most;
};

inline constexpr BoundSecondsRange kReplyTimeoutRange{"--reply-timeout", 0.5, 3600.0};
inline constexpr BoundSecondsRange kInterruptTimeRange{"--interrupt-time", 3.0, 3600.0};
inline constexpr BoundSecondsRange kSilenceLimitRange{"--silence-limit", 1.0, 86400.0};

struct BoundSeconds {
    std::optional<double> replySeconds;
    std::optional<double> interruptSeconds;
    std::optional<double> silenceSeconds;
};

// The bounds with the given values in place of the standard ones; nullopt with `error`
// ("--reply-timeout must be from 0.5 to 3600 seconds") when a value is out of its range.
std::optional<ProtocolBounds> ChooseProtocolBounds(const BoundSeconds& seconds, std::string& error);

} // namespace halvane::app
