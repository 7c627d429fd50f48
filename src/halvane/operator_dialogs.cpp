/*
 * Puts questions and messages to the operator through a set of replaceable functions.
 * StandardDialogs fills the set with Qt's modal dialogs, each holding the parent pointer where it
 * needs one, so the set must not be used after that widget is gone. DialogUi passes the engines'
 * calls on to such a set, turning their strings into QString. It holds the set by reference, so
 * the set has to outlive it, and a function exchanged later is used from the next call on.
 */
#include "halvane/operator_dialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>

namespace halvane::gui {

OperatorDialogs StandardDialogs(QWidget* parent) {
    OperatorDialogs d;
    d.ChooseFile = [parent](const FileDialogRequest& request) {
        QFileDialog dialog(parent, request.Caption, request.Folder);
        dialog.setNameFilters(request.Filters);
        if (request.Save) {
            // When saving, the name may be one that does not exist yet, and the suffix is added to
            // a name typed without one. Opening accepts an existing file only.
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setFileMode(QFileDialog::AnyFile);
            dialog.setDefaultSuffix(request.DefaultSuffix);
            if (!request.ProposedName.isEmpty()) {
                dialog.selectFile(request.ProposedName);
            }
        } else {
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            dialog.setFileMode(QFileDialog::ExistingFile);
        }
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            return QString();
        }
        return dialog.selectedFiles().constFirst();
    };
    d.ShowError = [parent](const QString& text) {
        QMessageBox::critical(parent, QStringLiteral("Halvane"), text);
    };
    d.ShowMessage = [parent](const QString& caption, const QString& text) {
        QMessageBox::information(parent, caption, text);
    };
    d.Ask = [parent](const QString& caption, const QString& text, Buttons buttons) {
        QMessageBox::StandardButtons shown = QMessageBox::Ok;
        // NoButton leaves the choice of the default button to QMessageBox; only YesNoDefaultNo
        // sets one, so that pressing Enter by habit does not agree.
        QMessageBox::StandardButton preferred = QMessageBox::NoButton;
        switch (buttons) {
        case Buttons::Ok:
            shown = QMessageBox::Ok;
            break;
        case Buttons::OkCancel:
            shown = QMessageBox::Ok | QMessageBox::Cancel;
            break;
        case Buttons::YesNo:
            shown = QMessageBox::Yes | QMessageBox::No;
            break;
        case Buttons::YesNoCancel:
            shown = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
            break;
        case Buttons::YesNoCancelYesToAll:
            shown = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel | QMessageBox::YesToAll;
            break;
        case Buttons::YesNoDefaultNo:
            shown = QMessageBox::Yes | QMessageBox::No;
            preferred = QMessageBox::No;
            break;
        }
        switch (QMessageBox::question(parent, caption, text, shown, preferred)) {
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        case QMessageBox::YesToAll:
            return Answer::YesToAll;
        case QMessageBox::Ok:
            return Answer::Ok;
        // Takes in the Cancel button and any result not named above, so that callers never get an
        // unknown answer as consent.
        default:
            return Answer::Cancel;
        }
    };
    d.RunModal = [](QDialog& dialog) { return dialog.exec(); };
    d.OpenUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return d;
}

// Blocks until the dialog function returns, as the engine needs the answer to go on.
Answer DialogUi::Ask(const std::string& caption, const std::string& text, Buttons buttons) {
    return dialogs_.Ask(QString::fromStdString(caption), QString::fromStdString(text), buttons);
}

void DialogUi::ShowError(const std::string& text) {
    dialogs_.ShowError(QString::fromStdString(text));
}

void DialogUi::ShowMessage(const std::string& caption, const std::string& text) {
    dialogs_.ShowMessage(QString::fromStdString(caption), QString::fromStdString(text));
}

} // namespace halvane::gui
