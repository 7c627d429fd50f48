/*
 * Checks the three waits in turn and stops at the first one out of range, so the error names a
 * single option. An unset wait keeps the value ProtocolBounds starts with.
 */
#include "app/protocol_bound_choices.h"

#include <cmath>
#include <sstream>

namespace halvane::app {
namespace {

// Milliseconds of a value within its range; nullopt (and the message) otherwise.
std::optional<std::int64_t> Milliseconds(double seconds, const BoundSecondsRange& range, std::string& error) {
    // NaN compares false with both limits and would pass without the finite test. The limits
    // themselves are accepted.
    if (!std::isfinite(seconds) || seconds < range.least || seconds > range.most) {
        std::ostringstream text;
        text << range.option << " must be from " << range.least << " to " << range.most << " seconds";
        error = text.str();
        return std::nullopt;
    }
    // Rounds to the nearest millisecond: 0.5 seconds gives 500.
    return std::llround(seconds * 1000.0);
}

} // namespace

std::optional<ProtocolBounds> ChooseProtocolBounds(const BoundSeconds& seconds, std::string& error) {
    ProtocolBounds bounds;
    if (seconds.replySeconds) {
        const auto ms = Milliseconds(*seconds.replySeconds, kReplyTimeoutRange, error);
        if (!ms) {
            return std::nullopt;
        }
        // The range ends at 3600 seconds, so at most 3,600,000 reaches the cast, which fits an
        // int.
        bounds.replyGuardMs = static_cast<int>(*ms);
    }
    if (seconds.interruptSeconds) {
        const auto ms = Milliseconds(*seconds.interruptSeconds, kInterruptTimeRange, error);
        if (!ms) {
            return std::nullopt;
        }
        bounds.interruptTickMs = static_cast<int>(*ms);
    }
    if (seconds.silenceSeconds) {
        const auto ms = Milliseconds(*seconds.silenceSeconds, kSilenceLimitRange, error);
        if (!ms) {
            return std::nullopt;
        }
        bounds.linkLostSilenceMs = *ms;
    }
    return bounds;
}

} // namespace halvane::app
