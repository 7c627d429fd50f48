#pragma once
// Saving the open windows as a "User Display" of the settings file and opening them again.
// The main window implements DisplayHost; the rules (entry order, defaults, what a window
// that is not a display stores, which kind a stored name opens) live here.

#include <optional>
#include <string>
#include <vector>

#include "app/display_kind.h"
#include "app/main_window_state.h"
#include "settings/settings_file.h"

namespace halvane::app {

// A child window of the main window as a user display stores it.
struct ChildWindowInfo {
    std::string FormName;            // "MDIGraph", "MDIGraph_1", a wizard page's name ...
    std::optional<DisplayKind> Kind; // set for the five display kinds
    // Geometry always; channel mask, colour and font of a display window (graph and
    // profile windows give colour 0 and the main window's font).
    DisplayRestoreBuffer Values;
};

class DisplayHost {
public:
    virtual ~DisplayHost() = default;
    // Closes every display window of the five kinds, from the last child to the first.
    virtual void CloseDisplayWindows() = 0;
    // Opens a display window as a restore does (OpenedFromMenu clear): it takes the
    // restore buffer of the state.
    virtual void OpenDisplayWindow(DisplayKind kind) = 0;
    // Every child window, display or not, from the one furthest back to the front one.
    virtual std::vector<ChildWindowInfo> ChildWindowsBackToFront() const = 0;
    // The captions of the "User Display 1" and "User Display 2" menu items (index 1 or 2).
    virtual std::string UserDisplayCaption(int index) const = 0;
    virtual void SetUserDisplayCaption(int index, const std::string& caption) = 0;
};

// A settings file can name any number of windows; a restore opens at most this many.
constexpr int kMaxRestoredWindows = 64;

// The restore buffer for one stored entry: missing keys take their defaults, and values a
// window cannot take (not a number, a negative size, a colour outside 0 .. 0xFFFFFF, a
// font size outside 1 .. 500) are replaced by the default of their key.
DisplayRestoreBuffer RestoreBufferFromEntry(const UserDisplayEntry& entry);

// The user display that the given children make, entry 1 being the window furthest back.
// A child that is not a display window stores its own name and geometry and repeats the
// channel mask, colour and font of the entry before it.
UserDisplay UserDisplayFromChildren(const std::string& formName,
                                    const std::vector<ChildWindowInfo>& children);

struct RestoreResult {
    int WindowsOpened = 0;
    int EntriesSkipped = 0; // entries naming no display kind
    int EntriesIgnored = 0; // entries beyond kMaxRestoredWindows
    // The current user display has never been saved (no "Form Screens" in the file).
    bool NeverSaved = false;
};

// Closes the display windows, sets both menu captions from the stored names, then fills
// the restore buffer for each entry of the current user display and opens what it names.
RestoreResult RestoreUserDisplay(MainWindowState& state, const HalvaneSettings& settings, DisplayHost& host);

// Opens the display windows that are open now once more, in the same stacking order, with
// the same geometry, channels, colour and font, so that each fills itself again from the
// store (after the store's content or channel set changed). Wizard pages and other
// children stay as they are. Returns the number of windows opened.
int ReopenDisplayWindows(MainWindowState& state, DisplayHost& host);

// The user display the main window stores when the program closes: its display windows
// only (a wizard page or the upload window is no part of a layout), entry 1 the one
// furthest back. nullopt when no display window is open, so that the stored user display
// stays as it was rather than being emptied.
std::optional<UserDisplay> UserDisplayAtClose(const std::string& formName,
                                              const std::vector<ChildWindowInfo>& children);

} // namespace halvane::app
