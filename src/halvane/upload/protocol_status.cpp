/*
 * Shows how the reception of one file after another is going and hands the operator's wish to stop
 * back to the owner through a callback. StartFile clears the figures, starts the clock and shows
 * the window; ShowProgress stores the newest byte counts; Refresh turns those counts and the
 * elapsed time into text, run both by arriving data and by a timer. Finish stops the timer and
 * hides the window, so the same object can serve the next file. The button, Escape and a close
 * request all lead to Cancel, which leaves the window up until Finish is called.
 */
#include "halvane/upload/protocol_status.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QVBoxLayout>

#include "app/upload_window_rules.h"

namespace halvane::gui {
namespace {

constexpr int kRefreshMs = 550; // about 10 ticks of 55 ms

} // namespace

TProtocolStatus::TProtocolStatus(QWidget* parent, std::function<void()> onCancel)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      onCancel_(std::move(onCancel)) {
    setObjectName(QStringLiteral("ApdProtocolStatus1"));
    setWindowTitle(QStringLiteral("Protocol Status"));
    // Not modal: a modal window would swallow the main window's close request, and closing
    // the program is how an operator may want to end a long upload. The upload window's
    // buttons and the operation gate keep other work off the line meanwhile.
    setWindowModality(Qt::NonModal);

    auto* group = new QGroupBox(QStringLiteral("Zmodem"), this);
    auto* grid = new QGridLayout(group);
    grid->setColumnStretch(1, 1);
    grid->setHorizontalSpacing(16);
    fileName_ = AddFigure(grid, 0, QStringLiteral("File Name"), "FileName");
    fileOf_ = AddFigure(grid, 1, QStringLiteral("Upload"), "FileOf");
    receivedLabel_ = AddFigure(grid, 2, QStringLiteral("Bytes Received"), "BytesReceived");
    totalLabel_ = AddFigure(grid, 3, QStringLiteral("Total Bytes"), "TotalBytes");
    overall_ = AddFigure(grid, 4, QStringLiteral("All Files"), "OverallBytes");
    rate_ = AddFigure(grid, 5, QStringLiteral("Rate (bytes/s)"), "Rate");
    elapsedLabel_ = AddFigure(grid, 6, QStringLiteral("Elapsed Time"), "ElapsedTime");
    remaining_ = AddFigure(grid, 7, QStringLiteral("Time Remaining"), "TimeRemaining");
    errors_ = AddFigure(grid, 8, QStringLiteral("Errors / Retries"), "Errors");
    state_ = new QLabel(this);
    state_->setObjectName(QStringLiteral("State"));

    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("TransferBar"));
    bar_->setRange(0, 100);
    bar_->setTextVisible(true);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("CancelButton"));
    cancel_->setDefault(true);
    connect(cancel_, &QPushButton::clicked, this, [this] { Cancel(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(bar_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(state_, 1);
    buttons->addWidget(cancel_);
    layout->addLayout(buttons);
    setMinimumWidth(420);

    // Only the interval is set here; the timer runs from StartFile to Finish. It keeps the elapsed
    // time moving while no data arrives.
    refresh_.setInterval(kRefreshMs);
    connect(&refresh_, &QTimer::timeout, this, [this] { Refresh(); });
}

QLabel* TProtocolStatus::AddFigure(QGridLayout* grid, int row, const QString& caption, const char* name) {
    auto* label = new QLabel(caption + QLatin1Char(':'), this);
    auto* value = new QLabel(this);
    value->setObjectName(QString::fromLatin1(name));
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    value->setMinimumWidth(180);
    grid->addWidget(label, row, 0);
    grid->addWidget(value, row, 1);
    return value;
}

// The value labels are found by the object name AddFigure gave them. The search goes through all
// descendants, so it still finds them although the grid layout makes them children of the group
// box.
QLabel* TProtocolStatus::Figure(const char* name) const {
    return findChild<QLabel*>(QString::fromLatin1(name));
}

void TProtocolStatus::StartFile(const QString& fileName) {
    // Cleared for each file, since Cancel does nothing while the flag is set.
    cancelRequested_ = false;
    cancel_->setEnabled(true);
    received_ = 0;
    // The size is unknown until the first ShowProgress brings one, and until then Refresh leaves
    // the bar at the 0 set below.
    total_.reset();
    fileName_->setText(fileName);
    errors_->setText(QStringLiteral("0"));
    state_->setText(QStringLiteral("Receiving"));
    bar_->setValue(0);
    // Restarted before Refresh, so that the first figures of this file do not carry the previous
    // file's time.
    elapsed_.start();
    Refresh();
    if (!isVisible()) {
        // Centred on the desktop, as the transfer layer's own status window is.
        adjustSize();
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            // The size must be settled first, because move() places the top left corner. With a
            // screen centre of (960, 540) and a window of 420 x 300, rect().center() is (209, 149)
            // and the corner goes to (751, 391).
            move(screen->availableGeometry().center() - rect().center());
        }
        show();
    }
    refresh_.start();
}

void TProtocolStatus::ShowProgress(std::uint64_t received, std::optional<std::uint64_t> total) {
    received_ = received;
    total_ = total;
    Refresh();
}

void TProtocolStatus::ShowErrors(int errors) {
    errors_->setText(QString::number(errors));
}

void TProtocolStatus::ShowUploadPosition(const QString& fileOf, const QString& overallBytes) {
    fileOf_->setText(fileOf);
    overall_->setText(overallBytes);
}

// The cancel flag is left alone, so CancelRequested() still answers for the file just ended until
// the next StartFile.
void TProtocolStatus::Finish() {
    refresh_.stop();
    hide();
}

void TProtocolStatus::Refresh() {
    const app::TransferFigures f =
        app::ComputeTransferFigures(received_, total_, elapsed_.isValid() ? elapsed_.elapsed() : 0);
    receivedLabel_->setText(QString::fromStdString(f.received));
    totalLabel_->setText(QString::fromStdString(f.total));
    rate_->setText(QString::fromStdString(f.rate));
    elapsedLabel_->setText(QString::fromStdString(f.elapsed));
    remaining_->setText(QString::fromStdString(f.remaining));
    // A missing or zero total leaves the bar where it is and keeps the division from failing.
    if (total_ && *total_ > 0) {
        // 750 of 3000 bytes gives 25; 3100 of 3000 would give 103 and is held at 100, the end of
        // the bar's range.
        bar_->setValue(static_cast<int>(std::min<std::uint64_t>(100, received_ * 100 / *total_)));
    }
}

void TProtocolStatus::Cancel() {
    // A second request for the same file, or one that comes while the window is hidden, does not
    // reach the callback.
    if (cancelRequested_ || !isVisible()) {
        return;
    }
    cancelRequested_ = true;
    cancel_->setEnabled(false);
    state_->setText(QStringLiteral("Cancelling..."));
    if (onCancel_) {
        onCancel_();
    }
}

void TProtocolStatus::closeEvent(QCloseEvent* event) {
    // The window goes when the transfer has ended; closing it meanwhile cancels.
    Cancel();
    // Ignoring the event keeps the window open, so the operator sees "Cancelling..." until the
    // owner calls Finish.
    event->ignore();
}

} // namespace halvane::gui
