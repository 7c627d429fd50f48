/*
 * Lets the operator pick a new baud rate and moves the instrument and the program to it in one
 * operation. The constructor builds one radio button per rate and selects the configured one; Next
 * hands the choice to the form's operations and picks the following page from the outcome. The
 * change runs inside the button's handler, so working_ holds off a second Next or a Back until it
 * returns, and the page may be destroyed or asked to close meanwhile. Afterwards the checks run in
 * a fixed order: page gone, close requested, cancelled, then the status.
 */
#include "halvane/wizards/change_baud_page.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QPointer>
#include <QRadioButton>

#include "app/baud_rates.h"
#include "halvane/wizards/wizards.h"

namespace halvane::gui {
namespace {

// The page offers every rate an instrument can be set to; 19200 is selected at first.
constexpr int kDesignItem = 3;
// Ties the index to the rate it stands for: if the table is reordered, the build stops instead of
// another rate being selected at first.
static_assert(app::kInstrumentBaudRates[kDesignItem] == 19200);

} // namespace

TCommunicate6::TCommunicate6(TWizards& wizards)
    : WizardPage(wizards, QStringLiteral("Communicate6"), QStringLiteral("Change Baud Rate")) {
    AddText(
        QStringLiteral("Select the new baud rate for the instrument and click Next. This will set the "
                       "instrument to the new baud rate and change the baud rate of the software to match. "),
        QStringLiteral("Label1"));
    AddText(QStringLiteral("If the instrument stops responding then return to the Setup Com Port Screen and "
                           "select Don't Know for the baud rate and reapply power to the instrument."),
            QStringLiteral("Label2"));
    auto* group = new QGroupBox(QStringLiteral("Baud Rate"), this);
    group->setObjectName(QStringLiteral("RadioGroup3"));
    auto* layout = new QVBoxLayout(group);
    bauds_ = new QButtonGroup(this);
    // Button ids run from 0 in table order, so an id is also an index into kInstrumentBaudRates;
    // Preselect depends on that.
    int id = 0;
    for (const int rate : app::kInstrumentBaudRates) {
        auto* button = new QRadioButton(QString::number(rate), group);
        bauds_->addButton(button, id++);
        layout->addWidget(button);
    }
    Body()->addWidget(group);
    progress_ = new ProgressArea(this);
    Body()->addWidget(progress_);
    back_ = AddButton(QStringLiteral("Back"), QStringLiteral("BitBtn2"), ButtonKind::Back);
    next_ = AddButton(QStringLiteral("Next"), QStringLiteral("BitBtn1"), ButtonKind::Next);
    connect(back_, &QPushButton::clicked, this, [this] {
        if (!working_) {
            Wizards().OpenSummary(this);
        }
    });
    connect(next_, &QPushButton::clicked, this, [this] { Next(); });
    setMinimumWidth(460);
    Preselect();
}

void TCommunicate6::Preselect() {
    // Checked before the search, so a configured rate that is not in the table leaves 19200
    // selected rather than nothing.
    bauds_->button(kDesignItem)->setChecked(true);
    const int current = Wizards().Form().State().Instrument.Config.BaudRate;
    for (int i = 0; i < static_cast<int>(app::kInstrumentBaudRates.size()); ++i) {
        if (app::kInstrumentBaudRates[static_cast<std::size_t>(i)] == current) {
            bauds_->button(i)->setChecked(true);
        }
    }
}

QString TCommunicate6::SelectedBaud() const {
    return bauds_->checkedButton() != nullptr ? bauds_->checkedButton()->text() : QString();
}

void TCommunicate6::ClickBaud(const QString& text) {
    for (QAbstractButton* button : bauds_->buttons()) {
        if (button->text() == text) {
            button->click();
        }
    }
}

void TCommunicate6::Next() {
    if (working_) {
        return;
    }
    TWizards& wizards = Wizards();
    TMainForm& form = wizards.Form();
    // Becomes null if the page is destroyed during the change. It is a local, so it can still be
    // tested when the members are gone.
    QPointer<TCommunicate6> self(this);
    working_ = true;
    next_->setEnabled(false);
    back_->setEnabled(false);
    app::BaudOutcome outcome;
    {
        BusyScope busy(form.OperatorUi());
        progress_->Start(form);
        // The button's text is the plain number, so "19200" becomes 19200; with no button checked
        // the empty text would give 0.
        outcome = form.Operations().ChangeBaud(SelectedBaud().toInt());
    }
    // Must come before any use of a member, working_ included, because the page may no longer
    // exist.
    if (self == nullptr) {
        return;
    }
    working_ = false;
    progress_->Stop();
    wizards.OperationEnded();
    if (closeRequested_) {
        ClosePage(); // the operator left the wizard; the new rate is kept
        return;
    }
    if (progress_->Cancelled()) {
        // Which rate the instrument took is not known: connect again ("Dont Know" finds it).
        form.ShowOutcome(
            QStringLiteral("Change Baud Rate cancelled: connect again to find the instrument's rate"));
        wizards.OpenSetupComPort(this);
        return;
    }
    switch (outcome.status) {
    case app::OperationStatus::Done:
        break;
    // The page stays in use after a refusal, so both buttons are enabled again for another try.
    case app::OperationStatus::Refused:
        form.SetPanelText(0, QStringLiteral("Busy: wait until the current operation has finished"));
        next_->setEnabled(true);
        back_->setEnabled(true);
        return;
    // Any other status is reported as no answer, then goes on to the notices and the summary just
    // as Done does.
    default:
        form.ShowOutcome(QStringLiteral("The instrument did not answer at %1 baud").arg(SelectedBaud()),
                         true);
        break;
    }
    for (const app::Notice& notice : outcome.notices) {
        if (notice.kind == app::NoticeKind::SettingsNotSaved) {
            form.SetPanelText(0, QString::fromStdString(notice.text));
        }
    }
    wizards.OpenSummary(this);
}

} // namespace halvane::gui
