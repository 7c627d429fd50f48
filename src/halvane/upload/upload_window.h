#pragma once
// "Upload Screen": the instrument's file table, the site information of the focused
// entry, "File Prefix", "Upload Files", "Translate File Size", and "Memory Management"
// with "Erase Memory" and the memory figures. An upload runs inside the button's handler
// and keeps the program alive through the engine's waits; "Protocol Status" shows each
// transfer and its "Cancel" ends the upload. Freed when closed, but never while its own
// upload or erase is still on the stack.

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/upload_tally.h"
#include "halvane/upload/protocol_status.h"
#include "halvane/upload/upload_instrument.h"

namespace halvane::gui {

// What the window uses beyond the instrument; kept by whoever makes the windows.
struct UploadWindowServices {
    std::shared_ptr<UploadInstrument> Instrument;
    UploadState* State = nullptr; // the prefix, folders and translate choice of the last upload
    // The translator's questions, answered by the program's dialogs.
    std::function<std::unique_ptr<TranslateQuestions>()> MakeTranslateQuestions;
    std::function<void(const QString& text)> ShowError;
    std::function<void(int panel, const QString& text)> SetStatus;
    // "Upload Complete !" for the folder the files went to.
    std::function<void(const std::filesystem::path& folder)> ShowComplete;
    // An upload or erase starts (true) or has ended (false).
    std::function<void(bool running)> Running;
};

class TMDIUpload final : public QWidget {
public:
    explicit TMDIUpload(UploadWindowServices services, QWidget* parent = nullptr);
    ~TMDIUpload() override;

    // "Upload Screen": fills the list and the memory panels from the last read.
    void ShowFileTable();
    // "Upload Files" and "Erase Memory" (the buttons call these).
    void UploadFiles();
    void EraseMemory();
    // Asks a running upload to stop (the window or the program is closing).
    void RequestStop();
    bool Running() const { return running_; }
    // Which file of how many the running upload is at.
    const app::UploadTally& Tally() const { return tally_; }

    QTableWidget* FileList() const { return list_; }
    QLabel* SiteInformation() const { return site_; }
    QLineEdit* FilePrefix() const { return prefix_; }
    QPushButton* UploadButton() const { return upload_; }
    QPushButton* EraseButton() const { return erase_; }
    QLabel* MemoryFree() const { return memoryFree_; }
    QLabel* MemoryFitted() const { return memoryFitted_; }
    QProgressBar* ProgressBar() const { return bar_; }
    QButtonGroup* TranslateSize() const { return sizeChoice_; }
    // While an upload runs, otherwise null.
    TProtocolStatus* ProtocolStatus() const { return status_; }
    const std::vector<UploadListRow>& Rows() const { return rows_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    class Observer;

    void BuildControls();
    void ShowSiteOfFocusedRow();
    std::vector<int> SelectedRows() const;
    bool RefusedByInstrument();
    void SetRunning(bool running);
    // Closes the window with its frame in the main window.
    void CloseFrame();

    UploadWindowServices services_;
    std::vector<UploadListRow> rows_;
    bool running_ = false;
    bool closeWhenDone_ = false;
    bool cancelled_ = false;
    TProtocolStatus* status_ = nullptr;
    app::UploadTally tally_;
    QTimer timer1_; // steps the bar while the instrument erases

    QTableWidget* list_ = nullptr;
    QLabel* site_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QLineEdit* prefix_ = nullptr;
    QPushButton* upload_ = nullptr;
    QButtonGroup* sizeChoice_ = nullptr;
    QPushButton* erase_ = nullptr;
    QLabel* memoryFree_ = nullptr;
    QLabel* memoryFitted_ = nullptr;
};

} // namespace halvane::gui
