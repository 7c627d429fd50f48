/*
 * Walks the measured channels and sends their commands one by one, returning the last one for the
 * cycle to send.
 */
#include "protocol/per_channel.h"

#include <algorithm>

namespace halvane {

int PerChannelCount(const ChannelStore& store) {
    // The name list also holds calculated channels, which have nothing to exchange.
    return std::clamp(std::min(store.MeasuredChannelCount, store.ChannelCount()), 0, MaxChannels);
}

std::optional<PreparedStep> PreparePerChannelStep(ProtocolContext& ctx, ExchangeCycle& cycle,
                                                  SequenceKind kind, const std::string& status,
                                                  const std::function<std::string(int slot)>& command) {
    const int n = PerChannelCount(ctx.Store());
    if (n == 0) {
        return std::nullopt;
    }
    if (ctx.Store().ChannelCount() >= 2 && n >= 2) {
        // With n = 4, slots 0 to 2 are sent here and slot 3 is returned.
        for (int slot = 0; slot <= n - 2; ++slot) {
            const std::string text = command(slot);
            if (text.empty()) {
                continue;
            }
            // Must name the slot before its command goes out, since the reply belongs to that
            // channel.
            ctx.LinkState().UserCalChannel = slot;
            cycle.SendPerChannelCommand(text, status, kind);
        }
    }
    ctx.LinkState().UserCalChannel = n - 1;
    std::string last = command(n - 1);
    if (last.empty()) {
        // The commands of the earlier channels have already been sent by now.
        return std::nullopt;
    }
    return PreparedStep{status, std::move(last)};
}

} // namespace halvane
