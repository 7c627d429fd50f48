#pragma once
// Where display windows open and how big they are: a window opened from the "Display Type"
// menu cascades below the ones already open, at a size that shows what it holds, and the
// first entry into the display screens without a saved user display gets a tiled layout
// (a last-data window, a scroll window and a graph of pressure and temperature).

#include <cstdint>
#include <vector>

#include "app/display_kind.h"
#include "app/display_opening.h"
#include "core/channel_store.h"

namespace halvane::app {

// Each cascaded window stands this far right of and below the one before it: enough to
// leave the title bar of the one behind in sight.
constexpr int kCascadeStep = 26;

struct WindowSize {
    int Width = 0;
    int Height = 0;
};

// The size a window opened from the menu takes: at least the standard 320 x 240 (simple
// display 320 x 120) and what its content needs (`content`, the window's own measure,
// 0 where it has none), at most the area.
WindowSize OpeningSize(DisplayKind kind, WindowSize content, int areaWidth, int areaHeight);

// The top-left corner for a new window: the top-left of the area, or one step down and
// right of every open window's corner that already stands there; back to the top-left
// when the window would no longer fit.
WindowGeometry CascadePlacement(const std::vector<WindowGeometry>& open, WindowSize size, int areaWidth,
                                int areaHeight);

struct LayoutWindow {
    DisplayKind Kind = DisplayKind::LastData;
    std::uint32_t ChannelMask = 0;
    WindowGeometry Geometry;
};

// The default layout for the channels of the store, tiled over the area: the last-data
// window at the top left at `lastDataSize` (its columns and rows, kept within two thirds
// of the width and half the height), the scroll window beside it over the rest of the
// width, and the graph of pressure and temperature below both. The last-data and scroll
// windows show every channel; the graph pressure and temperature, or the first two
// channels when the instrument has neither. No channels: no windows.
std::vector<LayoutWindow> DefaultLayout(const ChannelStore& store, WindowSize lastDataSize, int areaWidth,
                                        int areaHeight);

} // namespace halvane::app
