// The main window's menus, the enabled state of their commands, and the Window commands.
#include "halvane/main_form.h"

#include <QDockWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>

#include <vector>

#include "app/instrument_busy.h"
#include "app/manuals.h"
#include "halvane/comms_monitor.h"
#include "halvane/menu_texts.h"
#include "halvane/sea_chart.h"

namespace halvane::gui {

using app::DisplayKind;

// --- menus ----------------------------------------------------------------------------

QAction* TMainForm::MakeAction(const char* name, const QString& text, const QString& hint,
                               std::function<void()> onTrigger) {
    // The form is the parent, so the action lives as long as the window, whether or not a menu
    // shows it.
    auto* action = new QAction(text, this);
    action->setObjectName(QString::fromLatin1(name));
    // The hint holds two texts parted by "|": "Open|Opens an existing file" gives the tool tip
    // "Open" and the status tip "Opens an existing file". Without a bar the whole hint serves as
    // both.
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    action->setToolTip(bar < 0 ? hint : hint.left(bar));
    action->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
    connect(action, &QAction::triggered, this, [onTrigger = std::move(onTrigger)] { onTrigger(); });
    return action;
}

// Sets the action pointers that RefreshCommands uses without a null check, so it has to run before
// the first refresh. The user display captions are read here as well and must be filled in by
// then.
void TMainForm::BuildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("FileMenu"));
    openFile_ = MakeAction("FileOpen1", QStringLiteral("Open File"),
                           QStringLiteral("Open|Opens an existing file"), [this] { OpenFileCommand(); });
    openFile_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    saveFile_ =
        MakeAction("FileSaveAs1", QStringLiteral("Save File"),
                   QStringLiteral("Save File|Records the data to a file"), [this] { SaveFileCommand(); });
    stopSavingFile_ = MakeAction("StopSavingFile", QStringLiteral("Stop Saving File"),
                                 QStringLiteral("Stop Saving File|Ends the recording"), [this] {
                                     // Asked again at the moment of the click, because the enabled
                                     // state dates from the last RefreshCommands and an operation
                                     // may have begun since.
                                     if (CommandRefused()) {
                                         return;
                                     }
                                     fileMenu_->StopSavingFile();
                                     RefreshCommands();
                                 });
    realTimeDisplay_ =
        MakeAction("RealTimeDisplay", QStringLiteral("RealTime Display"),
                   QStringLiteral("RealTime Display|Leaves the file display for real-time data"), [this] {
                       fileMenu_->RealTimeDisplay();
                       // The watch is told that data are due from this tick before
                       // RefreshCommands, which ends by redrawing the data view from the watch.
                       watch_.DataDueFrom(pump_.TickMs());
                       RefreshCommands();
                   });
    QAction* modify = MakeAction("FileRun1", QStringLiteral("Modify File"),
                                 QStringLiteral("Modify File|Translates an existing file"),
                                 [this] { ModifyFileCommand(); });
    file->addActions({openFile_, saveFile_, stopSavingFile_, realTimeDisplay_, modify});
    file->addSeparator();
    QAction* exit =
        MakeAction("FileExit1", QStringLiteral("Exit"),
                   QStringLiteral("Exit|Closes Halvane, keeping the open windows as the user display"),
                   [this] { close(); });
    exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    file->addAction(exit);

    commsWizard_ =
        MakeAction("CommsWizard", QStringLiteral("&Comms Wizard"),
                   QStringLiteral("Comms Wizard|Communicate with an instrument"), [this] {
                       // The hook is looked up when the command is triggered, not when the menu is
                       // built, so hooks set later still take effect.
                       if (hooks_.CommsWizard) {
                           hooks_.CommsWizard(*this);
                       } else {
                           SetPanelText(0, QStringLiteral("The Comms Wizard is not part of this version"));
                       }
                   });
    menuBar()->addAction(commsWizard_);

    QMenu* displays = menuBar()->addMenu(QStringLiteral("&Display Type"));
    displays->setObjectName(QStringLiteral("DisplayTypeMenu"));
    for (const DisplayKind kind : kMenuDisplayKinds) {
        const QString text = DisplayActionText(kind);
        // A named string, because MakeAction takes a plain character pointer that must stay valid
        // during the call.
        const std::string name = text.toStdString();
        QAction* action =
            MakeAction(name.c_str(), text,
                       text + QStringLiteral("|Opens a ") + text.toLower() + QStringLiteral(" window"),
                       [this, kind] { OpenDisplayFromMenu(kind); });
        // Replaces the name given above with one without spaces: "Last Data Display" becomes
        // "LastDataDisplay". Code that finds the action by name needs this form.
        action->setObjectName(text.simplified().remove(QLatin1Char(' ')));
        // Indexed by the value of the kind, not by its place in the menu, so RefreshCommands finds
        // the action even if the menu order changes.
        displayActions_[static_cast<std::size_t>(kind)] = action;
        displays->addAction(action);
    }

    QMenu* userDisplays = menuBar()->addMenu(QStringLiteral("&User Display"));
    userDisplays->setObjectName(QStringLiteral("UserDisplayMenu"));
    // User displays are numbered from 1 in names and commands, while the arrays count from 0;
    // hence index - 1 for the caption and the menu.
    for (int index = 1; index <= 2; ++index) {
        QMenu* menu = userDisplays->addMenu(MenuText(userDisplayCaptions_[index - 1]));
        menu->setObjectName(QStringLiteral("UserDisplay%1").arg(index));
        userDisplayMenus_[index - 1] = menu;
        // Gives the three actions of each menu their own object names, such as "UserDisplay1Load"
        // and "UserDisplay2Load".
        const std::string prefix = "UserDisplay" + std::to_string(index);
        menu->addAction(MakeAction((prefix + "Load").c_str(), QStringLiteral("Load"),
                                   QStringLiteral("Load|Opens the windows of this user display"),
                                   [this, index] { LoadUserDisplay(index); }));
        menu->addAction(MakeAction((prefix + "Save").c_str(), QStringLiteral("Save"),
                                   QStringLiteral("Save|Stores the open windows as this user display"),
                                   [this, index] { SaveUserDisplay(index); }));
        menu->addAction(MakeAction((prefix + "Rename").c_str(), QStringLiteral("Rename"),
                                   QStringLiteral("Rename|Renames this user display"),
                                   [this, index] { RenameUserDisplay(index); }));
    }

    QMenu* window = menuBar()->addMenu(QStringLiteral("&Window"));
    window->setObjectName(QStringLiteral("WindowMenu"));
    window->addAction(MakeAction("WindowClose1", QStringLiteral("Close"),
                                 QStringLiteral("Close|Closes the active window"),
                                 [this] { mdi_->closeActiveSubWindow(); }));
    window->addAction(MakeAction("WindowTileHorizontal1", QStringLiteral("Tile"),
                                 QStringLiteral("Tile|Arranges the windows one above the other"),
                                 [this] { TileHorizontally(); }));
    window->addAction(MakeAction("WindowMinimizeAll1", QStringLiteral("Minimize All"),
                                 QStringLiteral("Minimize All|Minimizes all windows"), [this] {
                                     for (QMdiSubWindow* child : Children()) {
                                         child->showMinimized();
                                     }
                                 }));
    window->addSeparator();
    window->addAction(MakeAction(
        "CommsMonitor", QStringLiteral("Communications Monitor"),
        QStringLiteral("Communications Monitor|Shows what is sent to and received from the instrument"),
        [this] {
            // A dock that shares a tab with others may be shown yet covered, so it is also raised.
            commsDock_->show();
            commsDock_->raise();
        }));

    QMenu* manuals = menuBar()->addMenu(QStringLiteral("&Manuals"));
    manuals->setObjectName(QStringLiteral("ManualsMenu"));
    // Each action with the manual it opens and its own hint; the user guide is on Help too.
    struct ManualAction {
        QAction* Action;
        std::size_t Entry;
        QString InstalledHint;
    };
    std::vector<ManualAction> manualActions;
    for (std::size_t i = 0; i < app::kManuals.size(); ++i) {
        const app::ManualEntry& entry = app::kManuals[i];
        // The action keeps the index of its manual, the same index that refreshManuals uses to
        // look up the entry in kManuals.
        QAction* action = MakeAction(entry.Action, QString::fromLatin1(entry.MenuText),
                                     QString::fromLatin1(entry.Hint), [this, i] { OpenManual(i); });
        manuals->addAction(action);
        // The status tip is stored now because refreshManuals overwrites it while the manual is
        // absent, and needs the first text to put it back.
        manualActions.push_back({action, i, action->statusTip()});
    }

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("HelpMenu"));
    // Opens entry 0 of kManuals, so the user guide has to stay the first entry there.
    QAction* guide =
        MakeAction("UserGuide", QStringLiteral("User Guide"),
                   QStringLiteral("User Guide|Opens the Halvane user guide"), [this] { OpenManual(0); });
    guide->setShortcut(QKeySequence::HelpContents);
    help->addAction(guide);
    // The guide has a second action of its own, which must be in the list as well to be greyed
    // along with the one under Manuals.
    manualActions.push_back({guide, 0, guide->statusTip()});
    help->addAction(
        MakeAction("HelpAbout1", QStringLiteral("About Halvane"),
                   QStringLiteral("About|Shows the program's version and the instrument's firmware"),
                   [this] { ShowAboutBox(); }));

    // A manual that is not in the "Manuals" folder is greyed; looked at again whenever a
    // menu opens, so one copied in while the program runs is offered.
    const auto refreshManuals = [this, manualActions] {
        // Works on the lambda's own copy of the list, since the local vector is gone once
        // BuildMenus returns. The action pointers in it stay valid because the form owns the
        // actions.
        for (const ManualAction& item : manualActions) {
            const app::ManualMenuState state =
                app::ManualMenuStateOf(options_.Folders, app::kManuals[item.Entry]);
            item.Action->setEnabled(state.Enabled);
            item.Action->setStatusTip(state.Enabled ? item.InstalledHint
                                                    : QString::fromStdString(state.StatusHint));
        }
    };
    // Run once now because the guide's shortcut works without a menu being opened, so its action
    // needs the right state from the start.
    refreshManuals();
    connect(manuals, &QMenu::aboutToShow, this, refreshManuals);
    connect(help, &QMenu::aboutToShow, this, refreshManuals);

    // Executed by the summary page's "Upload Screen" button; no menu item.
    addAction(MakeAction(
        "UploadScreen", QStringLiteral("Upload Screen"),
        QStringLiteral("Upload Screen|Lists and uploads the files in the instrument's memory"), [this] {
            // The action is added to the form itself, so it can be triggered from elsewhere
            // although no menu lists it.
            if (hooks_.UploadScreen) {
                hooks_.UploadScreen(*this);
            } else {
                SetPanelText(0, QStringLiteral("The upload window is not part of this version"));
            }
        }));
}

