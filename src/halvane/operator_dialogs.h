#pragma once
// How the main window asks the operator: file dialogs, error and message boxes, modal
// pages and the shell's document viewer. The program uses the real dialogs; tests put in
// answers of their own so that nothing blocks.

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

#include "core/ui.h"
#include "halvane/busy_cursor.h"

namespace halvane::gui {

struct FileDialogRequest {
    bool Save = false;
    QString Caption;
    QString Folder;
    QStringList Filters; // "KORVA / RUNDA Data Files (*.0*)" ...
    QString DefaultSuffix;
    QString ProposedName;
};

struct OperatorDialogs {
    // The chosen file, or an empty text when cancelled.
    std::function<QString(const FileDialogRequest&)> ChooseFile;
    std::function<void(const QString& text)> ShowError;
    std::function<void(const QString& caption, const QString& text)> ShowMessage;
    std::function<Answer(const QString& caption, const QString& text, Buttons buttons)> Ask;
    // Shows a page modally; returns its result code.
    std::function<int(QDialog& dialog)> RunModal;
    // Opens a document with the desktop's viewer; false when none could be started.
    std::function<bool(const QUrl& url)> OpenUrl;
};

// The real dialogs, parented to `parent`.
OperatorDialogs StandardDialogs(QWidget* parent);

// A Ui for the engines: status texts go to `setStatus`, the rest to the dialogs.
class DialogUi final : public Ui {
public:
    DialogUi(std::function<void(int, const std::string&)> setStatus, const OperatorDialogs& dialogs)
        : setStatus_(std::move(setStatus)), dialogs_(dialogs) {}

    void SetStatus(int panel, const std::string& text) override { setStatus_(panel, text); }
    void SetBusy(bool busy) override { busy_.Set(busy); }
    Answer Ask(const std::string& caption, const std::string& text, Buttons buttons) override;
    void ShowError(const std::string& text) override;
    void ShowMessage(const std::string& caption, const std::string& text) override;

private:
    std::function<void(int, const std::string&)> setStatus_;
    const OperatorDialogs& dialogs_;
    BusyCursor busy_;
};

} // namespace halvane::gui
