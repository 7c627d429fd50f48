#pragma once
// The part of a waiting page that says what the instrument is being asked now, how far
// along it is where the steps are known, and offers "Cancel". Hidden until a wait starts;
// it looks at the link state a few times a second while the page's operation runs.

#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <functional>

#include "app/operation_progress.h"

namespace halvane::gui {

class TMainForm;

class ProgressArea final : public QFrame {
public:
    explicit ProgressArea(QWidget* parent);

    // The operation of `form` starts: shows its progress; "Cancel" asks it to stop.
    void Start(TMainForm& form);
    // Shows what `describe` says, whatever asks (for tests and other waits).
    void Start(std::function<app::OperationProgress()> describe, std::function<void()> onCancel);
    void Stop();
    bool Cancelled() const { return cancelled_; }
    bool Active() const { return timer_.isActive(); }

    QLabel* StepText() const { return text_; }
    QProgressBar* Bar() const { return bar_; }
    QPushButton* CancelButton() const { return cancel_; }

private:
    void Refresh();

    std::function<app::OperationProgress()> describe_;
    std::function<void()> onCancel_;
    bool cancelled_ = false;
    QTimer timer_;
    QLabel* text_;
    QProgressBar* bar_;
    QPushButton* cancel_;
};

} // namespace halvane::gui