// Sets the enabled state from the acquisition's command flags and the gate. It has to be called
// after each change to either, as nothing here watches them.
void TMainForm::RefreshCommands() {
    const FileCommands& c = state_.Acquisition.Commands;
    // A run leaves the commands as the data ask; any other operation holds them all until
    // its end (the gate tells).
    const bool idle = !app::OperationHoldsCommands(operations_->Gate());
    // A file command needs both: no operation holding the commands, and the flag that the present
    // data allow it. The wizard depends on the first alone.
    openFile_->setEnabled(idle && c.OpenFile);
    saveFile_->setEnabled(idle && c.SaveFile);
    stopSavingFile_->setEnabled(idle && c.StopSavingFile);
    realTimeDisplay_->setEnabled(idle && c.RealTimeDisplay);
    commsWizard_->setEnabled(idle);
    // Both the acquisition and the instrument flags must allow these displays. Only the three
    // kinds listed below follow this rule; Scroll and Profile keep the state they have.
    const bool plain =
        state_.Acquisition.PlainDisplaysEnabled && state_.Instrument.Flags.TimeSeriesDisplaysEnabled;
    for (const DisplayKind kind : {DisplayKind::Simple, DisplayKind::Graph, DisplayKind::LastData}) {
        displayActions_[static_cast<std::size_t>(kind)]->setEnabled(plain);
    }
    RefreshDataView();
}

