#pragma once
// What the setup wizard's pages share: "Back" (cancel-style) and "Next" (OK-style) that
// follow the wizard's flow, the page's rules object doing the storing, and a refused
// "Next" explained to the operator. The pages only fill the configuration; the last one
// writes it (setup_final_pages.h).

#include "app/setup_flow.h"
#include "app/setup_pages.h"
#include "halvane/wizards/wizard_page.h"

class QGroupBox;
class QButtonGroup;

namespace halvane::gui {

class SetupWizardPage : public WizardPage {
public:
    SetupWizardPage(TWizards& wizards, app::SetupPage page);

    app::SetupPage Page() const { return page_; }
    QPushButton* NextButton() const { return next_; }
    QPushButton* BackButton() const { return back_; }

protected:
    // Adds "Back" and "Next" (or the last page's own caption) to the button row.
    void AddFlowButtons(const QString& nextCaption = QStringLiteral("Next"));
    // The page's "Next": stores through the page's rules.
    virtual app::PageNext Store() = 0;
    // Moves on once stored; the last page overrides it with the write.
    virtual void Next();

    app::SetupSubject Subject();
    TInstrumentConfig& Config();

    // A titled group of radio buttons, one per text, with ids 0, 1, ...
    QGroupBox* AddChoiceGroup(const QString& title, const QString& objectName, const QStringList& items,
                              QButtonGroup*& buttons, QWidget* parent = nullptr);
    // A wrapped explanation in the page's quieter text style.
    QLabel* MakeExplanation(const QString& text, QWidget* parent = nullptr);

    QPushButton* next_ = nullptr;
    QPushButton* back_ = nullptr;

private:
    app::SetupPage page_;
};

// Creates the page of that kind (not yet shown).
SetupWizardPage* CreateSetupPage(TWizards& wizards, app::SetupPage page);

// The checked button's text ("" when none); clicks the button with that text.
QString CheckedText(const QButtonGroup* group);
void ClickText(QButtonGroup* group, const QString& text);
QStringList ButtonTexts(const QButtonGroup* group);

} // namespace halvane::gui
