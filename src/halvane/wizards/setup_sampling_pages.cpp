/*
 * Builds three sampling pages of the setup wizard and links their controls to a rules object that
 * holds the choices. Each constructor creates its widgets from what rules_ offers, then connects
 * user input to setters on rules_. Where one choice can alter other controls, ShowRules copies the
 * state of rules_ back into the widgets, so the rules and not the widgets decide what is
 * displayed. Pressing "Next" reaches Store, which hands the shared setup subject to rules_.Next
 * and returns its verdict to the base page.
 */
#include "halvane/wizards/setup_sampling_pages.h"

#include <QGridLayout>
#include <QRadioButton>

#include "halvane/wizards/wizards.h"

namespace halvane::gui {
namespace {

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// Returns a reference into the program state, usable in the initialiser lists where rules_ is
// built before the constructor body runs.
const TInstrumentConfig& ConfigOf(TWizards& wizards) {
    return wizards.Form().State().Instrument.Config;
}

const char* ModeExplanationText(app::SamplingChoice mode) {
    switch (mode) {
    case app::SamplingChoice::Continuous:
        return "Takes data samples at continual regular intervals.";
    case app::SamplingChoice::Burst:
        return "Takes a number of samples and then sleeps for a defined period";
    case app::SamplingChoice::Profile:
        return "Takes data samples at defined intervals as you lower / raise the instrument";
    }
    // Reached just for a value outside the enumerators above. Without a default case, a compiler
    // can warn when a new mode lacks its text.
    return "";
}

} // namespace

// --- Mode and Rate Setup ----------------------------------------------------------------

TSetup1::TSetup1(TWizards& wizards)
    : SetupWizardPage(wizards, app::SetupPage::ModeAndRate), rules_(ConfigOf(wizards)) {
    auto* columns = new QHBoxLayout;
    columns->setSpacing(14);

    auto* modeGroup = new QGroupBox(QStringLiteral("Sampling Mode"), this);
    modeGroup->setObjectName(QStringLiteral("ModeGroup"));
    auto* modeLayout = new QVBoxLayout(modeGroup);
    modeLayout->setSpacing(2);
    modes_ = new QButtonGroup(this);
    // Ids count up in step with rules_.Modes(), because the click handler uses the id as an index
    // into that list. A button added out of order would select the wrong mode.
    int id = 0;
    for (const app::SamplingChoice mode : rules_.Modes()) {
        const QString name = QString::fromLatin1(app::SamplingChoiceName(mode));
        auto* button = new QRadioButton(name, modeGroup);
        modes_->addButton(button, id++);
        modeLayout->addWidget(button);
        QLabel* text = MakeExplanation(QString::fromLatin1(ModeExplanationText(mode)), modeGroup);
        text->setContentsMargins(24, 0, 0, 8);
        modeLayout->addWidget(text);
        // Keyed by the same text the button shows, so ModeExplanation finds a label by mode name.
        modeTexts_[name] = text;
    }
    modeLayout->addStretch();
    columns->addWidget(modeGroup, 3);

    auto* rateColumn = new QVBoxLayout;
    QStringList rateItems;
    for (const std::string& rate : rules_.Rates()) {
        rateItems << Text(app::ModeRatePage::RateItemText(rate));
    }
    rateGroup_ =
        AddChoiceGroup(QStringLiteral("Sampling Rate"), QStringLiteral("RateGroup"), rateItems, rates_);
    rateColumn->addWidget(rateGroup_);
    rateText_ = MakeExplanation(Text(rules_.RateExplanation()));
    rateText_->setObjectName(QStringLiteral("RateExplanation"));
    rateColumn->addWidget(rateText_);
    rateColumn->addStretch();
    columns->addLayout(rateColumn, 2);
    Body()->addLayout(columns, 1);

    // Explanations of modes the instrument does not offer are hidden with their items.
    if (QLabel* burst = ModeExplanation(QStringLiteral("Burst"))) {
        // The lookup gives null when the mode was not in rules_.Modes(), hence the test before the
        // label is touched.
        burst->setVisible(rules_.BurstExplanationVisible());
    }
    if (QLabel* profile = ModeExplanation(QStringLiteral("Profile"))) {
        profile->setVisible(rules_.ProfileExplanationVisible());
    }

    // idClicked follows clicks, not setChecked, so ShowRules can set the buttons without coming
    // back here. A new mode may change the rate group's state, so the page is redrawn.
    connect(modes_, &QButtonGroup::idClicked, this, [this](int item) {
        rules_.ChooseMode(rules_.Modes()[static_cast<std::size_t>(item)]);
        ShowRules();
    });
    // No redraw is needed here: the click has already checked the button.
    connect(rates_, &QButtonGroup::idClicked, this,
            [this](int item) { rules_.ChooseRate(rules_.Rates()[static_cast<std::size_t>(item)]); });
    AddFlowButtons();
    // Raises the base page's minimum width of 540; its minimum height of 230 stays.
    setMinimumWidth(640);
    ShowRules();
}

QLabel* TSetup1::ModeExplanation(const QString& mode) const {
    const auto found = modeTexts_.find(mode);
    return found != modeTexts_.end() ? found->second : nullptr;
}

void TSetup1::ShowRules() {
    const auto& modes = rules_.Modes();
    for (std::size_t i = 0; i < modes.size(); ++i) {
        // An exclusive group refuses to uncheck its checked button, so the old choice goes off
        // when the new one goes on. Moving from id 0 to id 1, the false for 0 is ignored and the
        // true for 1 clears 0.
        modes_->button(static_cast<int>(i))->setChecked(rules_.Mode() == modes[i]);
    }
    const auto& rates = rules_.Rates();
    // A page with nothing selected shows no selection, whatever was clicked before.
    rates_->setExclusive(false);
    for (std::size_t i = 0; i < rates.size(); ++i) {
        rates_->button(static_cast<int>(i))->setChecked(rules_.Rate() == rates[i]);
    }
    // Exclusivity had to be off for the loop to clear the last checked rate; it returns here so
    // that later clicks again leave one rate selected.
    rates_->setExclusive(true);
    rateGroup_->setEnabled(rules_.RateEnabled());
    rateGroup_->setVisible(rules_.RateVisible());
    rateText_->setVisible(rules_.RateVisible());
}

app::PageNext TSetup1::Store() {
    app::SetupSubject subject = Subject();
    return rules_.Next(subject);
}

// --- Burst Setup, family A --------------------------------------------------------------

TSetup2::TSetup2(TWizards& wizards)
    : SetupWizardPage(wizards, app::SetupPage::BurstFamilyA), rules_(ConfigOf(wizards)) {
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    samples_ = new QSpinBox(this);
    samples_->setObjectName(QStringLiteral("SamplesEdit"));
    interval_ = new QSpinBox(this);
    interval_->setObjectName(QStringLiteral("IntervalEdit"));
    for (QSpinBox* edit : {samples_, interval_}) {
        edit->setRange(app::kBurstEditLimit.least, app::kBurstEditLimit.most);
        edit->setMinimumWidth(90);
        edit->setAlignment(Qt::AlignRight);
    }
    grid->addWidget(new QLabel(QStringLiteral("How many samples in Burst?"), this), 0, 0);
    grid->addWidget(samples_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("How often do you want to Burst?"), this), 1, 0);
    grid->addWidget(interval_, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Minutes"), this), 1, 2);
    grid->setColumnStretch(3, 1);
    Body()->addLayout(grid);

    rateLine_ = MakeExplanation(Text(rules_.RateLine()));
    rateLine_->setObjectName(QStringLiteral("RateLine"));
    Body()->addWidget(rateLine_);
    Body()->addWidget(AddChoiceGroup(
        QStringLiteral("Averaging"), QStringLiteral("AveragingGroup"),
        {QStringLiteral("Do you want all data points?"), QStringLiteral("Or just the average?")},
        averaging_));
    Body()->addStretch();

    // Connected after setRange, which can itself move the value and emit valueChanged; otherwise
    // building the page could overwrite the samples or interval in rules_.
    connect(samples_, &QSpinBox::valueChanged, this, [this](int value) {
        rules_.SetSamples(value);
        ShowRules();
    });
    connect(interval_, &QSpinBox::valueChanged, this, [this](int value) {
        rules_.SetIntervalMinutes(value);
        ShowRules();
    });
    // Id 1 is the second text, "Or just the average?"; id 0 asks for all data points.
    connect(averaging_, &QButtonGroup::idClicked, this,
            [this](int item) { rules_.SetAverageOnly(item == 1); });
    AddFlowButtons();
    ShowRules();
}

void TSetup2::ShowRules() {
    // setValue emits valueChanged, whose handler calls ShowRules again. Blocking both boxes stops
    // that loop and keeps a half-updated pair from being sent to rules_.
    const QSignalBlocker blockSamples(samples_);
    const QSignalBlocker blockInterval(interval_);
    samples_->setValue(rules_.Samples());
    interval_->setValue(rules_.IntervalMinutes());
    averaging_->button(rules_.AverageOnly() ? 1 : 0)->setChecked(true);
}

app::PageNext TSetup2::Store() {
    app::SetupSubject subject = Subject();
    return rules_.Next(subject);
}

// --- Burst Setup, Vesk tide gauge -------------------------------------------------------

TSetup8::TSetup8(TWizards& wizards)
    : SetupWizardPage(wizards, app::SetupPage::BurstTide), rules_(ConfigOf(wizards)) {
    QStringList items;
    for (const std::string& item : app::TideBurstPage::Items()) {
        items << Text(item);
    }
    Body()->addWidget(AddChoiceGroup(QStringLiteral("Burst Sampling Selection"),
                                     QStringLiteral("SelectionGroup"), items, selection_));
    Body()->addStretch();
    // With no selection in rules_, no button is checked.
    if (const auto selected = rules_.Selection()) {
        // Selections count from 1 and button ids from 0: selection 3 checks id 2, and the handler
        // below turns a click on id 2 back into 3. Both offsets must change together.
        selection_->button(*selected - 1)->setChecked(true);
    }
    connect(selection_, &QButtonGroup::idClicked, this, [this](int item) { rules_.Choose(item + 1); });
    AddFlowButtons();
}

app::PageNext TSetup8::Store() {
    app::SetupSubject subject = Subject();
    return rules_.Next(subject);
}

} // namespace halvane::gui
