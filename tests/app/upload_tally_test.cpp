// Where an upload stands ("file n of N", the bytes of all files) and a "Yes to All" on the
// uploaded files answering the batch's translation questions too.
#include "app/upload_tally.h"

#include <gtest/gtest.h>

#include <deque>

namespace halvane::app {
namespace {

UploadListRow Row(const std::string& name, const std::string& size) {
    UploadListRow row;
    row.name = name;
    row.size = size;
    return row;
}

TEST(UploadTally, CountsOnlyTheFilesFetchedAndKeepsTheBytesOfEarlierOnes) {
    const std::vector<UploadListRow> rows = {Row("FILE0001", "1000"), Row("FILE0002", "0"),
                                             Row("FILE0003", "x"), Row("FILE0004", "3000"),
                                             Row("FILE0005", "500")};
    UploadTally tally(rows, {0, 1, 2, 3, 4, 9});
    EXPECT_EQ(tally.FileCount(), 3); // the empty, unreadable and missing rows are not fetched
    EXPECT_EQ(tally.OverallTotal(), 4500u);
    EXPECT_EQ(StopUploadQuestion(tally), "Stop the upload (file 0 of 3) and exit?");

    tally.FileStarting(0);
    tally.Received(600);
    EXPECT_EQ(FileOfText(tally), "file 1 of 3");
    EXPECT_EQ(OverallBytesText(tally), "600 of 4500 bytes");
    tally.Received(1000);
    tally.FileEnded();

    // The second file fetched is row 3: the bytes of the first stay counted.
    tally.FileStarting(3);
    EXPECT_EQ(OverallBytesText(tally), "1000 of 4500 bytes");
    tally.Received(200);
    EXPECT_EQ(StopUploadQuestion(tally), "Stop the upload (file 2 of 3) and exit?");
    EXPECT_EQ(tally.OverallReceived(), 1200u);

    // A file whose end was not told keeps its bytes when the next one starts.
    tally.FileStarting(4);
    EXPECT_EQ(FileOfText(tally), "file 3 of 3");
    EXPECT_EQ(tally.OverallReceived(), 1200u);
}

class ScriptedUploadQuestions final : public UploadQuestions {
public:
    std::deque<ExistingFileChoice> answers;
    int asked = 0;
    ExistingFileChoice AskExistingFile(const std::string&) override {
        ++asked;
        const ExistingFileChoice a = answers.front();
        answers.pop_front();
        return a;
    }
};

class CountingTranslateQuestions final : public TranslateQuestions {
public:
    int asked = 0;
    bool answer = false;
    bool ConfirmOverwrite(const std::string&) override {
        ++asked;
        return answer;
    }
    std::optional<std::filesystem::path> ChooseSaveName(const std::filesystem::path&,
                                                        const std::filesystem::path&) override {
        return std::nullopt;
    }
    std::string AskStartTime(const std::string& prefilled) override { return prefilled; }
    int ChooseLinesPerFile(const FileSizeEstimate&, int currentLines) override { return currentLines; }
};

TEST(BatchTranslateQuestions, OnlyYesToAllOnTheUploadedFilesAnswersTheTranslationsOverwrite) {
    ScriptedUploadQuestions dialogs;
    dialogs.answers = {ExistingFileChoice::Overwrite, ExistingFileChoice::OverwriteAll};
    RememberingUploadQuestions upload(dialogs);
    CountingTranslateQuestions translate;
    BatchTranslateQuestions batch(translate, upload);

    // "Yes" for one file still leaves the translation's own question.
    EXPECT_EQ(upload.AskExistingFile("FILE0001.BIN"), ExistingFileChoice::Overwrite);
    EXPECT_FALSE(batch.ConfirmOverwrite("Overwrite FILE0001.000?"));
    EXPECT_EQ(translate.asked, 1);

    EXPECT_EQ(upload.AskExistingFile("FILE0002.BIN"), ExistingFileChoice::OverwriteAll);
    EXPECT_TRUE(batch.ConfirmOverwrite("Overwrite FILE0002.000?"));
    EXPECT_TRUE(batch.ConfirmOverwrite("Overwrite FILE0003.000?"));
    EXPECT_EQ(translate.asked, 1);
}

} // namespace
} // namespace halvane::app
