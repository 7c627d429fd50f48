#pragma once
// What the main window needs of a display window, and how display windows are made.
// Each kind registers a factory with the main window; a kind without one opens nothing.

#include <QWidget>

#include <functional>
#include <map>

#include "app/display_kind.h"
#include "app/main_window_state.h"

namespace halvane::gui {

class TMainForm;

class DisplayWindow : public QWidget {
public:
    using QWidget::QWidget;
    virtual app::DisplayKind Kind() const = 0;
    // The channel mask, colour and font a user display stores for the window (the main
    // window adds the geometry).
    virtual app::DisplayRestoreBuffer StoredValues() const = 0;
    // Takes the newest sample of the store and shows it at once.
    virtual void DataUpdate() = 0;
    // The main window's fan-out after each sample: takes the newest sample without
    // showing it yet, cheaply, since it runs inside the data line's handling. The main
    // window then shows what its windows took at a paced rate (ShowTaken). A window that
    // does not split the two shows the sample at once.
    virtual void TakeSample() { DataUpdate(); }
    // Shows what was taken since the last showing; nothing when nothing was.
    virtual void ShowTaken() {}
    // Marks the values as not current with `notice` ("No data since 10:02:03"), or shows
    // them as current again when it is empty. (A window without values to mark ignores it.)
    virtual void ShowStale(const QString& notice) { (void)notice; }
    // The size the window's content needs to be read whole (without the frame the main
    // window puts around it); an empty size when the standard size does.
    virtual QSize ContentSize() const { return {}; }
};

// Makes a window of one kind, ready to be shown: it takes its colour and font from the
// restore buffer (unless OpenedFromMenu is set), its ScreenNumber, its channel entries
// and the mask to replay. The main window then makes it a child, places it and ends the
// opening (the restore buffer's mask used up, the mask table grown).
using DisplayFactory = std::function<DisplayWindow*(TMainForm& host)>;
using DisplayFactories = std::map<app::DisplayKind, DisplayFactory>;

} // namespace halvane::gui
