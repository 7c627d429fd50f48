#pragma once
// What every wizard page shares: its caption, a heading in the page's own font, the
// button row at the bottom, and closing itself (its MDI frame) once the next page is open.
// The keyboard drives every page: Return presses the focused button or else the page's
// default one (Next or its main action), Escape cancels a wait, every button and check
// box has an Alt key, and the first focus is on the default button.

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include "core/ui.h"

namespace halvane::gui {

class TWizards;

// The hourglass for the lifetime of the guard, through the operator interface so that it
// nests with the engine's own.
class BusyScope {
public:
    explicit BusyScope(Ui& ui) : ui_(ui) { ui_.SetBusy(true); }
    ~BusyScope() { ui_.SetBusy(false); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    Ui& ui_;
};

// The maker's support line on the failure pages and notices.
inline constexpr const char* kSupportLine = "For support contact Ostrevan Software.";

class WizardPage : public QWidget {
public:
    WizardPage(TWizards& wizards, const QString& formName, const QString& caption);

    // Closes the page's MDI frame (the page frees itself).
    void ClosePage();
    TWizards& Wizards() { return wizards_; }
    // The page is talking to the instrument.
    bool Working() const { return working_; }
    // The button Return presses when no button has the focus (enabled and shown), if any.
    QPushButton* DefaultButton() const;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Where the focus goes when the page first shows: the default button unless a page
    // knows better.
    virtual QWidget* FirstFocus() const;
    // Closing while the page talks to the instrument asks the sequence to stop and keeps
    // the page; the page looks at closeRequested_ and goes once the sequence has ended.
    void closeEvent(QCloseEvent* event) override;
    bool working_ = false;
    bool closeRequested_ = false;

    // A bold heading line.
    QLabel* AddHeading(const QString& text);
    // A wrapped text line.
    QLabel* AddText(const QString& text, const QString& objectName = QString());
    // A button for the row at the bottom; Next/OK-style buttons are on the right.
    enum class ButtonKind { Back, Next, Ok, Cancel, Plain };
    QPushButton* AddButton(const QString& text, const QString& objectName, ButtonKind kind);
    QVBoxLayout* Body() const { return body_; }

private:
    TWizards& wizards_;
    QVBoxLayout* body_;
    QHBoxLayout* buttons_;
    bool shownOnce_ = false;
};

// A heading label as the pages use it (also for the modal dialogs).
QLabel* MakeHeading(const QString& text, QWidget* parent);

} // namespace halvane::gui
