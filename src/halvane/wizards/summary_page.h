#pragma once
// "Communications Established!": the instrument's configuration at a glance, and the next
// steps (setup, upload, run, back to the start, change the baud rate).

#include <QGridLayout>

#include <map>

#include "halvane/wizards/wizard_page.h"

namespace halvane::gui {

class TSelection2 final : public WizardPage {
public:
    explicit TSelection2(TWizards& wizards);

    // Fills the lines and the buttons' states from the configuration just read.
    void Fill();
    // The line of that name ("instrument", "link", "rate", ...).
    QLabel* Line(const QString& name) const;
    QPushButton* ChangeSetupButton() const { return changeSetup_; }
    QPushButton* UploadButton() const { return upload_; }
    QPushButton* RunButton() const { return run_; }
    QPushButton* CancelButton() const { return cancel_; }
    QPushButton* ChangeBaudButton() const { return changeBaud_; }
    QLabel* ChangeBaudExplanation() const { return changeBaudText_; }

private:
    std::map<QString, QLabel*> lines_;
    QPushButton* changeSetup_;
    QPushButton* upload_;
    QPushButton* run_;
    QPushButton* cancel_;
    QPushButton* changeBaud_;
    QLabel* changeBaudText_;
};

} // namespace halvane::gui
