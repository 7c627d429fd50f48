#pragma once

#include "brinewise/calculator.h"

#include <QMainWindow>

#include <array>
#include <functional>
#include <string>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace brinewise {

class TAboutBox;

// The calculator window: formula, input kind and temperature scale choices, four entries,
// "Calculate", four result panels, a three-panel status bar showing the hint under the
// mouse, and Help > About.
class TMainForm : public QMainWindow, public CalculatorView {
public:
    using ErrorReporter = std::function<void(const QString& message)>;

    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // How entry errors reach the user; a message box unless replaced (tests replace it so
    // nothing blocks).
    void setErrorReporter(ErrorReporter reporter);

    // The speed-of-sound formula chosen in the drop-down list.
    const std::string& soundVelocityFormula() const { return soundVelocityFormula_; }

    TAboutBox* aboutBox() const { return aboutBox_; }

    // Runs the calculation, as the "Calculate" button does.
    void calculate();

    // CalculatorView
    InputKind inputKind() const override;
    TemperatureScale temperatureScale() const override;
    QString entryText(Entry entry) const override;
    void setEntryText(Entry entry, const QString& text) override;
    void setInputCaptions(const QString& resultHeading, const QString& entryUnit) override;
    void showResult(ResultPanel panel, const QString& text) override;
    void reportError(const QString& message) override;
    void showWarning(const QString& text) override;

protected:
    bool event(QEvent* event) override;

private:
    QWidget* buildChoices();
    QWidget* buildEntries();
    QWidget* buildResults();
    void buildStatusBar();
    void buildMenu();
    void onFormulaChanged(int index);

    std::string soundVelocityFormula_;
    ErrorReporter errorReporter_;

    QComboBox* formulaCombo_ = nullptr;
    QComboBox* inputKindCombo_ = nullptr;
    QComboBox* temperatureScaleCombo_ = nullptr;
    std::array<QLineEdit*, 4> entries_{};
    QLabel* firstEntryUnit_ = nullptr;
    QLabel* changingHeading_ = nullptr;
    std::array<QLabel*, 4> resultPanels_{};
    QLabel* warning_ = nullptr;
    std::array<QLabel*, 3> statusPanels_{};
    QAction* aboutAction_ = nullptr;
    TAboutBox* aboutBox_ = nullptr;
};

} // namespace brinewise
