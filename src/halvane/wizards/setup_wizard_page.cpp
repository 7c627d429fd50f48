/*
 * Supplies the common frame of the setup pages and the factory that creates them. Pressing "Next"
 * calls the page's Store; a refusal keeps the page open, while success refreshes the main form's
 * commands and opens the page that follows. Both directions are worked out from the configuration
 * at the moment of the click, so an earlier choice can change the route. The free functions at the
 * end read and click radio buttons by their text.
 */
#include "halvane/wizards/setup_wizard_page.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>

#include "halvane/wizards/setup_final_pages.h"
#include "halvane/wizards/setup_sampling_pages.h"
#include "halvane/wizards/setup_time_page.h"
#include "halvane/wizards/setup_units_pages.h"
#include "halvane/wizards/wizards.h"

namespace halvane::gui {

SetupWizardPage::SetupWizardPage(TWizards& wizards, app::SetupPage page)
    : WizardPage(wizards, QString::fromLatin1(app::SetupPageFormName(page)),
                 QString::fromLatin1(app::SetupPageCaption(page))),
      page_(page) {
    // One width for the wizard's pages, so that moving on does not make the window jump.
    setMinimumSize(540, 230);
}

// Derived constructors call this; until then back_ and next_ are null. A caption other than "Next"
// also gives the button the Ok kind.
void SetupWizardPage::AddFlowButtons(const QString& nextCaption) {
    back_ = AddButton(QStringLiteral("Back"), QStringLiteral("BitBtn2"), ButtonKind::Back);
    next_ = AddButton(nextCaption, QStringLiteral("BitBtn1"),
                      nextCaption == QLatin1String("Next") ? ButtonKind::Next : ButtonKind::Ok);
    connect(back_, &QPushButton::clicked, this, [this] {
        // Going back does not call Store. With no earlier page, the wizard returns to the summary.
        const auto previous = app::PreviousSetupPage(page_, Config());
        if (previous) {
            Wizards().OpenSetupPage(*previous, this);
        } else {
            Wizards().OpenSummary(this);
        }
    });
    // Calls the virtual Next, so a page that overrides it gets its own action.
    connect(next_, &QPushButton::clicked, this, [this] { Next(); });
}

void SetupWizardPage::Next() {
    const app::PageNext stored = Store();
    if (!stored.Stored) {
        // An empty Problem means the page stays open without a message.
        if (!stored.Problem.empty()) {
            Wizards().Form().Dialogs().ShowError(QString::fromStdString(stored.Problem));
        }
        return;
    }
    Wizards().Form().RefreshCommands();
    // Asked after Store, because what was just stored can decide which page follows. With no
    // following page, this one stays open.
    if (const auto next = app::NextSetupPage(page_, Config())) {
        Wizards().OpenSetupPage(*next, this);
    }
}

app::SetupSubject SetupWizardPage::Subject() {
    app::ProgramState& state = Wizards().Form().State();
    return {state.Instrument.Config, state.Instrument.Store, state.Instrument.Flags,
            state.Window.BurstChosen};
}

// Returns the live configuration, not a copy: changes made through it take effect at once.
TInstrumentConfig& SetupWizardPage::Config() {
    return Wizards().Form().State().Instrument.Config;
}

QGroupBox* SetupWizardPage::AddChoiceGroup(const QString& title, const QString& objectName,
                                           const QStringList& items, QButtonGroup*& buttons,
                                           QWidget* parent) {
    auto* group = new QGroupBox(title, parent != nullptr ? parent : this);
    group->setObjectName(objectName);
    auto* layout = new QVBoxLayout(group);
    layout->setSpacing(6);
    // The button group is a child of the box and is destroyed with it, so the caller's pointer
    // must not be used after that.
    buttons = new QButtonGroup(group);
    int id = 0;
    for (const QString& item : items) {
        auto* button = new QRadioButton(item, group);
        buttons->addButton(button, id++);
        layout->addWidget(button);
    }
    return group;
}

QLabel* SetupWizardPage::MakeExplanation(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent != nullptr ? parent : this);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    // Sets the colour for every palette state, so the text looks the same when disabled. A factor
    // of 150 divides brightness by 1.5: a grey of 120 becomes 80.
    palette.setColor(QPalette::WindowText,
                     palette.color(QPalette::Disabled, QPalette::WindowText).darker(150));
    label->setPalette(palette);
    return label;
}

// The pairing must agree with the value each page gives its base: TSetup2 passes BurstFamilyA
// itself, and "Back" and "Next" navigate by that. A value outside the enumerators yields null.
SetupWizardPage* CreateSetupPage(TWizards& wizards, app::SetupPage page) {
    switch (page) {
    case app::SetupPage::ModeAndRate:
        return new TSetup1(wizards);
    case app::SetupPage::BurstFamilyA:
        return new TSetup2(wizards);
    case app::SetupPage::BurstTide:
        return new TSetup8(wizards);
    case app::SetupPage::Time:
        return new TSetup3(wizards);
    case app::SetupPage::Units:
        return new TSetup6(wizards);
    case app::SetupPage::Profile:
        return new TSetup5(wizards);
    case app::SetupPage::Site:
        return new TSetup7(wizards);
    case app::SetupPage::Tare:
        return new TSetup4(wizards);
    }
    return nullptr;
}

QString CheckedText(const QButtonGroup* group) {
    const QAbstractButton* button = group->checkedButton();
    return button != nullptr ? button->text() : QString();
}

void ClickText(QButtonGroup* group, const QString& text) {
    for (QAbstractButton* button : group->buttons()) {
        // A button inside a disabled group box counts as disabled too. click() emits the clicked
        // signals, so the page's handlers run, which setChecked would not cause.
        if (button->text() == text && button->isEnabled()) {
            button->click();
            return;
        }
    }
}

QStringList ButtonTexts(const QButtonGroup* group) {
    QStringList texts;
    for (const QAbstractButton* button : group->buttons()) {
        texts << button->text();
    }
    return texts;
}

} // namespace halvane::gui
