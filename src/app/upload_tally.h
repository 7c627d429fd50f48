#pragma once
// Where an upload stands, for "Protocol Status" and for the question asked when the
// program is closed during it: which file of how many is being received, and the bytes
// of the whole upload (the files received earlier keep their bytes). Also: a "Yes to
// All" on overwriting the uploaded files answers the same question of the batch's
// translations, so the operator is not asked again for each file.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "transfer/memory_upload.h"
#include "transfer/upload_questions.h"
#include "translate/translate_questions.h"

namespace halvane::app {

class UploadTally {
public:
    UploadTally() = default;
    // The rows an upload takes; rows whose size is 0 or no number are not fetched.
    UploadTally(const std::vector<UploadListRow>& rows, const std::set<int>& selected);

    // The transfer of list row `row` starts.
    void FileStarting(int row);
    // Bytes of the current file so far.
    void Received(std::uint64_t bytes);
    // The current file's transfer is over: the bytes that arrived count as the upload's.
    void FileEnded();

    int FileNumber() const { return number_; } // 1-based; 0 before the first file
    int FileCount() const { return static_cast<int>(rows_.size()); }
    std::uint64_t OverallReceived() const { return done_ + current_; }
    std::uint64_t OverallTotal() const { return total_; }

private:
    std::vector<int> rows_; // the rows fetched, in list order
    std::uint64_t total_ = 0;
    int number_ = 0;
    std::uint64_t done_ = 0;
    std::uint64_t current_ = 0;
};

// "file 13 of 40"
std::string FileOfText(const UploadTally& tally);
// "All files: 123456 of 567890 bytes"
std::string OverallBytesText(const UploadTally& tally);
// Asked when the program is closed while an upload runs.
std::string StopUploadQuestion(const UploadTally& tally);

// Asks through `inner` and remembers a "Yes to All".
class RememberingUploadQuestions final : public UploadQuestions {
public:
    explicit RememberingUploadQuestions(UploadQuestions& inner) : inner_(inner) {}
    ExistingFileChoice AskExistingFile(const std::string& fileName) override;
    bool OverwriteAll() const { return overwriteAll_; }

private:
    UploadQuestions& inner_;
    bool overwriteAll_ = false;
};

// The batch's translation questions: overwriting a translated file is agreed to without a
// question once "Yes to All" was answered for the uploaded files; the rest is `inner`'s.
class BatchTranslateQuestions final : public ForwardedTranslateQuestions {
public:
    BatchTranslateQuestions(TranslateQuestions& inner, const RememberingUploadQuestions& upload)
        : ForwardedTranslateQuestions(inner), upload_(upload) {}
    bool ConfirmOverwrite(const std::string& question) override;

private:
    const RememberingUploadQuestions& upload_;
};

} // namespace halvane::app
