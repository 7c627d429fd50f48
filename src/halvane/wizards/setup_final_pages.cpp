/*
 * Holds two setup pages, site and tare, and the step that writes the finished setup to the
 * instrument. On both pages a rules object takes each edit and puts it into the shared
 * configuration at once, so Store has no widgets to read. TSetup4::Next then runs FinishSetup
 * under a ProgressArea and judges its write and read results together. It ends at the summary, at
 * Setup Com Port after a cancel, or at the failure page when the link was lost; a refused
 * operation leaves the page open.
 */
#include "halvane/wizards/setup_final_pages.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QPointer>

#include "app/setup_walk.h"
#include "halvane/wizards/wizards.h"

namespace halvane::gui {

// --- Setup Site Information ---------------------------------------------------------------

TSetup7::TSetup7(TWizards& wizards)
    : SetupWizardPage(wizards, app::SetupPage::Site), rules_(wizards.Form().State().Instrument.Config) {
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    site_ = new QLineEdit(QString::fromStdString(rules_.Site()), this);
    site_->setObjectName(QStringLiteral("SiteEdit"));
    site_->setMaxLength(static_cast<int>(app::kSiteInfoMaxLength));
    site_->setMinimumWidth(260);
    latitude_ = new QDoubleSpinBox(this);
    latitude_->setObjectName(QStringLiteral("LatitudeEdit"));
    // Decimals and range come before the value. Qt's defaults of two decimals and 0 to 99.99 would
    // turn a latitude of -33.86512 into 0.
    latitude_->setDecimals(app::kLatitudeLimit.decimals);
    latitude_->setRange(app::kLatitudeLimit.least, app::kLatitudeLimit.most);
    latitude_->setSingleStep(0.00001);
    latitude_->setAlignment(Qt::AlignRight);
    latitude_->setValue(rules_.Latitude());
    grid->addWidget(new QLabel(QStringLiteral("Enter Site Information if required."), this), 0, 0, 1, 2);
    grid->addWidget(site_, 1, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Local Latitude"), this), 2, 0);
    grid->addWidget(latitude_, 2, 1, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    Body()->addLayout(grid);
    Body()->addStretch();

    // Connected after the fields are filled, so loading the stored values does not count as an
    // edit. From then on each keystroke goes through rules_ into Config().
    connect(site_, &QLineEdit::textChanged, this,
            [this](const QString& text) { rules_.SetSite(text.toStdString(), Config()); });
    connect(latitude_, &QDoubleSpinBox::valueChanged, this,
            [this](double value) { rules_.SetLatitude(value, Config()); });
    AddFlowButtons();
}

// Takes nothing from the fields, as the handlers above have kept rules_ up to date. The rules
// decide whether the page may be left.
app::PageNext TSetup7::Store() {
    app::SetupSubject subject = Subject();
    return rules_.Next(subject);
}

// --- Pressure Tare Setup --------------------------------------------------------------

TSetup4::TSetup4(TWizards& wizards)
    : SetupWizardPage(wizards, app::SetupPage::Tare),
      rules_(wizards.Form().State().Instrument.Config, wizards.Form().State().Instrument.Store) {
    QLabel* explanation = AddText(
        QStringLiteral(
            "The pressure sensor measures all of the pressure acting on it, including atmospheric "
            "pressure. Use this screen to measure atmospheric pressure and subtract it from your data, "
            "or to remove the tare function."),
        QStringLiteral("Explanation"));
    noPressure_ = AddHeading(QStringLiteral("No Pressure Fitted"));
    noPressure_->setObjectName(QStringLiteral("NoPressureLine"));
    currentTare_ = AddHeading(QString::fromStdString(rules_.CurrentTareText()));
    currentTare_->setObjectName(QStringLiteral("CurrentTareLine"));
    QLabel* setText =
        AddText(QStringLiteral("Check this box to measure the atmospheric pressure and subtract it "
                               "from your data. Do this with the instrument in air!"));
    setTare_ = new QCheckBox(QStringLiteral("Set Pressure Tare"), this);
    setTare_->setObjectName(QStringLiteral("SetTareBox"));
    Body()->addWidget(setTare_);
    Body()->addSpacing(6);
    QLabel* zeroText = AddText(QStringLiteral("Turn the tare function off."));
    zeroTare_ = new QCheckBox(QStringLiteral("Zero Pressure Tare"), this);
    zeroTare_->setObjectName(QStringLiteral("ZeroTareBox"));
    Body()->addWidget(zeroTare_);
    progress_ = new ProgressArea(this);
    Body()->addWidget(progress_);
    Body()->addStretch();

    // Without a pressure channel the page says only that.
    const bool fitted = rules_.PressureFitted();
    noPressure_->setVisible(!fitted);
    // Only the tare widgets are switched. The flow buttons stay, so setup can be finished on an
    // instrument without a pressure channel.
    for (QWidget* widget :
         std::initializer_list<QWidget*>{explanation, currentTare_, setText, setTare_, zeroText, zeroTare_}) {
        widget->setVisible(fitted);
    }
    setTare_->setChecked(rules_.SetTare());
    zeroTare_->setChecked(rules_.ZeroTare());
    // Both boxes are redrawn from rules_ after either click, because the rules and not the widgets
    // decide which requests stand. setChecked does not emit clicked, so this cannot call the
    // handlers again.
    const auto showBoxes = [this] {
        setTare_->setChecked(rules_.SetTare());
        zeroTare_->setChecked(rules_.ZeroTare());
    };
    connect(setTare_, &QCheckBox::clicked, this, [this, showBoxes](bool checked) {
        rules_.CheckSetTare(checked, Config());
        showBoxes();
    });
    connect(zeroTare_, &QCheckBox::clicked, this, [this, showBoxes](bool checked) {
        rules_.CheckZeroTare(checked, Config());
        showBoxes();
    });
    AddFlowButtons(QStringLiteral("Finish Setup"));
}

app::PageNext TSetup4::Store() {
    return {true, {}}; // the boxes have set the requests already
}

// Replaces the usual step to a next page: writes the setup, reads it back and chooses the page to
// go to. working_ stops a second click from starting it again while events are processed inside.
void TSetup4::Next() {
    if (working_) {
        return;
    }
    TWizards& wizards = Wizards();
    TMainForm& form = wizards.Form();
    // Events run during the operation and may destroy this page. Until the check of `self` below,
    // the results are kept in locals and no member is touched after the operation.
    QPointer<TSetup4> self(this);
    app::SetupOutcome outcome;
    TInstrumentConfig& config = form.State().Instrument.Config;
    // Kept because FinishSetup uses up the write requests. It is put back once the operation has
    // run to its end, so a clock request of 1 still reads 1 when the summary opens.
    const std::int32_t synchronise = config.SetClock;
    {
        BusyScope busy(form.OperatorUi());
        working_ = true;
        next_->setEnabled(false);
        back_->setEnabled(false);
        progress_->Start(form);
        outcome = form.Operations().FinishSetup();
        QCoreApplication::processEvents();
    }
    if (self == nullptr) {
        return; // the main window went while the instrument was written
    }
    working_ = false;
    progress_->Stop();
    wizards.OperationEnded();
    // The order matters: a closed wizard must open no page, and a cancel leaves the outcome
    // without meaning, so both come before the status.
    if (closeRequested_) {
        ClosePage(); // the operator left the wizard
        return;
    }
    if (progress_->Cancelled()) {
        // What was written is unknown: connect again to see the instrument as it is.
        form.ShowOutcome(
            QStringLiteral("Finish Setup cancelled: connect again to see the instrument's settings"));
        wizards.OpenSetupComPort(this);
        return;
    }
    // The one way out that keeps this page, so both buttons disabled above have to be enabled
    // again.
    if (outcome.status == app::OperationStatus::Refused) {
        form.SetPanelText(0, QStringLiteral("Busy: wait until the current operation has finished"));
        next_->setEnabled(true);
        back_->setEnabled(true);
        return;
    }
    // The write requests are spent, so a later write does not tare or erase again; the
    // summary still tells whether this setup set the instrument's clock.
    config.SetClock = synchronise;
    const SequenceResult& write = outcome.write;
    const SequenceResult& read = outcome.read;
    // Write and read are judged as a pair: a lost link ends at the failure page, while lesser
    // problems still allow the summary and are listed after it.
    const app::FinishSetupVerdict verdict = app::JudgeFinishSetup(write, read);
    if (verdict.linkLost) {
        // Nothing read back can be shown as the instrument's.
        wizards.OpenCommsFailed(this);
        return;
    }
    // Opened before the problems are reported, so the error dialog appears with the summary
    // already in place. The lines below use only locals and the form.
    wizards.OpenSummary(this);
    QStringList problems;
    // Empty texts are left out, so no stray separator appears. Problems "A" and "B" give "Finish
    // Setup: A; B."; "A" alone gives "Finish Setup: A."
    for (const std::string& problem : {verdict.WriteProblem(), verdict.ReadProblem()}) {
        if (!problem.empty()) {
            problems << QString::fromStdString(problem);
        }
    }
    if (!problems.isEmpty()) {
        QString text =
            QStringLiteral("Finish Setup: ") + problems.join(QStringLiteral("; ")) + QLatin1Char('.');
        form.ShowOutcome(text, true);
        form.Dialogs().ShowError(text);
    }
}

} // namespace halvane::gui
