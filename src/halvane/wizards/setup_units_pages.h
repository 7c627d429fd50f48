#pragma once
// "Units Setup" (metric or imperial, and whether pressure is output as depth) and
// "Profile Setup" (where a profile starts and how often it samples on the way).

#include <QButtonGroup>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QRadioButton>

#include "halvane/wizards/setup_wizard_page.h"

namespace halvane::gui {

class TSetup6 final : public SetupWizardPage {
public:
    explicit TSetup6(TWizards& wizards);

    QRadioButton* MetricButton() const { return metric_; }
    QRadioButton* ImperialButton() const { return imperial_; }
    QCheckBox* ApplyToPressureBox() const { return applyToPressure_; }

protected:
    app::PageNext Store() override;

private:
    app::UnitsPage rules_;
    QRadioButton* metric_ = nullptr;
    QRadioButton* imperial_ = nullptr;
    QCheckBox* applyToPressure_ = nullptr;
};

class TSetup5 final : public SetupWizardPage {
public:
    explicit TSetup5(TWizards& wizards);

    QLabel* StartLabel() const { return startLabel_; }
    QLabel* IntervalLabel() const { return intervalLabel_; }
    QDoubleSpinBox* StartEdit() const { return start_; }
    QDoubleSpinBox* IntervalEdit() const { return interval_; }

protected:
    app::PageNext Store() override;

private:
    // Leaving either edit corrects both.
    void Corrected();

    app::ProfilePage rules_;
    QLabel* startLabel_ = nullptr;
    QLabel* intervalLabel_ = nullptr;
    QDoubleSpinBox* start_ = nullptr;
    QDoubleSpinBox* interval_ = nullptr;
};

} // namespace halvane::gui
