#pragma once
// The questions and messages of the file windows (translation and conversion). The
// program answers them with message boxes and file dialogs, tests with scripts.

#include <QDialog>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <functional>

namespace halvane::gui {

struct FileWindowDialogs {
    // "Do you really want to overwrite NAME?" with Yes and No: true for Yes.
    std::function<bool(const QString& question)> ConfirmOverwrite;
    // The save dialog in `folder` proposing `name`; an empty text when cancelled.
    std::function<QString(const QString& folder, const QString& name)> ChooseSaveName;
    // The "Binary Files" open dialog (*.bin, several files) in `folder`; the files in the
    // order they were picked, none when cancelled.
    std::function<QStringList(const QString& folder)> ChooseBinaryFiles;
    std::function<void(const QString& text)> ShowError;
    std::function<void(const QString& caption, const QString& text)> ShowMessage;
    // Shows a dialog modally and returns its result code.
    std::function<int(QDialog& dialog)> RunModal;
};

// Message boxes and file dialogs parented to `parent`.
FileWindowDialogs StandardFileWindowDialogs(QWidget* parent);

QString PathToQString(const std::filesystem::path& path);
std::filesystem::path QStringToPath(const QString& text);

} // namespace halvane::gui
