/*
 * Declares three pages that share one pattern: a rules_ object holds the choices, and widget
 * pointers show them. Public accessors read the controls or click them by their text, so a caller
 * goes through the same signals as the operator. The base page calls Store when "Next" is pressed.
 */
#pragma once
// How the instrument samples: "Mode and Rate Setup" and the two "Burst Setup" pages (the
// burst length and interval of family A, the burst selection of the Vesk tide gauge).

#include <QButtonGroup>
#include <QGroupBox>
#include <QSpinBox>

#include <map>

#include "halvane/wizards/setup_wizard_page.h"

namespace halvane::gui {

class TSetup1 final : public SetupWizardPage {
public:
    explicit TSetup1(TWizards& wizards);

    QStringList ModeItems() const { return ButtonTexts(modes_); }
    QStringList RateItems() const { return ButtonTexts(rates_); }
    QString SelectedMode() const { return CheckedText(modes_); }
    QString SelectedRate() const { return CheckedText(rates_); }
    // Does nothing when no enabled button carries the text.
    void ClickMode(const QString& text) { ClickText(modes_, text); }
    void ClickRate(const QString& text) { ClickText(rates_, text); }
    QGroupBox* RateGroup() const { return rateGroup_; }
    QLabel* RateExplanation() const { return rateText_; }
    // The explanation beside each mode ("Continuous", "Burst", "Profile").
    QLabel* ModeExplanation(const QString& mode) const;

protected:
    app::PageNext Store() override;

private:
    // Copies the choices and the rate group's visibility from rules_ to the widgets.
    void ShowRules();

    app::ModeRatePage rules_;
    // The widgets and button groups belong to their Qt parents; these pointers do not own them.
    QButtonGroup* modes_ = nullptr;
    QButtonGroup* rates_ = nullptr;
    QGroupBox* rateGroup_ = nullptr;
    QLabel* rateText_ = nullptr;
    std::map<QString, QLabel*> modeTexts_;
};

class TSetup2 final : public SetupWizardPage {
public:
    explicit TSetup2(TWizards& wizards);

    QSpinBox* SamplesEdit() const { return samples_; }
    QSpinBox* IntervalEdit() const { return interval_; }
    QString SelectedAveraging() const { return CheckedText(averaging_); }
    void ClickAveraging(const QString& text) { ClickText(averaging_, text); }
    QLabel* RateLine() const { return rateLine_; }

protected:
    app::PageNext Store() override;

private:
    // Writes rules_ back to the edits with their signals blocked.
    void ShowRules();

    app::BurstPage rules_;
    QSpinBox* samples_ = nullptr;
    QSpinBox* interval_ = nullptr;
    QButtonGroup* averaging_ = nullptr;
    QLabel* rateLine_ = nullptr;
};

class TSetup8 final : public SetupWizardPage {
public:
    explicit TSetup8(TWizards& wizards);

    QStringList Items() const { return ButtonTexts(selection_); }
    QString Selected() const { return CheckedText(selection_); }
    void ClickItem(const QString& text) { ClickText(selection_, text); }

protected:
    app::PageNext Store() override;

private:
    // Counts selections from 1, while the ids in selection_ start at 0.
    app::TideBurstPage rules_;
    QButtonGroup* selection_ = nullptr;
};

} // namespace halvane::gui
