/*
 * Derives a new display window's geometry, screen number and channel mask from the main window's
 * state, and updates that state as windows open. MaskToReplay must be called before FinishOpening,
 * which clears the buffer's mask. Masks use bit n for slot n in both SlotsToChoose and
 * MaskAfterChannelAction.
 */
#include "app/display_opening.h"

#include <algorithm>

namespace halvane::app {

WindowGeometry GeometryForOpening(const MainWindowState& state, DisplayKind kind) {
    if (state.OpenedFromMenu != 0) {
        return {0, 0, 320, kind == DisplayKind::Simple ? 120 : 240};
    }
    const DisplayRestoreBuffer& b = state.RestoreBuffer;
    return {b.Top, b.Left, b.Width, b.Height};
}

WindowGeometry FitIntoArea(WindowGeometry window, int areaWidth, int areaHeight) {
    if (areaWidth <= 0 || areaHeight <= 0) {
        return window;
    }
    // Size comes before position, because the position bounds subtract it: in an area 640 wide,
    // Width 800 at Left 700 becomes Width 640 at Left 0.
    window.Width = std::clamp(window.Width, 1, areaWidth);
    window.Height = std::clamp(window.Height, 1, areaHeight);
    window.Left = std::clamp(window.Left, 0, areaWidth - window.Width);
    window.Top = std::clamp(window.Top, 0, areaHeight - window.Height);
    return window;
}

int TakeScreenNumber(MainWindowState& state) {
    const int screen = ++state.NextScreenNumber;
    // The table only grows here, so masks of windows already open are kept.
    if (state.WindowChannelMasks.size() < static_cast<std::size_t>(screen)) {
        state.WindowChannelMasks.resize(static_cast<std::size_t>(screen), 0);
    }
    return screen;
}

std::uint32_t MaskToReplay(const MainWindowState& state, DisplayKind kind, bool compactFamily,
                           std::uint32_t compactDisplayMask) {
    if (compactFamily && UsesCompactDisplayMask(kind)) {
        return compactDisplayMask;
    }
    return state.OpenedFromMenu != 0 ? 0U : state.RestoreBuffer.ChannelMask;
}

std::vector<int> SlotsToChoose(std::uint32_t mask, int channelCount) {
    std::vector<int> slots;
    // A negative count chooses nothing, and the upper bound keeps the shift within the mask's 32
    // bits.
    const int count = std::clamp(channelCount, 0, kChannelSlots);
    for (int slot = 0; slot < count; ++slot) {
        if ((mask >> slot) & 1U) {
            slots.push_back(slot);
        }
    }
    return slots;
}

void FinishOpening(MainWindowState& state) {
    state.RestoreBuffer.ChannelMask = 0;
    state.WindowChannelMasks.push_back(0);
}

std::uint32_t MaskAfterChannelAction(DisplayKind kind, std::uint32_t mask, int slot) {
    if (slot < 0 || slot >= kChannelSlots) {
        return mask;
    }
    const std::uint32_t bit = 1U << slot;
    // Slot 3 on mask 5 gives 8 in a simple display and 13 in the others, where a second action
    // returns it to 5.
    return kind == DisplayKind::Simple ? bit : (mask ^ bit);
}

std::string ChannelActionCaption(std::string_view name, std::string_view unit) {
    std::string caption(name);
    caption += " ;";
    caption += unit;
    return caption;
}

std::array<bool, 3> SensorListsShown(int channelCount) {
    // 10 channels show one list, 11 show two and 21 show all three.
    return {true, channelCount > 10, channelCount > 20};
}

bool ShowsNewestOnChoice(DisplayKind kind, const MainWindowState& state, int sampleCount) {
    return (kind == DisplayKind::Simple || kind == DisplayKind::LastData) && state.FileDisplayMode == 1 &&
           sampleCount > 0;
}

} // namespace halvane::app
