/*
 * Spaces out repaints by handing out one delay at a time: after SampleTaken returns one, further
 * samples get nullopt until Shown is called.
 */
#include "app/repaint_pacer.h"

#include <algorithm>

namespace halvane::app {

RepaintLane LaneOf(DisplayKind kind) {
    return kind == DisplayKind::Graph || kind == DisplayKind::Profile ? RepaintLane::Charts
                                                                      : RepaintLane::Tables;
}

std::int64_t RepaintIntervalMs(RepaintLane lane) {
    return lane == RepaintLane::Charts ? kChartRepaintIntervalMs : kRepaintIntervalMs;
}

std::optional<std::int64_t> RepaintPacer::SampleTaken(std::int64_t tickMs) {
    if (scheduled_) {
        return std::nullopt;
    }
    scheduled_ = true;
    if (!lastShown_) {
        return 0;
    }
    // A clock that went back (or a long gap) shows at once.
    const std::int64_t since = tickMs - *lastShown_;
    // At an interval of 100, last shown at 1000, a sample at 1030 waits 70 and one at 1250 waits
    // 0.
    return since < 0 ? 0 : std::max<std::int64_t>(0, intervalMs_ - since);
}

void RepaintPacer::Shown(std::int64_t tickMs) {
    scheduled_ = false;
    lastShown_ = tickMs;
}

} // namespace halvane::app
