/*
 * Answers the questions of a running translation or conversion with modal dialogs and hands plain
 * values back. The two dialogs are borrowed by reference and reused between runs: Prepare drops
 * the last answer, RunModal blocks, and the stored answer is then read with a fallback for a
 * dialog that gave none. The progress and message callbacks are optional.
 */
#include "halvane/files/dialog_translate_questions.h"

#include <QApplication>

namespace halvane::gui {

DialogTranslateQuestions::DialogTranslateQuestions(const FileWindowDialogs& dialogs,
                                                   TSelectFileSize& sizeDialog, TSetDateTime& dateTimeDialog)
    : dialogs_(dialogs), sizeDialog_(sizeDialog), dateTimeDialog_(dateTimeDialog) {
    // The lambda holds `this`, while the borrowed dialogs may live longer than this object, so the
    // destructor has to take it out of both again.
    auto refuse = [this](const QString& text) { dialogs_.ShowMessage(QStringLiteral("Halvane"), text); };
    sizeDialog_.SetRefusalSink(refuse);
    dateTimeDialog_.SetRefusalSink(refuse);
}

DialogTranslateQuestions::~DialogTranslateQuestions() {
    sizeDialog_.SetRefusalSink({});
    dateTimeDialog_.SetRefusalSink({});
}

bool DialogTranslateQuestions::ConfirmOverwrite(const std::string& question) {
    return dialogs_.ConfirmOverwrite(QString::fromStdString(question));
}

std::optional<std::filesystem::path>
DialogTranslateQuestions::ChooseSaveName(const std::filesystem::path& dataFolder,
                                         const std::filesystem::path& proposed) {
    const QString chosen =
        dialogs_.ChooseSaveName(PathToQString(dataFolder), PathToQString(proposed.filename()));
    // A cancelled save dialog gives an empty text; it must become nullopt here, or it would pass
    // for a real but empty path.
    if (chosen.isEmpty()) {
        return std::nullopt;
    }
    return QStringToPath(chosen);
}

std::string DialogTranslateQuestions::AskStartTime(const std::string& prefilled) {
    dateTimeDialog_.Prepare(QString::fromStdString(prefilled));
    dialogs_.RunModal(dateTimeDialog_);
    // The dialog leaves only through an accepted OK; a dialog that was not answered
    // keeps the current date and time.
    return dateTimeDialog_.AcceptedText().value_or(QString::fromStdString(prefilled)).toStdString();
}

int DialogTranslateQuestions::ChooseLinesPerFile(const FileSizeEstimate& estimate, int currentLines) {
    sizeDialog_.Prepare(estimate, currentLines);
    dialogs_.RunModal(sizeDialog_);
    // The result code of RunModal is not used: with 16360 as currentLines and no accepted OK,
    // ChosenLines is empty and 16360 comes back.
    return sizeDialog_.ChosenLines().value_or(currentLines);
}

void DialogTranslateQuestions::LetMessagesRun() {
    if (OnLetMessagesRun) {
        OnLetMessagesRun();
    } else {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

void DialogTranslateQuestions::ShowProgress(std::int64_t records, std::int64_t bytesRead,
                                            std::int64_t bytesTotal) {
    if (OnProgress) {
        OnProgress(records, bytesRead, bytesTotal);
    }
}

} // namespace halvane::gui
