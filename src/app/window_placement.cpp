/*
 * Computes sizes and positions for display windows from plain numbers, leaving the opening to the
 * caller. OpeningSize settles how big a window is, CascadePlacement then finds it a free corner
 * among the open ones, and DefaultLayout tiles three windows over an area on its own. The first
 * two take an area side of 0 or less as no limit, whereas DefaultLayout returns no windows for it.
 */
#include "app/window_placement.h"

#include <algorithm>
#include <cstdlib>

namespace halvane::app {
namespace {

std::uint32_t Bit(int slot) {
    return std::uint32_t{1} << slot;
}

bool HasSlot(const ChannelStore& store, int slot) {
    return slot >= 0 && slot < store.ChannelCount();
}

} // namespace

WindowSize OpeningSize(DisplayKind kind, WindowSize content, int areaWidth, int areaHeight) {
    // The minimum is applied first and the area last, so the area wins: a graph in an area 300
    // wide opens 300 wide, not 320.
    WindowSize size{std::max(320, content.Width),
                    std::max(kind == DisplayKind::Simple ? 120 : 240, content.Height)};
    if (areaWidth > 0) {
        size.Width = std::min(size.Width, areaWidth);
    }
    if (areaHeight > 0) {
        size.Height = std::min(size.Height, areaHeight);
    }
    return size;
}

WindowGeometry CascadePlacement(const std::vector<WindowGeometry>& open, WindowSize size, int areaWidth,
                                int areaHeight) {
    WindowGeometry placed{0, 0, size.Width, size.Height};
    const auto taken = [&open](int left, int top) {
        return std::any_of(open.begin(), open.end(), [&](const WindowGeometry& w) {
            // A corner is taken when another lies less than 13 away in both directions, so a
            // window nudged a little still blocks its place.
            return std::abs(w.Left - left) < kCascadeStep / 2 && std::abs(w.Top - top) < kCascadeStep / 2;
        });
    };
    // Bounded by the number of open windows: each step passes at most one of them.
    for (std::size_t step = 0; step <= open.size() && taken(placed.Left, placed.Top); ++step) {
        // With windows at 0,0 and 26,26 the new one lands at 52,52.
        placed.Left += kCascadeStep;
        placed.Top += kCascadeStep;
    }
    const bool fits = (areaWidth <= 0 || placed.Left + size.Width <= areaWidth) &&
                      (areaHeight <= 0 || placed.Top + size.Height <= areaHeight);
    // The top-left corner is the last resort and is used even when a window already stands there.
    if (!fits || taken(placed.Left, placed.Top)) {
        placed.Left = 0;
        placed.Top = 0;
    }
    return placed;
}

std::vector<LayoutWindow> DefaultLayout(const ChannelStore& store, WindowSize lastDataSize, int areaWidth,
                                        int areaHeight) {
    // Stays within the 30 mask bits that RestoreBufferFromEntry accepts for a stored display.
    const int count = std::min(store.ChannelCount(), 30);
    if (count <= 0 || areaWidth <= 0 || areaHeight <= 0) {
        return {};
    }
    std::uint32_t every = 0;
    for (int slot = 0; slot < count; ++slot) {
        every |= Bit(slot);
    }
    std::uint32_t graph = 0;
    for (const int slot : {store.PressureIndex, store.TemperatureIndex}) {
        // Must come before Bit(), because shifting by a negative slot is undefined.
        if (HasSlot(store, slot)) {
            graph |= Bit(slot);
        }
    }
    if (graph == 0) {
        // A store with a single channel has no slot 1 to show.
        graph = count > 1 ? Bit(0) | Bit(1) : Bit(0);
    }

    const int topWidth = std::clamp(lastDataSize.Width, std::min(320, areaWidth), areaWidth * 2 / 3);
    // In an area 600 high the range is 160 to 300: a measured height of 0 gives 160, and 500 gives
    // 300.
    const int topHeight = std::clamp(lastDataSize.Height, std::min(160, areaHeight / 2), areaHeight / 2);
    // Each geometry reads top, left, width, height. In an area of 900 x 600 with a last-data
    // window of 400 x 200, the scroll window starts at left 400 and is 500 wide, and the graph
    // starts at top 200 and is 400 high.
    return {
        {DisplayKind::LastData, every, {0, 0, topWidth, topHeight}},
        {DisplayKind::Scroll, every, {0, topWidth, areaWidth - topWidth, topHeight}},
        {DisplayKind::Graph, graph, {topHeight, 0, areaWidth, areaHeight - topHeight}},
    };
}

} // namespace halvane::app
