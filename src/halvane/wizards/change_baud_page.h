#pragma once
// "Change Baud Rate": moves the instrument and the program to another baud rate.

#include <QButtonGroup>

#include "halvane/wizards/progress_area.h"
#include "halvane/wizards/wizard_page.h"

namespace halvane::gui {

class TCommunicate6 final : public WizardPage {
public:
    explicit TCommunicate6(TWizards& wizards);
    QString SelectedBaud() const;
    void ClickBaud(const QString& text);
    QPushButton* NextButton() const { return next_; }
    QPushButton* BackButton() const { return back_; }

private:
    void Preselect();
    void Next();

    QButtonGroup* bauds_;
    QPushButton* next_;
    QPushButton* back_;
    ProgressArea* progress_;
    bool working_ = false;
};

} // namespace halvane::gui
