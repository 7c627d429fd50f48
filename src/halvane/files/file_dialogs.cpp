/*
 * Supplies the callbacks through which the file windows ask and report, backed by Qt message boxes
 * and file dialogs, and converts between filesystem paths and QString.
 */
#include "halvane/files/file_dialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>

#include "acquisition/file_io.h"

namespace halvane::gui {

FileWindowDialogs StandardFileWindowDialogs(QWidget* parent) {
    // The callbacks that need a parent copy this QPointer. It turns null when the parent is
    // destroyed, so a struct that outlives the window opens dialogs without a parent instead of
    // using a dangling pointer.
    QPointer<QWidget> owner(parent);
    FileWindowDialogs d;
    d.ConfirmOverwrite = [owner](const QString& question) {
        return QMessageBox::question(owner, QStringLiteral("Confirm"), question,
                                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    };
    d.ChooseSaveName = [owner](const QString& folder, const QString& name) {
        // Folder "D:/casts" and name "a.svp" open the dialog at "D:/casts/a.svp".
        return QFileDialog::getSaveFileName(owner, QStringLiteral("Save As"),
                                            folder + QLatin1Char('/') + name,
                                            QStringLiteral("All Files (*)"));
    };
    d.ChooseBinaryFiles = [owner](const QString& folder) {
        return QFileDialog::getOpenFileNames(owner, QStringLiteral("Translate"), folder,
                                             QStringLiteral("Binary Files (*.bin)"));
    };
    d.ShowError = [owner](const QString& text) {
        QMessageBox::critical(owner, QStringLiteral("Error"), text);
    };
    d.ShowMessage = [owner](const QString& caption, const QString& text) {
        QMessageBox::information(owner, caption, text);
    };
    d.RunModal = [](QDialog& dialog) { return dialog.exec(); };
    return d;
}

QString PathToQString(const std::filesystem::path& path) {
    // fromStdString reads UTF-8, so PathText has to deliver UTF-8 for names beyond ASCII to
    // survive.
    return QString::fromStdString(PathText(path));
}

std::filesystem::path QStringToPath(const QString& text) {
    return PathFromText(text.toStdString());
}

} // namespace halvane::gui