// A file or user-display command that comes while another one, or an instrument
// sequence, is still running (they let messages run) waits for the operator to try again.
bool TMainForm::InstrumentBusy() {
    // Looks at the gate as well as the instrument state, since a sequence can show in either.
    return app::InstrumentBusy(operations_->Gate(), state_.Instrument);
}

// True means that the caller must return without doing anything; the operator has then already
// been told in the first status panel.
bool TMainForm::CommandRefused() {
    if (fileMenu_->Busy() || InstrumentBusy()) {
        SetPanelText(0, QStringLiteral("Busy: wait until the current operation has finished"));
        return true;
    }
    return false;
}

// Each window the full width of the area, one above the other, front window on top.
void TMainForm::TileHorizontally() {
    std::vector<QMdiSubWindow*> shown;
    for (QMdiSubWindow* child : Children()) {
        // Minimized and hidden windows get no share of the height and stay as they are.
        if (!child->isMinimized() && child->isVisible()) {
            shown.push_back(child);
        }
    }
    // Without this the division by the count below would be a division by zero.
    if (shown.empty()) {
        return;
    }
    const QSize area = mdi_->viewport()->size();
    const int count = static_cast<int>(shown.size());
    // Whole pixels only: an area 700 high with 3 windows gives 233 each, at 0, 233 and 466, and
    // leaves one pixel free at the bottom. The lower limit of 1 keeps the height positive in a
    // tiny area.
    const int height = std::max(1, area.height() / count);
    int top = 0;
    // Goes from the end of the list to its start, so the last window listed gets the top place.
    // Each is set to normal before its geometry, as a maximized window would not keep a tile's
    // size.
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
        (*it)->showNormal();
        (*it)->setGeometry(0, top, area.width(), height);
        top += height;
    }
}

} // namespace halvane::gui
