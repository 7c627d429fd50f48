// The main window's child windows: display windows made by their factories, pages, and
// what a user display stores of them.
#include "halvane/main_form.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>

#include "app/display_opening.h"
#include "app/window_placement.h"
#include "halvane/comms_monitor.h"
#include "halvane/menu_texts.h"
#include "halvane/sea_chart.h"

namespace halvane::gui {

using app::DisplayKind;

// --- child windows ----------------------------------------------------------------------

std::vector<QMdiSubWindow*> TMainForm::Children() const {
    // Stays empty while mdi_ is still null, so callers can loop without a check. The list is a
    // copy, so a caller may delete windows while walking it.
    std::vector<QMdiSubWindow*> children;
    if (mdi_ != nullptr) {
        // Stacking order runs from the rearmost window to the front one; the fan-out, the stored
        // user display and the closing order depend on it.
        for (QMdiSubWindow* child : mdi_->subWindowList(QMdiArea::StackingOrder)) {
            children.push_back(child);
        }
    }
    return children;
}

// Compares with the names of the contents, not of the frames. With "A" and "A_1" open, base "A"
// gives "A_2"; once "A_1" is closed, that name is handed out again. Call it before the new widget
// is wrapped, or the widget finds its own name and gets a needless suffix.
QString TMainForm::UniqueFormName(const QString& base) const {
    QStringList names;
    for (QMdiSubWindow* child : Children()) {
        if (child->widget() != nullptr) {
            names << child->widget()->objectName();
        }
    }
    if (!names.contains(base)) {
        return base;
    }
    for (int n = 1;; ++n) {
        const QString candidate = base + QStringLiteral("_%1").arg(n);
        if (!names.contains(candidate)) {
            return candidate;
        }
    }
}

// A minimised or maximised child is stored with the size it has when restored; Qt keeps
// that for top-level windows only, so the main window notes it while the child is normal.
namespace {
constexpr const char* kNormalGeometry = "halvaneNormalGeometry";
}

// Only takes note of the geometry and passes the event on, so the child still handles it as usual.
// WrapChild installs this filter on the frames.
bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show) {
        if (auto* child = qobject_cast<QMdiSubWindow*>(watched);
            child != nullptr && !child->isMinimized() && !child->isMaximized()) {
            child->setProperty(kNormalGeometry, child->geometry());
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

QRect TMainForm::NormalGeometry(const QMdiSubWindow* child) {
    if (child->isMinimized() || child->isMaximized()) {
        const QRect noted = child->property(kNormalGeometry).toRect();
        // A child that was never noted has no such property, which reads as an invalid rectangle;
        // its present geometry is used then.
        if (noted.isValid()) {
            return noted;
        }
    }
    return child->geometry();
}

QMdiSubWindow* TMainForm::WrapChild(QWidget* widget) {
    QMdiSubWindow* child = mdi_->addSubWindow(widget);
    // Closing a child destroys the frame with its content instead of hiding it, so a pointer to a
    // child must not be kept across a close.
    child->setAttribute(Qt::WA_DeleteOnClose);
    // Installed before the callers show or place the child, so that its first normal geometry is
    // noted too.
    child->installEventFilter(this);
    return child;
}

QMdiSubWindow* TMainForm::AddChildWindow(QWidget* page) {
    page->setObjectName(UniqueFormName(page->objectName()));
    QMdiSubWindow* child = WrapChild(page);
    child->show();
    return child;
}

void TMainForm::OpenDisplayFromMenu(DisplayKind kind) {
    if (factories_.find(kind) == factories_.end()) {
        SetPanelText(0, DisplayActionText(kind) + QStringLiteral(" is not part of this version"));
        return;
    }
    // Makes OpenDisplayChild size the window by its content and cascade it. Cleared again
    // afterwards, or a later restore would ignore its stored geometry.
    state_.Window.OpenedFromMenu = 1;
    OpenDisplayWindow(kind);
    state_.Window.OpenedFromMenu = 0;
}

void TMainForm::OpenDisplayWindow(DisplayKind kind) {
    OpenDisplayChild(kind);
}

namespace {

// What the frame of a child window adds to its content: title bar and borders.
QSize FrameExtra(const QMdiSubWindow* child, const QWidget* content) {
    const QSize extra = child->sizeHint() - content->sizeHint();
    // A frame hint of 410 by 335 around a content hint of 400 by 300 gives 10 by 35. A content
    // without a size hint, or a negative difference, falls back to 8 by 30.
    return extra.isValid() && content->sizeHint().isValid() ? extra : QSize(8, 30);
}

app::WindowGeometry GeometryOf(const QRect& r) {
    return {r.top(), r.left(), r.width(), r.height()};
}

} // namespace

// Shared by the menu, the restore of a user display and the default layout; OpenedFromMenu chooses
// how the window is placed. The early returns leave the window state untouched.
QMdiSubWindow* TMainForm::OpenDisplayChild(DisplayKind kind) {
    const auto factory = factories_.find(kind);
    if (factory == factories_.end() || mdi_ == nullptr) {
        return nullptr;
    }
    DisplayWindow* window = factory->second(*this);
    if (window == nullptr) {
        return nullptr;
    }
    window->setObjectName(UniqueFormName(
        QString::fromLatin1(app::FormName(kind).data(), static_cast<qsizetype>(app::FormName(kind).size()))));
    // Collected before the new window is wrapped, so that it is not counted among the windows it
    // has to clear. Minimised windows are left out; a maximised one counts with its normal
    // geometry.
    std::vector<app::WindowGeometry> open;
    for (QMdiSubWindow* other : Children()) {
        if (other->isVisible() && !other->isMinimized()) {
            open.push_back(GeometryOf(NormalGeometry(other)));
        }
    }
    QMdiSubWindow* child = WrapChild(window);
    const QSize area = mdi_->viewport()->size();
    app::WindowGeometry g;
    if (state_.Window.OpenedFromMenu != 0) {
        // Below the windows already open, at a size that shows what the window holds.
        const QSize content = window->ContentSize();
        // An empty content size is handed to OpeningSize as -1 by -1, the default QSize, without
        // any frame added.
        const QSize frame = content.isEmpty() ? QSize() : content + FrameExtra(child, window);
        const app::WindowSize size =
            app::OpeningSize(kind, {frame.width(), frame.height()}, area.width(), area.height());
        g = app::CascadePlacement(open, size, area.width(), area.height());
    } else {
        // The stored geometry may come from a larger main window, so it is fitted into the present
        // area.
        g = app::FitIntoArea(app::GeometryForOpening(state_.Window, kind), area.width(), area.height());
    }
    child->setGeometry(g.Left, g.Top, g.Width, g.Height);
    child->show();
    mdi_->setActiveSubWindow(child);
    app::FinishOpening(state_.Window);
    // The other windows got the present notice when it was set; a window opened later has to be
    // given it here.
    window->ShowStale(staleNotice_);
    return child;
}

int TMainForm::OpenDefaultLayout() {
    if (mdi_ == nullptr) {
        return 0;
    }
    const QSize area = mdi_->viewport()->size();
    const ChannelStore& store = state_.Instrument.Store;
    // The first pass has no measured size for the last-data window, which can only be measured
    // once it is open; a second pass below puts the measured size in.
    std::vector<app::LayoutWindow> layout = app::DefaultLayout(store, {}, area.width(), area.height());
    if (layout.empty()) {
        return 0;
    }
    // With the flag at 0, OpenDisplayChild places the windows from the stored values instead of
    // cascading them. The caller's value is put back at the end.
    const int openedFromMenu = state_.Window.OpenedFromMenu;
    state_.Window.OpenedFromMenu = 0;
    const auto open = [this](const app::LayoutWindow& entry) {
        app::DisplayRestoreBuffer buffer; // the standard colour and font
        buffer.ChannelMask = entry.ChannelMask;
        buffer.Top = entry.Geometry.Top;
        buffer.Left = entry.Geometry.Left;
        buffer.Width = entry.Geometry.Width;
        buffer.Height = entry.Geometry.Height;
        state_.Window.RestoreBuffer = buffer;
        return OpenDisplayChild(entry.Kind);
    };
    // The last-data window first: the layout gives it the width of its columns.
    QMdiSubWindow* last = open(layout.front());
    int opened = last != nullptr ? 1 : 0;
    if (last != nullptr) {
        const QSize content = static_cast<DisplayWindow*>(last->widget())->ContentSize();
        const QSize frame = content + FrameExtra(last, last->widget());
        // Replaces the whole layout, so the windows opened below are also placed to suit the
        // measured one. If the first window did not open, the first pass stays in force.
        layout = app::DefaultLayout(store, {frame.width(), frame.height()}, area.width(), area.height());
        const app::WindowGeometry& g = layout.front().Geometry;
        last->setGeometry(g.Left, g.Top, g.Width, g.Height);
    }
    for (std::size_t i = 1; i < layout.size(); ++i) {
        opened += open(layout[i]) != nullptr ? 1 : 0;
    }
    state_.Window.OpenedFromMenu = openedFromMenu;
    return opened;
}

// Works from the front window to the rear. Children that are not display windows, such as wizard
// pages, stay open.
void TMainForm::CloseDisplayWindows() {
    std::vector<QMdiSubWindow*> children = Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (dynamic_cast<DisplayWindow*>((*it)->widget()) != nullptr) {
            mdi_->removeSubWindow(*it);
            // removeSubWindow only takes the frame out of the area and leaves it without a parent,
            // so it is deleted here. The content goes with it, and the window is gone on return,
            // not at a later event.
            delete *it;
        }
    }
}

std::vector<app::ChildWindowInfo> TMainForm::ChildWindowsBackToFront() const {
    std::vector<app::ChildWindowInfo> result;
    for (QMdiSubWindow* child : Children()) {
        app::ChildWindowInfo info;
        QWidget* widget = child->widget();
        if (const auto* display = dynamic_cast<const DisplayWindow*>(widget)) {
            info.Kind = display->Kind();
            info.Values = display->StoredValues();
        }
        info.FormName = (widget != nullptr ? widget->objectName() : child->objectName()).toStdString();
        const QRect g = NormalGeometry(child);
        // Set after StoredValues has been copied, so the frame's normal geometry replaces whatever
        // position and size the display put there.
        info.Values.Top = g.top();
        info.Values.Left = g.left();
        info.Values.Height = g.height();
        info.Values.Width = g.width();
        result.push_back(std::move(info));
    }
    return result;
}

void TMainForm::UpdateDisplays() {
    // Marks the lanes in which a window took this sample; with only tables open, the charts' timer
    // is not started.
    std::array<bool, app::kRepaintLanes> taken{};
    for (QMdiSubWindow* child : Children()) {
        if (auto* display = dynamic_cast<DisplayWindow*>(child->widget())) {
            display->TakeSample();
            taken[static_cast<std::size_t>(app::LaneOf(display->Kind()))] = true;
        }
    }
    for (PacedLane& lane : repaintLanes_) {
        if (taken[static_cast<std::size_t>(lane.Lane)]) {
            // Without a delay from the pacer the lane's timer is left as it is.
            if (const auto delay = lane.Pacer.SampleTaken(pump_.TickMs())) {
                lane.Timer.start(static_cast<int>(*delay));
            }
        }
    }
}

void TMainForm::ShowLane(PacedLane& lane) {
    // ShowLane can also run ahead of the timer, through ShowDisplayChanges; a showing still
    // pending would then repeat this one.
    lane.Timer.stop();
    lane.Pacer.Shown(pump_.TickMs());
    // Windows that took nothing since their last showing do nothing.
    for (QMdiSubWindow* child : Children()) {
        if (auto* display = dynamic_cast<DisplayWindow*>(child->widget())) {
            if (app::LaneOf(display->Kind()) == lane.Lane) {
                display->ShowTaken();
            }
        }
    }
}

void TMainForm::ShowDisplayChanges() {
    for (PacedLane& lane : repaintLanes_) {
        ShowLane(lane);
    }
}

} // namespace halvane::gui
