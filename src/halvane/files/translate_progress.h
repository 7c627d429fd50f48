#pragma once
// The window a translation of several files shows while it runs: which file, how far,
// and "Cancel", which asks the translator to stop after the record it is writing (what
// was written stays, each line complete). It is modal, so nothing else starts meanwhile.

#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <functional>

namespace halvane::gui {

class TTranslateProgress final : public QDialog {
public:
    TTranslateProgress(QWidget* parent, std::function<void()> onCancel);

    void ShowFile(int ordinal, int count, const QString& fileName);
    void ShowProgress(const QString& text, int percent);
    bool CancelRequested() const { return cancelRequested_; }

    QLabel* FileLabel() const { return file_; }
    QProgressBar* Bar() const { return bar_; }
    QPushButton* CancelButton() const { return cancel_; }

    void reject() override { Cancel(); } // Escape and the close box cancel too

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Cancel();

    std::function<void()> onCancel_;
    bool cancelRequested_ = false;
    QLabel* file_;
    QLabel* records_;
    QProgressBar* bar_;
    QPushButton* cancel_;
};

} // namespace halvane::gui
