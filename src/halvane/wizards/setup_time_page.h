#pragma once
// "Time Setup": the instrument's clock as estimated from the PC's (refreshed by the main
// window's clock tick), synchronising it when the setup is written, and the delayed start
// of a family-A burst deployment.

#include <QCheckBox>
#include <QDateTimeEdit>

#include "halvane/wizards/setup_wizard_page.h"

namespace halvane::gui {

class TSetup3 final : public SetupWizardPage {
public:
    explicit TSetup3(TWizards& wizards);

    // Shows the instrument clock as the last clock tick left it.
    void RefreshClock();

    QLabel* ClockLine() const { return clock_; }
    QCheckBox* SyncBox() const { return sync_; }
    QCheckBox* DelayBox() const { return delay_; }
    QDateTimeEdit* Picker() const { return picker_; }
    QLabel* PickerExplanation() const { return pickerText_; }

protected:
    app::PageNext Store() override;

private:
    // The delay box clicked or the picker left: stored at once.
    void DelayChanged();

    app::TimePage rules_;
    QLabel* clock_ = nullptr;
    QCheckBox* sync_ = nullptr;
    QCheckBox* delay_ = nullptr;
    QDateTimeEdit* picker_ = nullptr;
    QLabel* pickerText_ = nullptr;
};

} // namespace halvane::gui
