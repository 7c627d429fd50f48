/*
 * Shows the progress of a running operation by polling, and passes on a request to stop it. Start
 * stores two callbacks, one that describes the progress and one that cancels, and starts a timer
 * that calls Refresh. Cancel only asks: the owner waits for its operation to return, calls Stop
 * and then reads Cancelled(). The timer needs a running event loop, so the display moves only
 * while the operation lets events through.
 */
#include "halvane/wizards/progress_area.h"

#include <QHBoxLayout>
#include <QMdiSubWindow>
#include <QStyle>
#include <QVBoxLayout>

#include "halvane/main_form.h"

namespace halvane::gui {

ProgressArea::ProgressArea(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("ProgressArea"));
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    text_ = new QLabel(this);
    text_->setObjectName(QStringLiteral("StepText"));
    text_->setWordWrap(true);
    text_->setMinimumHeight(2 * text_->fontMetrics().lineSpacing()); // room for a wrapped step
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("StepBar"));
    bar_->setTextVisible(true);
    bar_->setFormat(QStringLiteral("%v of %m"));
    cancel_ = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel_->setObjectName(QStringLiteral("CancelButton"));
    cancel_->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    cancel_->setToolTip(
        QStringLiteral("Stops talking to the instrument and returns to Setup Com Port (Esc)"));
    connect(cancel_, &QPushButton::clicked, this, [this] {
        // Active() is the timer's state, so a click after Stop, like a second click, does nothing.
        if (cancelled_ || !Active()) {
            return;
        }
        // Set before the callback runs. From here Refresh returns early, so "Cancelling..." is not
        // overwritten by the next tick.
        cancelled_ = true;
        cancel_->setEnabled(false);
        text_->setText(QStringLiteral("Cancelling..."));
        if (onCancel_) {
            onCancel_();
        }
    });
    auto* row = new QHBoxLayout;
    row->addWidget(bar_, 1);
    row->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    layout->addLayout(row);
    timer_.setInterval(200);
    connect(&timer_, &QTimer::timeout, this, [this] { Refresh(); });
    hide();
}

void ProgressArea::Start(TMainForm& form) {
    // The panel's text from before this operation says nothing about it.
    Start(
        [&form, before = form.PanelText(0)] {
            // `before` is a copy of the panel text taken at Start. If the panel read "Ready" then
            // and still does, an empty status is passed; once it changes, the new text is.
            const app::ProgramState& state = form.State();
            const QString status = form.PanelText(0);
            return app::DescribeProgress(
                state.Instrument.Link, state.Instrument.Config.CompactFamily == InstrumentFamily::Vesk,
                form.Operations().SearchingBaud(), status == before ? std::string() : status.toStdString());
        },
        [&form] { form.Operations().RequestAbort(); });
}

// Clears the traces of an earlier wait, so one area serves many operations. cancelled_ has to be
// reset before the Refresh below, which would otherwise return at once.
void ProgressArea::Start(std::function<app::OperationProgress()> describe, std::function<void()> onCancel) {
    describe_ = std::move(describe);
    onCancel_ = std::move(onCancel);
    cancelled_ = false;
    cancel_->setEnabled(true);
    bar_->setRange(0, 0);
    bar_->setValue(0);
    show();
    // The page's frame was sized without this area: it grows to show it whole.
    for (QWidget* up = parentWidget(); up != nullptr; up = up->parentWidget()) {
        // expandedTo takes the larger of each dimension, so the frame never shrinks: 420x300 with
        // a hint of 440x280 becomes 440x300.
        if (auto* frame = qobject_cast<QMdiSubWindow*>(up)) {
            frame->resize(frame->size().expandedTo(frame->sizeHint()));
            break;
        }
    }
    timer_.start();
    Refresh();
    cancel_->setFocus();
}

// Leaves cancelled_ alone, so the owner can still ask Cancelled() afterwards; the next Start
// clears it.
void ProgressArea::Stop() {
    timer_.stop();
    hide();
}

void ProgressArea::Refresh() {
    if (!describe_ || cancelled_) {
        return;
    }
    const app::OperationProgress p = describe_();
    text_->setText(QString::fromStdString(p.text));
    // 3 done of 12 shows "3 of 12". A total of 0 gives the range 0 to 0, which Qt draws as a busy
    // bar.
    if (p.total > 0) {
        bar_->setRange(0, p.total);
        bar_->setValue(p.done);
    } else {
        bar_->setRange(0, 0); // busy, how far is not known
    }
}

} // namespace halvane::gui
