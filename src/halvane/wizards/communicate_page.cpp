#include "halvane/wizards/communicate_page.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QPointer>

#include "halvane/wizards/wizards.h"
#include "protocol/instrument_session.h"

namespace halvane::gui {
namespace {

constexpr const char* kInitialisingNotice = "New power source. Instrument initialising please wait.";

} // namespace

TCommunicate2::TCommunicate2(TWizards& wizards)
    : WizardPage(wizards, QStringLiteral("Communicate2"), QStringLiteral("Communicate")) {
    AddHeading(QStringLiteral("Get the instrument ready to talk to Halvane:"));
    AddText(QStringLiteral("1) Connect Cable."), QStringLiteral("Label1"));
    AddText(QStringLiteral("2) Apply external power or use internal batteries."), QStringLiteral("Label2"));
    AddText(QStringLiteral("3) Click 'Next'"), QStringLiteral("Label3"));
    Body()->addStretch();
    next_ = AddButton(QStringLiteral("Next"), QStringLiteral("BitBtn1"), ButtonKind::Next);
    next_->setEnabled(false);
    connect(next_, &QPushButton::clicked, this, [this] { ConnectAndRead(); });
    setMinimumWidth(420);
}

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
    ConnectResult result;
    {
        BusyScope busy(form.OperatorUi());
        wizards.BeginOperation();
        working_ = true;
        next_->setEnabled(false);
        state.Instrument.Link.ExchangeStep = 1;
        state.Window.ResetStorePending = 1;
        state.Window.LoadUserDisplayPending = 0;
        state.Instrument.Link.BadCalibrationCounted = 0;
        // Empties the store; the link choices just made stand (the instrument keys are
        // read from the file only once per run).
        const app::IniReadResult read = form.Settings().ReadIniFile(form);
        if (!read.Error.empty()) {
            form.SetPanelText(0, QString::fromStdString(read.Error));
        }
        InstrumentSession session(form.Engine());
        result = session.Communicate();
        state.FieldsNotRead = FieldsNotRead(result.read, state.Instrument.Config.CompactFamily == 1);
        QCoreApplication::processEvents();
        state.Instrument.Link.AbortRequested = 0;
        working_ = false;
        wizards.EndOperation();
    }
    if (self == nullptr) {
        return; // the main window went while the instrument was read
    }
    form.RefreshCommands();
    if (closeRequested_) {
        ClosePage(); // the operator left the wizard
        return;
    }
    switch (result.interrupt) {
    case InterruptOutcome::Acknowledged:
        // An instrument that fell silent during the read, or whose family could not be
        // told, has given no configuration to show.
        if (result.Connected()) {
            wizards.OpenSummary(this);
            return;
        }
        break;
    case InterruptOutcome::PortFailed: {
        const QString port = QString::fromStdString(form.Port().PortName());
        const QString reason = QString::fromStdString(result.portError);
        form.SetPanelText(0, QStringLiteral("Cannot open %1").arg(port));
        form.Dialogs().ShowError(
            QStringLiteral("The serial port %1 cannot be opened%2.")
                .arg(port, reason.isEmpty() ? QString() : QStringLiteral(": ") + reason));
        wizards.OpenSetupComPort(this);
        return;
    }
    case InterruptOutcome::Initialising:
    case InterruptOutcome::NoAnswer:
        break;
    }
    const bool initialising = result.interrupt == InterruptOutcome::Initialising ||
                              form.PanelText(1).contains(QString::fromLatin1(kInitialisingNotice));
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
    for (std::size_t i = 0; i < labels_.size(); ++i) {
        labels_[i]->setObjectName(QStringLiteral("Label%1").arg(i + 1));
    }
    labels_[6]->hide();
    if (initialising) {
        for (int i = 1; i <= 5; ++i) {
            labels_[static_cast<std::size_t>(i)]->hide();
        }
        labels_[6]->show();
    }
    Body()->addStretch();
    AddText(QStringLiteral("Close this page to return to Setup Com Port."))->setEnabled(false);
    setMinimumWidth(440);
}

void TCommunicate3::closeEvent(QCloseEvent* event) {
    WizardPage::closeEvent(event);
    if (!Wizards().ClosingAll()) {
        Wizards().OpenSetupComPort();
    }
}

} // namespace halvane::gui
