#pragma once
// When the display windows show what they have taken. Data lines may come 16 or more
// times a second, but a screen read by eye gains nothing from more than about ten
// repaints a second, and repainting is what costs: the windows take every sample as it
// comes and are shown together at most once per interval. The first sample after a quiet
// spell is shown at once, so a slow instrument's windows never lag behind it.

#include <cstdint>
#include <optional>

#include "app/display_kind.h"

namespace halvane::app {

inline constexpr std::int64_t kRepaintIntervalMs = 100;
// Redrawing a chart (every series, every value axis) costs many times what a table's new
// cells do, and a line of up to 1441 points moves little in a quarter of a second: charts
// are shown at most four times a second.
inline constexpr std::int64_t kChartRepaintIntervalMs = 250;

// Windows shown together at one interval: the tables (simple, scroll and last-data
// windows) and the charts (graph and profile windows).
enum class RepaintLane { Tables, Charts };
inline constexpr int kRepaintLanes = 2;
RepaintLane LaneOf(DisplayKind kind);
std::int64_t RepaintIntervalMs(RepaintLane lane);

class RepaintPacer {
public:
    explicit RepaintPacer(std::int64_t intervalMs = kRepaintIntervalMs) : intervalMs_(intervalMs) {}

    // A window took a sample at `tickMs`: how long from now to show the windows, or
    // nullopt when a showing is already on its way.
    std::optional<std::int64_t> SampleTaken(std::int64_t tickMs);
    // The windows were shown at `tickMs`.
    void Shown(std::int64_t tickMs);
    bool Due() const { return scheduled_; }
    std::int64_t IntervalMs() const { return intervalMs_; }

private:
    std::int64_t intervalMs_;
    bool scheduled_ = false;
    std::optional<std::int64_t> lastShown_;
};

} // namespace halvane::app
