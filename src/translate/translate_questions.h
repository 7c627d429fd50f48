#pragma once
// The questions a translation or conversion asks the operator. The program answers them
// with its dialogs, the command line with options and prompts, tests with scripts.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace halvane {

class FileSizeEstimate;

class TranslateQuestions {
public:
    virtual ~TranslateQuestions() = default;

    // "Do you really want to overwrite NAME?" (Yes, No): true for Yes.
    virtual bool ConfirmOverwrite(const std::string& question) = 0;

    // The save dialog, starting in `dataFolder` with `proposed` as the name; nullopt when
    // it is cancelled.
    virtual std::optional<std::filesystem::path> ChooseSaveName(const std::filesystem::path& dataFolder,
                                                                const std::filesystem::path& proposed) = 0;

    // "Set Date / Time": the file's date and time are missing. `prefilled` is the current
    // date and time as the edit shows it; the answer is the edit's text when OK is pressed.
    virtual std::string AskStartTime(const std::string& prefilled) = 0;

    // "Select File Size": the estimate fills the dialog's panels; `currentLines` is the
    // number the edit shows. Returns the number of lines per part.
    virtual int ChooseLinesPerFile(const FileSizeEstimate& estimate, int currentLines) = 0;

    // The hourglass while a file is processed.
    virtual void SetBusy(bool /*busy*/) {}

    // Lets window messages run during a long translation or conversion.
    virtual void LetMessagesRun() {}

    // How far a translation has come, reported just before messages are let run: the
    // records written and the bytes of the binary file read so far of its whole size.
    virtual void ShowProgress(std::int64_t /*records*/, std::int64_t /*bytesRead*/,
                              std::int64_t /*bytesTotal*/) {}
};

// Passes every question on to other answers: a subclass answers the ones it changes.
class ForwardedTranslateQuestions : public TranslateQuestions {
public:
    // `inner` must outlive these questions; it is not asked anything before then.
    explicit ForwardedTranslateQuestions(TranslateQuestions& inner) : inner_(inner) {}

    bool ConfirmOverwrite(const std::string& question) override { return inner_.ConfirmOverwrite(question); }
    std::optional<std::filesystem::path> ChooseSaveName(const std::filesystem::path& dataFolder,
                                                        const std::filesystem::path& proposed) override {
        return inner_.ChooseSaveName(dataFolder, proposed);
    }
    std::string AskStartTime(const std::string& prefilled) override { return inner_.AskStartTime(prefilled); }
    int ChooseLinesPerFile(const FileSizeEstimate& estimate, int currentLines) override {
        return inner_.ChooseLinesPerFile(estimate, currentLines);
    }
    void SetBusy(bool busy) override { inner_.SetBusy(busy); }
    void LetMessagesRun() override { inner_.LetMessagesRun(); }
    void ShowProgress(std::int64_t records, std::int64_t bytesRead, std::int64_t bytesTotal) override {
        inner_.ShowProgress(records, bytesRead, bytesTotal);
    }

protected:
    TranslateQuestions& Inner() { return inner_; }

private:
    TranslateQuestions& inner_;
};

} // namespace halvane
