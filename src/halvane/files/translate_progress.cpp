/*
 * Shows how far a run over several files has come and passes on one request to stop. The button,
 * Escape and a window close all end in Cancel(), which calls the callback but leaves the window
 * open.
 */
#include "halvane/files/translate_progress.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace halvane::gui {

// The hints ask for a title bar without a close button; `onCancel` may be empty.
TTranslateProgress::TTranslateProgress(QWidget* parent, std::function<void()> onCancel)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      onCancel_(std::move(onCancel)) {
    setObjectName(QStringLiteral("TranslateProgress"));
    setWindowTitle(QStringLiteral("Translate"));
    setWindowModality(Qt::ApplicationModal);
    file_ = new QLabel(this);
    file_->setObjectName(QStringLiteral("FileLabel"));
    records_ = new QLabel(this);
    records_->setObjectName(QStringLiteral("RecordsLabel"));
    bar_ = new QProgressBar(this);
    bar_->setRange(0, 100);
    bar_->setMinimumWidth(320);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("CancelButton"));
    connect(cancel_, &QPushButton::clicked, this, [this] { Cancel(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(file_);
    layout->addWidget(bar_);
    layout->addWidget(records_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel_);
    layout->addLayout(buttons);
}

void TTranslateProgress::ShowFile(int ordinal, int count, const QString& fileName) {
    // The name goes in last, so a "%1" inside it is not taken for a marker.
    file_->setText(QStringLiteral("File %1 of %2: %3").arg(ordinal).arg(count).arg(fileName));
    records_->clear();
    bar_->setValue(0);
}

void TTranslateProgress::ShowProgress(const QString& text, int percent) {
    records_->setText(text);
    // QProgressBar ignores a value outside 0 to 100, so 101 leaves the bar where it was.
    bar_->setValue(percent);
}

void TTranslateProgress::Cancel() {
    if (cancelRequested_) {
        return;
    }
    // Set before the callback, so a second request, even from inside it, returns above; nothing
    // resets it.
    cancelRequested_ = true;
    cancel_->setEnabled(false);
    cancel_->setText(QStringLiteral("Cancelling"));
    if (onCancel_) {
        onCancel_();
    }
}

void TTranslateProgress::closeEvent(QCloseEvent* event) {
    // The window goes when the translation has stopped; closing it asks for that.
    Cancel();
    // An accepted close would hide the window at once.
    event->ignore();
}

} // namespace halvane::gui
