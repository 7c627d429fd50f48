#pragma once
// "Setup Site Information" (site text and latitude) and "Pressure Tare Setup", whose
// "Finish Setup" writes the changes, waits, reads the configuration back and returns to
// the summary page; an instrument that falls silent ends on "Communications Failed!".

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLineEdit>

#include "halvane/wizards/progress_area.h"
#include "halvane/wizards/setup_wizard_page.h"

namespace halvane::gui {

class TSetup7 final : public SetupWizardPage {
public:
    explicit TSetup7(TWizards& wizards);

    QLineEdit* SiteEdit() const { return site_; }
    QDoubleSpinBox* LatitudeEdit() const { return latitude_; }

protected:
    app::PageNext Store() override;

private:
    app::SitePage rules_;
    QLineEdit* site_ = nullptr;
    QDoubleSpinBox* latitude_ = nullptr;
};

class TSetup4 final : public SetupWizardPage {
public:
    explicit TSetup4(TWizards& wizards);

    QCheckBox* SetTareBox() const { return setTare_; }
    QCheckBox* ZeroTareBox() const { return zeroTare_; }
    QLabel* NoPressureLine() const { return noPressure_; }
    QLabel* CurrentTareLine() const { return currentTare_; }
    // What "Finish Setup" is doing, with "Cancel" (back to "Setup Com Port").
    ProgressArea* Progress() const { return progress_; }

protected:
    app::PageNext Store() override;
    // "Finish Setup".
    void Next() override;

private:
    app::TarePage rules_;
    QLabel* noPressure_ = nullptr;
    QLabel* currentTare_ = nullptr;
    QCheckBox* setTare_ = nullptr;
    QCheckBox* zeroTare_ = nullptr;
    ProgressArea* progress_ = nullptr;
};

} // namespace halvane::gui
