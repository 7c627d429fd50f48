#pragma once
// The rules every display window follows when it opens and when the operator picks a
// channel from its right-click menu. The windows call these; nothing here needs a widget.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/display_kind.h"
#include "app/main_window_state.h"

namespace halvane::app {

constexpr int kChannelSlots = 30;
constexpr int kNoChannel = 30; // DataNumber / DataNumberArray entry of an unchosen slot

struct WindowGeometry {
    int Top = 0;
    int Left = 0;
    int Width = 320;
    int Height = 240;
};

// From the menu: top-left, 320 x 240 (simple display 320 x 120); otherwise the restore
// buffer's geometry.
WindowGeometry GeometryForOpening(const MainWindowState& state, DisplayKind kind);

// Moves and shrinks a window so that it lies within an area of the given size: a window
// restored from a settings file written on a larger screen must not open out of reach.
WindowGeometry FitIntoArea(WindowGeometry window, int areaWidth, int areaHeight);

// Takes the next ScreenNumber (1 for the first window of the run; never reused) and makes
// sure WindowChannelMasks holds an entry for it before any channel is chosen.
int TakeScreenNumber(MainWindowState& state);

// The channel mask a new window replays: the Vesk series' standard channels in scroll and
// last-data windows, otherwise 0 from the menu and the restore buffer's mask when restored.
std::uint32_t MaskToReplay(const MainWindowState& state, DisplayKind kind, bool compactFamily,
                           std::uint32_t compactDisplayMask);

// The slots a replayed mask chooses, in ascending order; bits of slots without a channel
// are ignored.
std::vector<int> SlotsToChoose(std::uint32_t mask, int channelCount);

// Ends an opening: the buffer's mask is used up and the table grows by one entry.
void FinishOpening(MainWindowState& state);

// A channel action on a window's mask: the simple display shows exactly one channel, the
// other kinds toggle the slot.
std::uint32_t MaskAfterChannelAction(DisplayKind kind, std::uint32_t mask, int slot);

// Whether a window shows the store's newest sample as soon as its channels are chosen. The
// simple and last-data windows otherwise wait for the next sample, which never comes while
// a data file is displayed: they then show the file's last sample at once.
bool ShowsNewestOnChoice(DisplayKind kind, const MainWindowState& state, int sampleCount);

// "PRESSURE ;DBAR": the caption of a channel's menu entry.
std::string ChannelActionCaption(std::string_view name, std::string_view unit);

// Which of "Sensor List 1", "Sensor List 2" and "Sensor List 3" are shown for a count of
// defined channels (ten entries each; the first is always shown).
std::array<bool, 3> SensorListsShown(int channelCount);

} // namespace halvane::app
