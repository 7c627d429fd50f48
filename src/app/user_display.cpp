/*
 * Converts between open windows and the key-and-text entries of a stored user display, and drives
 * a DisplayHost to close and reopen windows. Saving runs from the child list through
 * UserDisplayFromChildren; restoring runs each entry through RestoreBufferFromEntry into
 * state.RestoreBuffer and then asks the host to open the window. That buffer is the only channel
 * by which a window gets its values, so it must be filled before each open. Entry order is
 * stacking order, back to front, in both directions.
 */
#include "app/user_display.h"

#include <charconv>
#include <cstdint>
#include <string_view>

namespace halvane::app {

namespace {

// The whole text must be a number: "12px", " 12", "+5", an empty text and a value too large for
// long long all give nullopt, as does a missing key.
std::optional<long long> ParseInteger(const UserDisplayEntry& entry, const char* stem) {
    const auto found = entry.find(stem);
    if (found == entry.end()) {
        return std::nullopt;
    }
    const std::string& text = found->second;
    long long value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    const auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || end != last) {
        return std::nullopt;
    }
    return value;
}

int IntInRange(const UserDisplayEntry& entry, const char* stem, long long low, long long high, int fallback) {
    const auto value = ParseInteger(entry, stem);
    // The range is checked on the long long, before the cast, so a huge stored number cannot wrap
    // round into an acceptable int.
    return (value && *value >= low && *value <= high) ? static_cast<int>(*value) : fallback;
}

constexpr long long kMaxCoordinate = 100000;
constexpr long long kMaxSize = 16384;
constexpr long long kMaxColour = 0xFFFFFF;
// The low 30 bits, one for each channel slot from 0 to 29.
constexpr std::uint32_t kChannelBits = (1U << 30) - 1;

std::string Text(long long value) {
    return std::to_string(value);
}

} // namespace

DisplayRestoreBuffer RestoreBufferFromEntry(const UserDisplayEntry& entry) {
    // Left untouched as the source of the defaults, while `b` is filled in.
    const DisplayRestoreBuffer d;
    DisplayRestoreBuffer b;
    b.Top = IntInRange(entry, "Form Top ", -kMaxCoordinate, kMaxCoordinate, d.Top);
    b.Left = IntInRange(entry, "Form Left ", -kMaxCoordinate, kMaxCoordinate, d.Left);
    b.Height = IntInRange(entry, "Form Height ", 1, kMaxSize, d.Height);
    b.Width = IntInRange(entry, "Form Width ", 1, kMaxSize, d.Width);
    b.Color = static_cast<std::uint32_t>(
        IntInRange(entry, "Form Color ", 0, kMaxColour, static_cast<int>(d.Color)));
    // An empty name counts as missing, so the default font stays.
    if (const auto name = entry.find("Font Name "); name != entry.end() && !name->second.empty()) {
        b.FontName = name->second;
    }
    b.FontCharSet = IntInRange(entry, "Font CharSet ", 0, 255, d.FontCharSet);
    b.FontColor = static_cast<std::uint32_t>(
        IntInRange(entry, "Font Color ", 0, kMaxColour, static_cast<int>(d.FontColor)));
    b.FontSize = IntInRange(entry, "Font Size ", 1, 500, d.FontSize);
    b.FontStyle = IntInRange(entry, "Font Style ", 0, 15, d.FontStyle);
    // Unlike the other keys, a missing or unusable mask becomes 0 and not the buffer's own
    // default.
    b.ChannelMask =
        static_cast<std::uint32_t>(IntInRange(entry, "Action Flag ", 0, kChannelBits, 0)) & kChannelBits;
    return b;
}

