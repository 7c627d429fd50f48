#pragma once
// "Communicate": connects and reads the instrument, then goes on to the summary page, or
// to "Communications Failed!" with its checklist (or only the notice that the instrument is
// initialising after a new power source). While it works (the baud search takes over a
// minute) it shows what it is doing; "Cancel" stops and returns to "Setup Com Port".

#include <array>

#include "halvane/wizards/progress_area.h"
#include "halvane/wizards/wizard_page.h"

namespace halvane::gui {

class TCommunicate2 final : public WizardPage {
public:
    explicit TCommunicate2(TWizards& wizards);
    QPushButton* NextButton() const { return next_; }
    // What the page is doing while it connects, with "Cancel".
    ProgressArea* Progress() const { return progress_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ConnectAndRead();

    QPushButton* next_;
    ProgressArea* progress_;
};

class TCommunicate3 final : public WizardPage {
public:
    TCommunicate3(TWizards& wizards, bool initialising);
    QLabel* Label(int number) const { return labels_[static_cast<std::size_t>(number - 1)]; }

protected:
    // Closing the page goes back to "Setup Com Port".
    void closeEvent(QCloseEvent* event) override;

private:
    std::array<QLabel*, 7> labels_{};
};

} // namespace halvane::gui
