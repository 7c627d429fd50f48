/*
 * Tells the operator that the files have arrived and where they are. ShowFor stores the folder,
 * writes it into the text and brings the window to the front; the folder button later passes that
 * stored folder to the function given at construction. OK only hides the window, so the next
 * ShowFor can use it again.
 */
#include "halvane/upload/upload_complete.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QStyle>
#include <QVBoxLayout>

#include "app/conversion_page_rules.h"
#include "core/open_file.h"
#include "halvane/files/file_dialogs.h"

namespace halvane::gui {

TUploadComplete::TUploadComplete(QWidget* parent, std::function<bool(const QUrl&)> openUrl)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      openUrl_(std::move(openUrl)) {
    setObjectName(QStringLiteral("UploadComplete"));
    setWindowTitle(QStringLiteral("Upload Complete !"));
    auto* title = new QLabel(QStringLiteral("Upload Complete !"), this);
    title->setObjectName(QStringLiteral("Title"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("color: red; font-size: 20pt; font-weight: bold;"));
    savedIn_ = new QLabel(this);
    savedIn_->setObjectName(QStringLiteral("SavedIn"));
    savedIn_->setAlignment(Qt::AlignCenter);
    savedIn_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    problem_ = new QLabel(this);
    problem_->setObjectName(QStringLiteral("OpenProblem"));
    problem_->setAlignment(Qt::AlignCenter);
    problem_->hide();

    openFolder_ =
        new QPushButton(style()->standardIcon(QStyle::SP_DirOpenIcon), QStringLiteral("Open Folder"), this);
    openFolder_->setObjectName(QStringLiteral("OpenFolderButton"));
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("OkButton"));
    ok_->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(12);
    layout->addWidget(title);
    layout->addWidget(savedIn_);
    layout->addWidget(problem_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(openFolder_);
    buttons->addWidget(ok_);
    buttons->addStretch();
    layout->addLayout(buttons);
    setMinimumWidth(380);

    connect(openFolder_, &QPushButton::clicked, this, [this] {
        // The folder is read at the click, so the button opens the one from the latest ShowFor.
        const QUrl url = QUrl::fromLocalFile(PathToQString(folder_));
        // Without a function to call, the result counts as a failure; calling an empty
        // std::function would throw.
        const bool opened = openUrl_ && openUrl_(url);
        problem_->setText(opened ? QString() : QStringLiteral("No file manager could be started"));
        problem_->setVisible(!opened);
    });
    connect(ok_, &QPushButton::clicked, this, [this] {
        hide();
        // Override cursors form a stack and each restore takes off one, so two nested wait cursors
        // need two rounds before overrideCursor() returns null.
        while (QApplication::overrideCursor() != nullptr) {
            QApplication::restoreOverrideCursor(); // the normal cursor, whatever ran before
        }
    });
}

void TUploadComplete::ShowFor(const std::filesystem::path& folder) {
    folder_ = folder;
    savedIn_->setText(QString::fromStdString(app::DataSavedText(PathText(folder))));
    // The message of an earlier failed attempt must go before adjustSize, or it would still take
    // up room.
    problem_->hide();
    adjustSize();
    show();
    // show() changes nothing when the window is already visible, so it is raised and activated
    // separately.
    raise();
    activateWindow();
}

} // namespace halvane::gui
