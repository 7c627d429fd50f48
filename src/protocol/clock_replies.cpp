/*
 * Stores the raw text of a reply before parsing it, so the text is kept even when it cannot be
 * read, then writes the parsed values to the shared config or reports an error through the
 * context.
 */
#include "protocol/clock_replies.h"

#include "core/number_format.h"
#include "protocol/reply_text.h"

namespace halvane {

void ApplyClockReply(ProtocolContext& ctx, const std::string& reply) {
    TInstrumentConfig& config = ctx.Config();
    config.ClockText = reply;
    const auto clock = ParseDateTime(reply);
    if (!clock) {
        ctx.AddError(kErrorInstrumentTime);
        return;
    }
    config.InstrumentClock = *clock;
    config.ClockOffsetMs = DateTimeToMilliseconds(*clock) - DateTimeToMilliseconds(ctx.clock.Now());
}

void ApplyDelayedStartReply(ProtocolContext& ctx, const std::string& reply) {
    TInstrumentConfig& config = ctx.Config();
    TextCursor fields(reply);
    config.DelayStartText = std::string(fields.Take(";"));
    const auto enabled = ParseInteger(fields.Rest());
    const auto time = ParseDateTime(config.DelayStartText);
    // The two fields are judged apart, so a readable one is stored even when the other raises the
    // error.
    if (enabled) {
        config.DelayStartEnabled = static_cast<std::int32_t>(*enabled);
    }
    if (time) {
        // Times count in days, so the seconds are divided by 86,400: a warm-up of 864 s adds 0.01.
        config.DelayStartTime = *time + config.WarmUpSeconds / 86'400.0;
    }
    if (!enabled || !time) {
        ctx.AddError(kErrorAlarmTime);
    }
}

} // namespace halvane
