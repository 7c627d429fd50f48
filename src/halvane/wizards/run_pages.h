#pragma once
// "Prepare to Run": direct reading starts the instrument and brings up the current user
// display; a self-recording deployment only lists the steps ("Self Recording Warning!").

#include <QRadioButton>

#include "halvane/wizards/wizard_page.h"

namespace halvane::gui {

class TRun1 final : public WizardPage {
public:
    explicit TRun1(TWizards& wizards);
    QRadioButton* SelfRecording() const { return selfRecording_; }
    QRadioButton* DirectReading() const { return directReading_; }
    QPushButton* NextButton() const { return next_; }
    QPushButton* BackButton() const { return back_; }

private:
    void Next();

    QRadioButton* selfRecording_;
    QRadioButton* directReading_;
    QPushButton* next_;
    QPushButton* back_;
};

class TRun2 final : public WizardPage {
public:
    explicit TRun2(TWizards& wizards);
    QPushButton* OkButton() const { return ok_; }
    QPushButton* BackButton() const { return back_; }

private:
    QPushButton* ok_;
    QPushButton* back_;
};

} // namespace halvane::gui
