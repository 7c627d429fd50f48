#pragma once
// "Chart Scale": the one dialog of the program that fixes a chart axis to a minimum and a
// maximum ("OK") or gives it back its automatic scaling ("Auto"). Its last accepted
// values and its automatic flag are shared by every graph and profile window.

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace halvane::gui {

class TChartScaleDlg : public QDialog {
public:
    explicit TChartScaleDlg(QWidget* parent = nullptr);

    // Shows the dialog modally with 0 as the minimum and the last maximum entered, naming
    // the axis it sets.
    void Ask(const QString& axisTitle = QString());
    QLabel* AxisLabel() const { return axis_; }

    int Minimum() const { return minimum_; }
    int Maximum() const { return maximum_; }
    bool Automatic() const { return automatic_; }

    QLineEdit* MinimumEdit() const { return minimumEdit_; }
    QLineEdit* MaximumEdit() const { return maximumEdit_; }
    QPushButton* OkButton() const { return okButton_; }
    QPushButton* AutoButton() const { return autoButton_; }
    QLabel* MessageLabel() const { return message_; }

private:
    void Accept();

    QLineEdit* minimumEdit_ = nullptr;
    QLineEdit* maximumEdit_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* autoButton_ = nullptr;
    QLabel* message_ = nullptr;
    QLabel* axis_ = nullptr;
    int minimum_ = 0;
    int maximum_ = 25;
    bool automatic_ = true;
};

} // namespace halvane::gui
