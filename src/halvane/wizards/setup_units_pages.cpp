/*
 * Handles two pages: the choice of units, and the start and interval of a profile. The units page
 * passes each click straight to its rules together with the live configuration. The profile page
 * sends an edit to rules_ when it is finished, then shows again what rules_ holds, since the rules
 * may correct a number. On both, Store ends by giving the setup subject to rules_.Next, whose
 * result decides whether the wizard moves on.
 */
#include "halvane/wizards/setup_units_pages.h"

#include <QGridLayout>
#include <QGroupBox>

#include "halvane/wizards/wizards.h"

namespace halvane::gui {

// --- Units Setup ------------------------------------------------------------------------

TSetup6::TSetup6(TWizards& wizards) : SetupWizardPage(wizards, app::SetupPage::Units) {
    auto* group = new QGroupBox(QStringLiteral("Units"), this);
    group->setObjectName(QStringLiteral("UnitsGroup"));
    auto* layout = new QVBoxLayout(group);
    // Radio buttons with the same parent exclude each other by default, so this pair needs no
    // QButtonGroup.
    metric_ = new QRadioButton(QStringLiteral("Metric"), group);
    metric_->setObjectName(QStringLiteral("MetricButton"));
    imperial_ = new QRadioButton(QStringLiteral("Imperial"), group);
    imperial_->setObjectName(QStringLiteral("ImperialButton"));
    metric_->setChecked(true); // the page always opens on metric
    layout->addWidget(metric_);
    layout->addWidget(imperial_);
    layout->addSpacing(6);
    applyToPressure_ = new QCheckBox(QStringLiteral("Apply to pressure?"), group);
    applyToPressure_->setObjectName(QStringLiteral("ApplyToPressureBox"));
    layout->addWidget(applyToPressure_);
    QLabel* note = MakeExplanation(
        QStringLiteral("Uses UNESCO Pressure Depth Relationship to convert to m or feet."), group);
    note->setContentsMargins(24, 0, 0, 0);
    layout->addWidget(note);
    Body()->addWidget(group);
    Body()->addStretch();

    // clicked is not emitted by setChecked, so checking Metric above calls no setter; these
    // handlers run on a click.
    connect(metric_, &QRadioButton::clicked, this, [this] { rules_.SetImperial(false, Config()); });
    connect(imperial_, &QRadioButton::clicked, this, [this] { rules_.SetImperial(true, Config()); });
    connect(applyToPressure_, &QCheckBox::clicked, this,
            [this](bool checked) { rules_.SetApplyToPressure(checked, Config()); });
    AddFlowButtons();
}

app::PageNext TSetup6::Store() {
    app::SetupSubject subject = Subject();
    return rules_.Next(subject);
}

// --- Profile Setup ----------------------------------------------------------------------

TSetup5::TSetup5(TWizards& wizards)
    : SetupWizardPage(wizards, app::SetupPage::Profile),
      rules_(wizards.Form().State().Instrument.Config, wizards.Form().State().Instrument.Store) {
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    startLabel_ = new QLabel(QString::fromStdString(rules_.StartLabel()), this);
    intervalLabel_ = new QLabel(QString::fromStdString(rules_.IntervalLabel()), this);
    start_ = new QDoubleSpinBox(this);
    start_->setObjectName(QStringLiteral("StartEdit"));
    interval_ = new QDoubleSpinBox(this);
    interval_->setObjectName(QStringLiteral("IntervalEdit"));
    for (QDoubleSpinBox* edit : {start_, interval_}) {
        // Decimals come before the range because a QDoubleSpinBox rounds its bounds to the
        // decimals in force. At the default of two, a bound of 0.125 would lose its last digit.
        edit->setDecimals(app::kProfilePointLimit.decimals);
        edit->setRange(app::kProfilePointLimit.least, app::kProfilePointLimit.most);
        edit->setSingleStep(0.1);
        edit->setMinimumWidth(90);
        edit->setAlignment(Qt::AlignRight);
        edit->setKeyboardTracking(false);
    }
    grid->addWidget(startLabel_, 0, 0);
    grid->addWidget(start_, 0, 1);
    grid->addWidget(intervalLabel_, 1, 0);
    grid->addWidget(interval_, 1, 1);
    grid->setColumnStretch(2, 1);
    Body()->addLayout(grid);
    Body()->addStretch();
    startLabel_->setVisible(rules_.StartVisible());
    start_->setVisible(rules_.StartVisible());
    start_->setValue(rules_.Start());
    interval_->setValue(rules_.Interval());

    // Reacts on Enter or loss of focus, so on the way to 12.5 the rules are not given 1 and then
    // 12.
    connect(start_, &QDoubleSpinBox::editingFinished, this, [this] {
        rules_.SetStart(start_->value());
        Corrected();
    });
    connect(interval_, &QDoubleSpinBox::editingFinished, this, [this] {
        rules_.SetInterval(interval_->value());
        Corrected();
    });
    AddFlowButtons();
}

// Rewrites both edits after a change to either, as rules_ may hold something other than what was
// entered. The blockers keep valueChanged quiet while one edit is updated and the other is not.
void TSetup5::Corrected() {
    const QSignalBlocker blockStart(start_);
    const QSignalBlocker blockInterval(interval_);
    start_->setValue(rules_.Start());
    interval_->setValue(rules_.Interval());
}

app::PageNext TSetup5::Store() {
    // An edit still being typed in counts as left.
    rules_.SetInterval(interval_->value());
    // A hidden start edit is left out, so its contents do not replace the start held by rules_.
    if (rules_.StartVisible()) {
        rules_.SetStart(start_->value());
    }
    // Done before Next, so that if the step is refused the operator sees the numbers the rules
    // judged.
    Corrected();
    app::SetupSubject subject = Subject();
    return rules_.Next(subject);
}

} // namespace halvane::gui
