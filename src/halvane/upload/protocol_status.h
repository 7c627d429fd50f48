#pragma once
// "Protocol Status": the window shown while a file is received with Zmodem. It names the
// file and which file of the upload it is, shows bytes received, the total, the bytes of
// the whole upload, the rate, the time elapsed and the estimated time left, and the
// frames asked for again; its figures are refreshed as data arrives
// and twice a second otherwise. "Cancel" (or closing it) asks the transfer to stop; the
// transfer then removes its partial file and leaves the line to the instrument.

#include <QDialog>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <optional>

namespace halvane::gui {

class TProtocolStatus final : public QDialog {
public:
    TProtocolStatus(QWidget* parent, std::function<void()> onCancel);

    // A new transfer of `fileName` starts: the figures start from nothing.
    void StartFile(const QString& fileName);
    void ShowProgress(std::uint64_t received, std::optional<std::uint64_t> total);
    void ShowErrors(int errors);
    // Where the upload stands: "file 2 of 5" and the bytes of all its files.
    void ShowUploadPosition(const QString& fileOf, const QString& overallBytes);
    // The transfers are over: the window goes.
    void Finish();
    bool CancelRequested() const { return cancelRequested_; }

    QLabel* Figure(const char* name) const; // "FileName", "BytesReceived", ... by object name
    QProgressBar* Bar() const { return bar_; }
    QPushButton* CancelButton() const { return cancel_; }

    void reject() override { Cancel(); } // Escape cancels too

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* AddFigure(QGridLayout* grid, int row, const QString& caption, const char* name);
    void Refresh();
    void Cancel();

    std::function<void()> onCancel_;
    bool cancelRequested_ = false;
    QElapsedTimer elapsed_;
    QTimer refresh_;
    std::uint64_t received_ = 0;
    std::optional<std::uint64_t> total_;
    QLabel* fileName_;
    QLabel* receivedLabel_;
    QLabel* totalLabel_;
    QLabel* rate_;
    QLabel* elapsedLabel_;
    QLabel* remaining_;
    QLabel* errors_;
    QLabel* fileOf_;
    QLabel* overall_;
    QLabel* state_;
    QProgressBar* bar_;
    QPushButton* cancel_;
};

} // namespace halvane::gui
