#pragma once
// "What Would You Like To Do?": the page the program opens on, leading to the comms
// wizard, a data file, the translation of uploaded files, the About box or the exit.

#include "halvane/wizards/wizard_page.h"

namespace halvane::gui {

class TSelection1 final : public WizardPage {
public:
    explicit TSelection1(TWizards& wizards);
    QPushButton* CommunicateButton() const { return communicate_; }
    QPushButton* OpenFileButton() const { return openFile_; }
    QPushButton* TranslateButton() const { return translate_; }
    QPushButton* AboutButton() const { return about_; }
    QPushButton* ExitButton() const { return exit_; }

private:
    QPushButton* communicate_;
    QPushButton* openFile_;
    QPushButton* translate_;
    QPushButton* about_;
    QPushButton* exit_;
};

} // namespace halvane::gui
