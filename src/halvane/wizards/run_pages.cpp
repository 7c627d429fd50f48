/*
 * Offers the two ways to deploy the instrument and starts sampling for one of them. In TRun1,
 * direct reading closes the page, restores the display windows and sends the run command, in that
 * order, so the windows exist before samples arrive. Self recording sends nothing: it opens TRun2,
 * a list of steps for the operator, whose OK leads to the start page and whose Back returns here.
 */
#include "halvane/wizards/run_pages.h"

#include <QPointer>

#include "halvane/wizards/wizards.h"

namespace halvane::gui {

TRun1::TRun1(TWizards& wizards)
    : WizardPage(wizards, QStringLiteral("Run1"), QStringLiteral("Prepare to Run")) {
    AddHeading(QStringLiteral("How will the instrument be deployed?"));
    // Both radio buttons have the page as parent, so Qt makes them exclusive without a button
    // group. One is checked from the start, so Next() need test only directReading_.
    selfRecording_ = new QRadioButton(QStringLiteral("Self Recording"), this);
    selfRecording_->setObjectName(QStringLiteral("SelfRecording"));
    Body()->addWidget(selfRecording_);
    QLabel* selfText = AddText(QStringLiteral("Select this option if deploying with switch plug."));
    selfText->setContentsMargins(24, 0, 0, 6);
    directReading_ = new QRadioButton(QStringLiteral("Direct Reading"), this);
    directReading_->setObjectName(QStringLiteral("DirectReading"));
    directReading_->setChecked(true);
    Body()->addWidget(directReading_);
    QLabel* directText =
        AddText(QStringLiteral("Select this option if deploying with cable. Sampling will begin."));
    directText->setContentsMargins(24, 0, 0, 6);
    Body()->addStretch();
    back_ = AddButton(QStringLiteral("Back"), QStringLiteral("BitBtn2"), ButtonKind::Back);
    next_ = AddButton(QStringLiteral("Next"), QStringLiteral("BitBtn1"), ButtonKind::Next);
    connect(back_, &QPushButton::clicked, this, [this] { Wizards().OpenSummary(this); });
    connect(next_, &QPushButton::clicked, this, [this] { Next(); });
    setMinimumWidth(440);
}

void TRun1::Next() {
    TWizards& wizards = Wizards();
    if (!directReading_->isChecked()) {
        wizards.OpenSelfRecordingWarning(this);
        return;
    }
    TMainForm& form = wizards.Form();
    app::ProgramState& state = form.State();
    // Set before ReadIniFile, which acts on them: this pair brings back the saved display windows,
    // where the connect page sets the opposite pair to empty the store.
    state.Window.LoadUserDisplayPending = 1;
    state.Window.ResetStorePending = 0;
    state.Window.WindowChannelMasks.push_back(0);
    // From here on only the local references to the wizard, the form and the state are used, so
    // nothing below depends on the page still being there.
    ClosePage();
    // Restores the current user display: the display windows saved last come back.
    const app::IniReadResult read = form.Settings().ReadIniFile(form);
    if (!read.Error.empty()) {
        form.SetPanelText(0, QString::fromStdString(read.Error));
    }
    // A first run has no saved user display: a layout to start from rather than nothing.
    if (read.Restore.NeverSaved && read.Restore.WindowsOpened == 0) {
        // Both conditions are needed: a user display that was saved without windows has NeverSaved
        // false and stays empty, as the operator left it.
        form.OpenDefaultLayout();
    }
    // The window state and the acquisition each keep this flag. Both are cleared before StartRun,
    // so the run begins with the two in agreement.
    state.Window.FileDisplayMode = 0;
    state.Acquisition.FileDisplayMode = 0;
    app::RunStartOutcome run;
    {
        BusyScope busy(form.OperatorUi());
        // The run command goes even without an acknowledgement; the samples then fill the
        // store and the displays until the run is stopped or ends by itself.
        run = form.Operations().Run().StartRun(app::DataUse::Displayed, {});
    }
    // Done after the busy scope has ended and before the status is examined, so the commands are
    // brought up to date for failed runs as well.
    form.RefreshCommands();
    switch (run.status) {
    case app::OperationStatus::Done:
        break;
    case app::OperationStatus::Refused:
        form.SetPanelText(0, QStringLiteral("Busy: wait until the current operation has finished"));
        break;
    case app::OperationStatus::LinkLost:
        // Called without a page to replace, since this one was closed above.
        wizards.OpenCommsFailed();
        break;
    // Every status not named above ends up here and is reported as a port that cannot be opened. A
    // new status with another meaning needs its own case.
    default:
        form.Dialogs().ShowError(QStringLiteral("The serial port %1 cannot be opened.")
                                     .arg(QString::fromStdString(form.Port().PortName())));
        break;
    }
}

TRun2::TRun2(TWizards& wizards)
    : WizardPage(wizards, QStringLiteral("Run2"), QStringLiteral("Self Recording Warning!")) {
    // Read once, as the page is built, and affects only step 4: the Vesk family gets no LED check
    // in its text.
    const bool vesk = wizards.Form().State().Instrument.Config.CompactFamily == InstrumentFamily::Vesk;
    AddHeading(QStringLiteral("Before deploying the instrument:"));
    AddText(QStringLiteral("1. Exit Halvane."));
    AddText(QStringLiteral("2. Remove cable from instrument."));
    AddText(QStringLiteral("3. Ensure batteries are fitted."));
    AddText(vesk ? QStringLiteral("4. Fit switch plug.")
                 : QStringLiteral("4. Fit switch plug and observe LED on for 15 secs."));
    AddText(QStringLiteral("5. Deploy instrument."));
    Body()->addStretch();
    back_ = AddButton(QStringLiteral("Back"), QStringLiteral("BitBtn2"), ButtonKind::Back);
    ok_ = AddButton(QStringLiteral("OK"), QStringLiteral("BitBtn1"), ButtonKind::Ok);
    connect(back_, &QPushButton::clicked, this, [this] { Wizards().OpenRunPage(this); });
    connect(ok_, &QPushButton::clicked, this, [this] { Wizards().OpenStartPage(this); });
    setMinimumWidth(420);
}

} // namespace halvane::gui
