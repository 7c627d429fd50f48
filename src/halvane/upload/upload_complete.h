#pragma once
// "Upload Complete !": made once and then only shown and hidden; it stays on top, names
// the folder the files went to and offers to open that folder in the file manager.

#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include <filesystem>
#include <functional>

#include <QUrl>

namespace halvane::gui {

class TUploadComplete final : public QDialog {
public:
    // `openUrl` opens a folder with the desktop's file manager (false when it could not).
    TUploadComplete(QWidget* parent, std::function<bool(const QUrl&)> openUrl);

    void ShowFor(const std::filesystem::path& folder);
    const std::filesystem::path& Folder() const { return folder_; }

    QLabel* SavedIn() const { return savedIn_; }
    QPushButton* OpenFolderButton() const { return openFolder_; }
    QPushButton* OkButton() const { return ok_; }

private:
    std::function<bool(const QUrl&)> openUrl_;
    std::filesystem::path folder_;
    QLabel* savedIn_;
    QLabel* problem_;
    QPushButton* openFolder_;
    QPushButton* ok_;
};

} // namespace halvane::gui
