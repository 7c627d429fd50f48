/*
 * Connects to the instrument on Next, reads it, and picks the page that follows from how that
 * went. TCommunicate2 runs the operation inside its click handler while a ProgressArea reports on
 * it, then checks for a closed page, a cancel, notices and the status, in that order. Success
 * leads to the summary; a cancel or a port that cannot be opened leads back to Setup Com Port;
 * other failures lead to TCommunicate3. That page shows a checklist or a waiting notice, and
 * closing it returns to Setup Com Port.
 */
#include "halvane/wizards/communicate_page.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QPointer>

#include "halvane/wizards/wizards.h"

namespace halvane::gui {
namespace {

// Used as a search text against the main window's panel 1, not shown from here. If the wording
// differs from what the panel holds, the match fails and only the Initialising status is left to
// tell the case.
constexpr const char* kInitialisingNotice = "New power source. Instrument initialising please wait.";

} // namespace

TCommunicate2::TCommunicate2(TWizards& wizards)
    : WizardPage(wizards, QStringLiteral("Communicate2"), QStringLiteral("Communicate")) {
    AddHeading(QStringLiteral("Get the instrument ready to talk to Halvane:"));
    AddText(QStringLiteral("1) Connect Cable."), QStringLiteral("Label1"));
    AddText(QStringLiteral("2) Apply external power or use internal batteries."), QStringLiteral("Label2"));
    AddText(QStringLiteral("3) Click 'Next'"), QStringLiteral("Label3"));
    progress_ = new ProgressArea(this);
    Body()->addWidget(progress_);
    Body()->addStretch();
    next_ = AddButton(QStringLiteral("Next"), QStringLiteral("BitBtn1"), ButtonKind::Next);
    next_->setEnabled(false);
    connect(next_, &QPushButton::clicked, this, [this] { ConnectAndRead(); });
    setMinimumWidth(420);
}

// Next starts disabled and is enabled at each show, since ConnectAndRead disables it and most of
// its ways out leave it so. A show during a running operation must not enable it.
void TCommunicate2::showEvent(QShowEvent* event) {
    WizardPage::showEvent(event);
    if (!working_) {
        next_->setEnabled(true);
    }
}

void TCommunicate2::ConnectAndRead() {
    if (working_) {
        return;
    }
    TWizards& wizards = Wizards();
    TMainForm& form = wizards.Form();
    app::ProgramState& state = form.State();
    QPointer<TCommunicate2> self(this);
    app::ConnectOutcome outcome;
    {
        BusyScope busy(form.OperatorUi());
        working_ = true;
        next_->setEnabled(false);
        // The two flags tell ReadIniFile what to do, so they are set before it is called. TRun1
        // sets the opposite pair to bring back the saved display windows.
        state.Window.ResetStorePending = 1;
        state.Window.LoadUserDisplayPending = 0;
        // Empties the store; the link choices just made stand (the instrument keys are
        // read from the file only once per run).
        const app::IniReadResult read = form.Settings().ReadIniFile(form);
        if (!read.Error.empty()) {
            form.SetPanelText(0, QString::fromStdString(read.Error));
        }
        // Started after the settings are read, because Start remembers the panel text of this
        // moment: an error from ReadIniFile put there just above is then not taken for progress.
        progress_->Start(form);
        // The operation also records which fields the read left unread.
        outcome = form.Operations().Connect(app::ConnectScope::FullRead);
        QCoreApplication::processEvents();
        working_ = false;
    }
    if (self == nullptr) {
        return; // the main window went while the instrument was read
    }
    progress_->Stop();
    wizards.OperationEnded();
    // Leaving the wizard is checked before a cancel, since the cancel branch would open another
    // page.
    if (closeRequested_) {
        ClosePage(); // the operator left the wizard
        return;
    }
    // A cancel outranks the outcome: even if the read reached Done before the request took effect,
    // the summary is not opened.
    if (progress_->Cancelled()) {
        form.ShowOutcome(QStringLiteral("Communicate cancelled"));
        wizards.OpenSetupComPort(this);
        return;
    }
    // Notices are reported before the status is looked at, so they appear for failed reads too.
    // Panel 0 holds one text, so a later notice replaces an earlier one there.
    for (const app::Notice& notice : outcome.notices) {
        if (notice.kind == app::NoticeKind::SettingsNotSaved) {
            form.SetPanelText(0, QString::fromStdString(notice.text));
        } else if (notice.kind == app::NoticeKind::NoisyLine && !notice.steps.empty()) {
            form.ShowOutcome(QStringLiteral("The line is noisy: %1 damaged replies were asked again; check "
                                            "the cable or lower the baud rate")
                                 .arg(notice.steps.front()));
        }
        if (notice.kind == app::NoticeKind::TransferCancelled) {
            form.SetPanelText(0, QStringLiteral("The instrument was still sending a file transfer; it was "
                                                "cancelled"));
        }
    }
    switch (outcome.status) {
    case app::OperationStatus::Done:
        // "Instrument Error!" and the hardware notice come with the summary.
        wizards.OpenSummary(this);
        return;
    // Nothing was started, so the page stays open. Next has to be enabled here because no new show
    // event will do it.
    case app::OperationStatus::Refused:
        form.SetPanelText(0, QStringLiteral("Busy: wait until the current operation has finished"));
        next_->setEnabled(true);
        return;
    case app::OperationStatus::PortFailed: {
        const QString port = QString::fromStdString(form.Port().PortName());
        const QString reason = QString::fromStdString(outcome.detail.portError);
        form.ShowOutcome(QStringLiteral("Cannot open %1").arg(port), true);
        // The reason is optional. With port COM3 and no reason the text ends "COM3 cannot be
        // opened."; with the reason "Access denied" it ends "COM3 cannot be opened: Access
        // denied."
        form.Dialogs().ShowError(
            QStringLiteral("The serial port %1 cannot be opened%2.")
                .arg(port, reason.isEmpty() ? QString() : QStringLiteral(": ") + reason));
        wizards.OpenSetupComPort(this);
        return;
    }
    default:
        break;
    }
    if (outcome.detail.strayTransferCancelled && !outcome.detail.Interrupted()) {
        // Not a cabling fault: the instrument was still busy with a file transfer.
        form.ShowOutcome(QStringLiteral("The instrument was still sending a file transfer; it was "
                                        "cancelled. Try again."));
    }
    // No answer, an instrument that fell silent during the read, or one whose family could
    // not be told: there is no configuration to show.
    const bool initialising = outcome.status == app::OperationStatus::Initialising ||
                              form.PanelText(1).contains(QString::fromLatin1(kInitialisingNotice));
    // `initialising` is true if either the status or the notice in panel 1 says so, and makes the
    // page show the waiting line in place of the checklist.
    wizards.OpenCommsFailed(this, initialising);
}

TCommunicate3::TCommunicate3(TWizards& wizards, bool initialising)
    : WizardPage(wizards, QStringLiteral("Communicate3"), QStringLiteral("Communications Failed!")) {
    labels_[0] = AddHeading(QStringLiteral("Halvane could not communicate with your instrument. "));
    labels_[1] = AddText(QStringLiteral("1. Check correct com port and mode."));
    labels_[2] = AddText(QStringLiteral("2. Try selecting Don't Know for baud rate."));
    labels_[3] = AddText(QStringLiteral("3. Check cables and connections."));
    labels_[4] = AddText(QStringLiteral("4. Check that you have sufficient power."));
    labels_[5] = AddText(QStringLiteral("5. ") + QString::fromLatin1(kSupportLine));
    labels_[6] =
        AddText(QStringLiteral("1. New power source. Instrument initialising please wait 2 minutes."));
    // Object names count from 1, as Label(number) does: labels_[6], the waiting line, is "Label7"
    // and is returned by Label(7).
    for (std::size_t i = 0; i < labels_.size(); ++i) {
        labels_[i]->setObjectName(QStringLiteral("Label%1").arg(i + 1));
    }
    labels_[6]->hide();
    if (initialising) {
        // Indexes 1 to 5 are the four checks and the support line. The heading at index 0 stays in
        // both cases.
        for (int i = 1; i <= 5; ++i) {
            labels_[static_cast<std::size_t>(i)]->hide();
        }
        labels_[6]->show();
    }
    Body()->addStretch();
    AddText(QStringLiteral("Close this page to return to Setup Com Port."))->setEnabled(false);
    setMinimumWidth(440);
}

// The way back is skipped while all pages are being closed; otherwise shutting the wizard would
// open a new page.
void TCommunicate3::closeEvent(QCloseEvent* event) {
    WizardPage::closeEvent(event);
    if (!Wizards().ClosingAll()) {
        Wizards().OpenSetupComPort();
    }
}

} // namespace halvane::gui
