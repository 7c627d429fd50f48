#pragma once
// The upload windows of the instrument program: "Upload Screen" makes a new one each time
// it runs; what they share lives here: the upload state (prefix, folders, "Translate File
// Size"), the "Upload Complete !" page and the translation dialogs. Closing the main
// window while an upload runs stops the upload first; the main window closes once the
// partial file has been removed and the instrument has its line back.

#include <QPointer>

#include <memory>

#include "halvane/files/file_windows.h"
#include "halvane/main_form.h"
#include "halvane/upload/upload_complete.h"
#include "halvane/upload/upload_window.h"

namespace halvane::gui {

class UploadWindows {
public:
    // `dataFolder`: the fixed root of every upload.
    explicit UploadWindows(std::filesystem::path dataFolder);
    ~UploadWindows();
    UploadWindows(const UploadWindows&) = delete;
    UploadWindows& operator=(const UploadWindows&) = delete;

    UploadState& State() { return state_; }
    // The translation dialogs ("Select File Size", "Set Date / Time", overwrite, save).
    void SetFileWindows(std::shared_ptr<FileWindows> files) { files_ = std::move(files); }

    // "Upload Screen": a new window listing the file table read last.
    TMDIUpload* Open(TMainForm& form);
    // The main window is closing: while an upload runs the operator is asked whether to
    // stop it (naming the file it is at) and exit. True when the close must wait: the
    // upload was asked to stop (the main window is closed again once it has), or the
    // operator chose to let it go on.
    bool StopForClose(TMainForm& form);

    // Made at first use, then only shown and hidden.
    TUploadComplete& CompletePage(TMainForm& form);
    // The window whose upload or erase is running, otherwise null.
    TMDIUpload* RunningWindow() const { return running_; }

private:
    UploadState state_;
    std::shared_ptr<FileWindows> files_;
    QPointer<TUploadComplete> complete_;
    QPointer<TMDIUpload> running_;
    bool closeFormWhenDone_ = false;
};

// Fills the "Upload Screen" hook and the main window's stop-before-closing hook.
void AddUploadWindowHooks(MainFormHooks& hooks, const std::shared_ptr<UploadWindows>& windows);

} // namespace halvane::gui
