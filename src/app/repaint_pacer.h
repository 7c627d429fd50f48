#pragma once
// When the display windows show what they have taken. Data lines may come 16 or more
// times a second, but a screen read by eye gains nothing from more than about ten
// repaints a second, and repainting is what costs: the windows take every sample as it
// comes and are shown together at most once per interval. The first sample after a quiet
// spell is shown at once, so a slow instrument's windows never lag behind it.

#include <cstdint>
#include <optional>

namespace halvane::app {

inline constexpr std::int64_t kRepaintIntervalMs = 100;

class RepaintPacer {
public:
    // A window took a sample at `tickMs`: how long from now to show the windows, or
    // nullopt when a showing is already on its way.
    std::optional<std::int64_t> SampleTaken(std::int64_t tickMs);
    // The windows were shown at `tickMs`.
    void Shown(std::int64_t tickMs);
    bool Due() const { return scheduled_; }

private:
    bool scheduled_ = false;
    std::optional<std::int64_t> lastShown_;
};

} // namespace halvane::app