UserDisplay UserDisplayFromChildren(const std::string& formName,
                                    const std::vector<ChildWindowInfo>& children) {
    UserDisplay display;
    display.FormName = formName;
    display.Stored = true;         // saved, even when no window is open
    DisplayRestoreBuffer previous; // what a first entry that is no display repeats
    for (const ChildWindowInfo& child : children) {
        // Only mask, colours and font come from `v`; the geometry further down is read from the
        // child itself. For a graph followed by a wizard page, the page's entry carries the
        // graph's font and its own position.
        const DisplayRestoreBuffer& v = child.Kind ? child.Values : previous;
        UserDisplayEntry entry;
        // The trailing space is part of each key. RestoreBufferFromEntry and RestoreUserDisplay
        // look the keys up in exactly this spelling, so change both sides together.
        entry["Form Style "] = child.FormName;
        entry["Action Flag "] = Text(v.ChannelMask);
        entry["Form Color "] = Text(v.Color);
        entry["Font Name "] = v.FontName;
        entry["Font CharSet "] = Text(v.FontCharSet);
        entry["Font Color "] = Text(v.FontColor);
        entry["Font Size "] = Text(v.FontSize);
        entry["Font Style "] = Text(v.FontStyle);
        entry["Form Top "] = Text(child.Values.Top);
        entry["Form Left "] = Text(child.Values.Left);
        entry["Form Height "] = Text(child.Values.Height);
        entry["Form Width "] = Text(child.Values.Width);
        display.Entries.push_back(std::move(entry));
        // Children that are no display leave `previous` alone, so two of them in a row both repeat
        // the last display before them.
        if (child.Kind) {
            previous = child.Values;
        }
    }
    return display;
}

RestoreResult RestoreUserDisplay(MainWindowState& state, const HalvaneSettings& settings, DisplayHost& host) {
    RestoreResult result;
    host.CloseDisplayWindows();
    host.SetUserDisplayCaption(1, settings.Displays[0].FormName);
    host.SetUserDisplayCaption(2, settings.Displays[1].FormName);
    // Any index other than 2 means display 1, which also keeps the array access below within its
    // two entries.
    const int index = state.UserDisplayIndex == 2 ? 2 : 1;
    const UserDisplay& display = settings.Displays[index - 1];
    result.NeverSaved = !display.Stored;
    int entryNumber = 0;
    for (const UserDisplayEntry& entry : display.Entries) {
        // Entries that open nothing use up the limit too: of 70 entries the first 64 are handled
        // and EntriesIgnored ends at 6.
        if (++entryNumber > kMaxRestoredWindows) {
            ++result.EntriesIgnored;
            continue;
        }
        state.RestoreBuffer = RestoreBufferFromEntry(entry);
        const auto style = entry.find("Form Style ");
        // An entry without a style is looked up as "MDIFont". One name can yield several kinds,
        // and all of them open from the same buffer.
        const std::vector<DisplayKind> kinds = KindsNamedBy(style != entry.end() ? style->second : "MDIFont");
        if (kinds.empty()) {
            ++result.EntriesSkipped;
        }
        for (const DisplayKind kind : kinds) {
            host.OpenDisplayWindow(kind);
            ++result.WindowsOpened;
        }
    }
    return result;
}

int ReopenDisplayWindows(MainWindowState& state, DisplayHost& host) {
    std::vector<ChildWindowInfo> displays;
    // The list has to be taken before the windows are closed, since it holds the only copy of
    // their values. Opening in the same back-to-front order rebuilds the stacking.
    for (ChildWindowInfo& child : host.ChildWindowsBackToFront()) {
        if (child.Kind) {
            displays.push_back(std::move(child));
        }
    }
    host.CloseDisplayWindows();
    const int openedFromMenu = state.OpenedFromMenu;
    state.OpenedFromMenu = 0; // each window takes what the buffer holds for it
    for (const ChildWindowInfo& display : displays) {
        state.RestoreBuffer = display.Values;
        host.OpenDisplayWindow(*display.Kind);
    }
    // Put back for the caller; RestoreBuffer, by contrast, keeps the values of the last window
    // reopened.
    state.OpenedFromMenu = openedFromMenu;
    return static_cast<int>(displays.size());
}

std::optional<UserDisplay> UserDisplayAtClose(const std::string& formName,
                                              const std::vector<ChildWindowInfo>& children) {
    std::vector<ChildWindowInfo> displays;
    for (const ChildWindowInfo& child : children) {
        if (child.Kind) {
            displays.push_back(child);
        }
    }
    if (displays.empty()) {
        return std::nullopt;
    }
    // With only displays passed on, each entry stores its own values and nothing is repeated from
    // a neighbour.
    return UserDisplayFromChildren(formName, displays);
}

} // namespace halvane::app
