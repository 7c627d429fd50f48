#pragma once
// The translator's and converter's questions answered by the program's dialogs: the
// overwrite question and the save dialog, "Set Date / Time" and "Select File Size". The
// upload window's translations use the same answers.

#include <QString>

#include <cstdint>
#include <functional>

#include "halvane/busy_cursor.h"
#include "halvane/files/file_dialogs.h"
#include "halvane/files/translate_dialogs.h"
#include "translate/translate_questions.h"

namespace halvane::gui {

class DialogTranslateQuestions final : public TranslateQuestions {
public:
    DialogTranslateQuestions(const FileWindowDialogs& dialogs, TSelectFileSize& sizeDialog,
                             TSetDateTime& dateTimeDialog);
    ~DialogTranslateQuestions() override;
    DialogTranslateQuestions(const DialogTranslateQuestions&) = delete;
    DialogTranslateQuestions& operator=(const DialogTranslateQuestions&) = delete;

    // Progress of a translation (records, bytes read, bytes in the file).
    std::function<void(std::int64_t, std::int64_t, std::int64_t)> OnProgress;
    // How window messages run; by default everything but the operator's input, so that
    // nothing else starts while a file is processed.
    std::function<void()> OnLetMessagesRun;

    bool ConfirmOverwrite(const std::string& question) override;
    std::optional<std::filesystem::path> ChooseSaveName(const std::filesystem::path& dataFolder,
                                                        const std::filesystem::path& proposed) override;
    std::string AskStartTime(const std::string& prefilled) override;
    int ChooseLinesPerFile(const FileSizeEstimate& estimate, int currentLines) override;
    void SetBusy(bool busy) override { busy_.Set(busy); }
    void LetMessagesRun() override;
    void ShowProgress(std::int64_t records, std::int64_t bytesRead, std::int64_t bytesTotal) override;

private:
    const FileWindowDialogs& dialogs_;
    TSelectFileSize& sizeDialog_;
    TSetDateTime& dateTimeDialog_;
    BusyCursor busy_;
};

} // namespace halvane::gui
