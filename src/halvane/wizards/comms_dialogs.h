#pragma once
// The modal dialogs of the comms wizard and the display screens, created once with the
// main window and only shown: "Connect Communications Hardware", "Instrument Error!" and
// "Exit Display Screen Warning!".

#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include "core/instrument_config.h"

namespace halvane::gui {

class TCommunicate4 final : public QDialog {
public:
    // `config`: OK clears its CommsModeMismatch.
    TCommunicate4(TInstrumentConfig& config, QWidget* parent);
    QPushButton* OKButton() const { return ok_; }

private:
    QPushButton* ok_;
};

class TCommunicate5 final : public QDialog {
public:
    TCommunicate5(TInstrumentConfig& config, QWidget* parent);
    QLabel* Label1() const { return label1_; }
    QPushButton* OKButton() const { return ok_; }

protected:
    // Lists the errors the read found; the next write restores the standard settings.
    void showEvent(QShowEvent* event) override;

private:
    TInstrumentConfig& config_;
    QLabel* label1_;
    QPushButton* ok_;
};

class TWarning1 final : public QDialog {
public:
    explicit TWarning1(QWidget* parent);
    QPushButton* NextButton() const { return next_; }
    QPushButton* BackButton() const { return back_; }

private:
    QPushButton* next_;
    QPushButton* back_;
};

} // namespace halvane::gui
