#pragma once
// The dialogs the main window creates at start-up and only shows and hides: the About
// box, the "Display Name Dialog" and the "Halvane Ready?" notice.

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>

#include "core/instrument_config.h"

namespace halvane::gui {

class TAboutBox final : public QDialog {
public:
    explicit TAboutBox(QWidget* parent);
    // "Not interrogated" / "Not fitted" until an instrument has been read; then what
    // that instrument reports (app::AboutInstrument).
    void ShowInstrument(const TInstrumentConfig& config);

private:
    QLabel* firmware_;
    QLabel* loggerFirmware_;
};

class TDisplayNameDlg final : public QDialog {
public:
    explicit TDisplayNameDlg(QWidget* parent);
    QLineEdit* Edit1() const { return edit_; }

private:
    QLineEdit* edit_;
};

class TSelection3 final : public QDialog {
public:
    // `setupFolder`: where this platform keeps Halvane Setup, named in the notice.
    TSelection3(const QString& setupFolder, QWidget* parent);
    QCheckBox* ShowNextTime() const { return showNextTime_; }

private:
    QCheckBox* showNextTime_;
};

// The version text of the About box and --version.
QString ProgramVersionText();

} // namespace halvane::gui
