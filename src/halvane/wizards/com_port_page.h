#pragma once
// "Setup Com Port": the port, the link type and the baud rate to connect with, preselected
// from what was used last. Choosing a link type sets the link modes as the instrument
// needs them and offers that link's baud rates.

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>

#include <string>
#include <vector>

#include "halvane/wizards/wizard_page.h"

namespace halvane::gui {

class TCommunicate1 final : public WizardPage {
public:
    explicit TCommunicate1(TWizards& wizards);

    // The visible items' texts and the selected one ("" when none).
    QStringList PortItems() const;
    QString SelectedPort() const;
    QStringList TypeItems() const;
    QString SelectedType() const;
    QStringList BaudItems() const;
    QString SelectedBaud() const;
    // As the operator's clicks.
    void ClickPort(const QString& text);
    void ClickType(const QString& text);
    void ClickBaud(const QString& text);
    // "Verify readings": readings asked until two replies agree (noisy links).
    QCheckBox* VerifyReadingsBox() const { return verifyReadings_; }
    QPushButton* NextButton() const { return next_; }
    QPushButton* BackButton() const { return back_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FillAndPreselect();
    // The type change: link fields and baud list of the chosen type.
    void TypeChanged(int item);
    void SetBaudItems(const std::vector<std::string>& items, const std::string& selected);
    void Next();

    QGroupBox* portGroup_;
    QGroupBox* typeGroup_;
    QGroupBox* baudGroup_;
    QButtonGroup* ports_;
    QButtonGroup* types_;
    QButtonGroup* bauds_;
    std::vector<QRadioButton*> portButtons_;
    std::vector<QRadioButton*> baudButtons_;
    QCheckBox* verifyReadings_;
    QPushButton* next_;
    QPushButton* back_;
    bool filled_ = false;
    bool typeClicked_ = false; // a type was chosen on the page (or preselected as a click)
};

} // namespace halvane::gui
