/*
 * Controls which wizard page is open and carries the program from one step to the next. The Open
 * methods construct a page and hand it to Show(), which places it in the MDI area and then closes
 * the page it replaces. Pages call back into this object for the next step, the hooks and the
 * shared dialogs. It also watches instrument runs: their end is posted to the event loop and
 * handled in RunEnded(), which stops the run before it tells the operator. The configuration in
 * the main window's state is shared by the pages and dialogs.
 */
#include "halvane/wizards/wizards.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <algorithm>

#include "app/status_bar_texts.h"
#include "halvane/wizards/change_baud_page.h"
#include "halvane/wizards/com_port_page.h"
#include "halvane/wizards/comms_dialogs.h"
#include "halvane/wizards/communicate_page.h"
#include "halvane/wizards/run_pages.h"
#include "halvane/wizards/setup_time_page.h"
#include "halvane/wizards/setup_wizard_page.h"
#include "halvane/wizards/start_page.h"
#include "halvane/wizards/summary_page.h"

namespace halvane::gui {

TWizards::TWizards(TMainForm& form, WizardHooks hooks) : QObject(&form), form_(form) {
    // Goes through the setter so that an empty ChangeSetup is filled in from the start.
    SetHooks(std::move(hooks));
    TInstrumentConfig& config = form.State().Instrument.Config;
    // The dialogs are created once and reused; the main window owns them as their parent.
    hardwareDialog_ = new TCommunicate4(config, &form);
    errorDialog_ = new TCommunicate5(config, &form);
    exitWarning_ = new TWarning1(&form);
    // The windows keep their own event loop running while the instrument samples.
    form.Operations().Run().SetRunEndObserver(
        [this](app::RunEnd end) { QTimer::singleShot(0, this, [this, end] { RunEnded(end); }); });
    // Like the run-end observer, this posts RunEnded() instead of calling it, so the run is not
    // stopped from inside its own notification. One lost port may be reported by both observers;
    // the second call finds the run stopped and returns.
    form.Operations().SetLinkLostObserver([this](const std::string&) {
        if (form_.Operations().Run().Running()) {
            QTimer::singleShot(0, this, [this] { RunEnded(app::RunEnd::PortLost); });
        }
    });
}

// The main window's operations go before this child of the window does.
TWizards::~TWizards() = default;

void TWizards::SetHooks(WizardHooks hooks) {
    hooks_ = std::move(hooks);
    // Only ChangeSetup gets a built-in replacement here. Translate and Run may stay empty, and the
    // pages test them before calling.
    if (!hooks_.ChangeSetup) {
        // The summary page closes itself once the first page is open.
        hooks_.ChangeSetup = [this](TMainForm&) { OpenSetupPage(app::SetupPage::ModeAndRate); };
    }
}

void TWizards::AddTo(MainFormHooks& hooks) {
    hooks.StartPage = [this](TMainForm&) { OpenStartPage(); };
    hooks.CommsWizard = [this](TMainForm&) { CommsWizardCommand(); };
    // The earlier hook is moved into the new one and runs first, so several owners can share the
    // tick. The lambdas hold this object's pointer and must not be called after it is gone.
    hooks.ClockTick = [this, earlier = std::move(hooks.ClockTick)](TMainForm& form) {
        if (earlier) {
            earlier(form);
        }
        if (auto* timePage = dynamic_cast<TSetup3*>(CurrentPage())) {
            timePage->RefreshClock();
        }
    };
}

WizardPage* TWizards::CurrentPage() const {
    // Frames come in creation order and the last match wins, so the newer page is returned while
    // an old and a new one are both open. Frames that are no longer visible are not counted.
    WizardPage* page = nullptr;
    if (QMdiArea* area = form_.MdiArea()) {
        for (QMdiSubWindow* child : area->subWindowList(QMdiArea::CreationOrder)) {
            if (auto* candidate = dynamic_cast<WizardPage*>(child->widget());
                candidate != nullptr && child->isVisible()) {
                page = candidate;
            }
        }
    }
    return page;
}

// The new page is opened, centred in the main window's area, before the old one closes.
void TWizards::Show(WizardPage* page, WizardPage* from) {
    QMdiSubWindow* frame = form_.AddChildWindow(page);
    frame->setWindowIcon(form_.windowIcon());
    frame->adjustSize();
    if (QMdiArea* area = form_.MdiArea()) {
        const QSize room = area->viewport()->size();
        // The frame is cut down to the area before it is centred. In an area of 1000 by 700, a
        // frame of 760 by 800 becomes 760 by 700 and is placed at 120, 0.
        const QSize size = frame->size().boundedTo(room);
        frame->resize(size);
        frame->move(std::max(0, (room.width() - size.width()) / 2),
                    std::max(0, (room.height() - size.height()) / 2));
        area->setActiveSubWindow(frame);
    }
    // The old page may refuse to close while it is working; it then stays open behind the new one.
    if (from != nullptr) {
        from->ClosePage();
    }
}

void TWizards::OpenStartPage(WizardPage* from) {
    Show(new TSelection1(*this), from);
}

void TWizards::OpenSetupComPort(WizardPage* from) {
    Show(new TCommunicate1(*this), from);
}

void TWizards::OpenCommunicate(WizardPage* from) {
    Show(new TCommunicate2(*this), from);
}

void TWizards::OpenCommsFailed(WizardPage* from, bool initialising) {
    Show(new TCommunicate3(*this, initialising), from);
}

void TWizards::OpenSummary(WizardPage* from) {
    auto* page = new TSelection2(*this);
    // The page is the context of the timer set next, so the dialogs are dropped if the page is
    // destroyed before the timer fires.
    Show(page, from);
    // The dialogs come once the page is on the screen, from the event loop rather than
    // from the handler that opened it.
    QTimer::singleShot(0, page, [this] { ShowReadProblems(); });
}

void TWizards::OpenChangeBaud(WizardPage* from) {
    Show(new TCommunicate6(*this), from);
}

void TWizards::OpenRunPage(WizardPage* from) {
    Show(new TRun1(*this), from);
}

void TWizards::OpenSelfRecordingWarning(WizardPage* from) {
    Show(new TRun2(*this), from);
}

void TWizards::OpenSetupPage(app::SetupPage page, WizardPage* from) {
    Show(CreateSetupPage(*this, page), from);
}

int TWizards::RunModal(QDialog& dialog) {
    // A runner supplied by the main window replaces exec(). Its result is used the same way, so it
    // must return QDialog codes such as Accepted.
    if (form_.Dialogs().RunModal) {
        return form_.Dialogs().RunModal(dialog);
    }
    return dialog.exec();
}

void TWizards::ShowReadProblems() {
    const TInstrumentConfig& config = form_.State().Instrument.Config;
    // At most one dialog is shown. With 2 instrument errors and a mismatch of 1, only the error
    // dialog appears.
    if (config.InstrumentErrors > 0) {
        RunModal(*errorDialog_);
    } else if (config.CommsModeMismatch == 1) {
        RunModal(*hardwareDialog_);
    }
}

void TWizards::CloseAllPages() {
    // The flag is up while the close events are delivered, so code run by them can ask
    // ClosingAll() and skip its follow-ups.
    closingAll_ = true;
    if (QMdiArea* area = form_.MdiArea()) {
        for (QMdiSubWindow* child : area->subWindowList()) {
            if (dynamic_cast<WizardPage*>(child->widget()) != nullptr) {
                child->close();
            }
        }
    }
    closingAll_ = false;
}

bool TWizards::OperationRunning() const {
    return form_.InstrumentBusy();
}

void TWizards::OperationEnded() {
    form_.Operations().ClearAbort();
    form_.RefreshCommands();
}

void TWizards::RunEnded(app::RunEnd end) {
    app::InstrumentOperations& operations = form_.Operations();
    if (!operations.Run().Running()) {
        return; // stopped already (told twice, or the operator left the displays)
    }
    // The windows are marked before the run is stopped. Other ends skip this and, further down,
    // the message and the failure page.
    if (end == app::RunEnd::PortLost || end == app::RunEnd::Silent || end == app::RunEnd::NoUsableData) {
        form_.NoteRunEnded(end); // the windows keep the last values, marked as not current
    }
    {
        // The inner scope ends the hourglass before the outcome is shown to the operator.
        BusyScope busy(form_.OperatorUi());
        operations.Run().StopRun();
    }
    operations.ClearAbort();
    form_.RefreshCommands();
    const QString port = QString::fromStdString(form_.Port().PortName());
    switch (end) {
    case app::RunEnd::PortLost:
    case app::RunEnd::Silent:
    case app::RunEnd::NoUsableData: {
        const app::DataWatch& watch = form_.Watch();
        form_.ShowOutcome(QString::fromStdString(app::RunEndedText(
            end, port.toStdString(), end == app::RunEnd::PortLost ? operations.PortLostReason() : "",
            watch.LastData(), watch.EndedAt().value_or(0))));
        break;
    }
    default:
        return; // a failed recording has been shown by the recorder
    }
    // The current page is looked up only now, after the message has been shown. It may be null, in
    // which case nothing is closed.
    OpenCommsFailed(CurrentPage());
}

void TWizards::CommsWizardCommand() {
    if (OperationRunning()) {
        form_.SetPanelText(0, QStringLiteral("Busy: wait until the current operation has finished"));
        return;
    }
    if (RunModal(*exitWarning_) == QDialog::Accepted) {
        LeaveDisplayScreens();
    } else {
        // Declining leaves the displays alone but still clears the mismatch mark that
        // ShowReadProblems() tests.
        form_.State().Instrument.Config.CommsModeMismatch = 0;
    }
}

void TWizards::LeaveDisplayScreens() {
    app::ProgramState& state = form_.State();
    // Stays set from before the windows close until the settings have been read again.
    state.Window.ResetStorePending = 1;
    // A running instrument is stopped, so the next "Communicate" finds it at its prompt.
    if (form_.Operations().Run().Running()) {
        BusyScope busy(form_.OperatorUi());
        form_.Operations().Run().StopRun();
        form_.Operations().ClearAbort();
    }
    // Delivers what is still queued before the windows go. A RunEnded() posted earlier finds the
    // run stopped and does nothing.
    QCoreApplication::processEvents();
    // The settings are read again as at start-up: the display windows and the pages go
    // and the store is emptied.
    form_.CloseDisplayWindows();
    CloseAllPages();
    const app::IniReadResult read = form_.Settings().ReadIniFile(form_);
    if (!read.Error.empty()) {
        form_.SetPanelText(0, QString::fromStdString(read.Error));
    }
    state.Window.ResetStorePending = 0;
    form_.RefreshCommands();
    // Opened last and without a page to replace, since the wizard pages were closed above and a
    // page opened earlier would have been closed with them.
    OpenStartPage();
    state.Instrument.Config.CommsModeMismatch = 0;
}

} // namespace halvane::gui
