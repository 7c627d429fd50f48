// The upload and erase decisions shared by the upload window and halvane-cli.
#include "app/upload_operation.h"

#include <gtest/gtest.h>

namespace halvane::app {
namespace {

// The length limit is tried from both sides: the 20 characters up to T pass, the 21 up to U are
// refused. The other refusals are pinned only by how they begin.
TEST(UploadOperation, FilePrefixProblemsAreSentenceEnds) {
    const struct {
        const char* prefix;
        const char* problem; // start of it; "" for a usable prefix
    } cases[] = {
        {"FILE", ""},
        {"", ""}, // the names lose their first four characters
        {"ABCDEFGHIJKLMNOPQRST", ""},
        {"ABCDEFGHIJKLMNOPQRSTU", "is at most 20 characters"},
        {"A/B", "cannot be used: "},
        {"..", "cannot be used: "},
        {"SITE;", "cannot be used: "},
        {"C:", "cannot be used: "},
    };
    for (const auto& c : cases) {
        // With position 0, rfind can match only at the start, so this is a starts-with check. An
        // empty expected problem matches every text, which is why the next line compares emptiness
        // too.
        EXPECT_EQ(FilePrefixProblem(c.prefix).rfind(c.problem, 0), 0u) << c.prefix;
        EXPECT_EQ(FilePrefixProblem(c.prefix).empty(), std::string(c.problem).empty()) << c.prefix;
    }
}

TEST(UploadOperation, LoggerMemoryIsRefusedForDirectReadingInstrumentsAndUnreadTables) {
    TInstrumentConfig config;
    EXPECT_EQ(LoggerMemoryRefusal(config, false), "");
    EXPECT_EQ(LoggerMemoryRefusal(config, true),
              "the instrument's file table could not be read (no usable reply)");
    config.DirectReadingOnly = 1;
    EXPECT_EQ(LoggerMemoryRefusal(config, false),
              "this instrument is direct reading only; it has no logger memory");
}

// Only a completed translation gets parts here, so such a file stands for four paths on disk
// (.BIN, .HDR, .000, .001) and one with another outcome for two.
UploadFileReport Received(const std::string& name, TranslateOutcome translation) {
    UploadFileReport f;
    f.entryName = name;
    f.status = UploadFileReport::Status::Received;
    f.file = "/d/" + name + ".BIN";
    f.header = "/d/" + name + ".HDR";
    TranslateResult t;
    t.outcome = translation;
    if (translation == TranslateOutcome::Completed) {
        t.parts = {"/d/" + name + ".000", "/d/" + name + ".001"};
    }
    f.translation = t;
    return f;
}

TEST(UploadOperation, SuccessNeedsEveryFileStoredAndEveryTranslationWritten) {
    UploadResult result;
    result.outcome = UploadOutcome::Completed;
    result.files = {Received("FILE0001", TranslateOutcome::Completed),
                    Received("FILE0002", TranslateOutcome::Cancelled)}; // a kept text file
    EXPECT_TRUE(UploadSucceeded(result));
    const std::vector<WrittenFile> written = WrittenFiles(result);
    // Four paths from the first file and two from the second make six, in file order: index 3 is
    // the first file's last part and index 4 opens the next file. The entry name comes with the
    // .BIN path; the last path carries none.
    ASSERT_EQ(written.size(), 6u);
    EXPECT_EQ(written[0].path, "/d/FILE0001.BIN");
    EXPECT_EQ(written[0].entryName, "FILE0001");
    EXPECT_EQ(written[3].path, "/d/FILE0001.001");
    EXPECT_EQ(written[4].path, "/d/FILE0002.BIN");
    EXPECT_EQ(written[5].entryName, "");

    // Aborted counts as a failed translation where Cancelled above did not. Each later step undoes
    // the one before it, so a single condition at a time makes the upload fail.
    result.files.push_back(Received("FILE0003", TranslateOutcome::Aborted));
    EXPECT_EQ(FailedTranslations(result), 1);
    EXPECT_FALSE(UploadSucceeded(result));
    result.files.pop_back();
    result.failedFiles = 1;
    EXPECT_FALSE(UploadSucceeded(result));
    result.failedFiles = 0;
    result.outcome = UploadOutcome::Cancelled;
    EXPECT_FALSE(UploadSucceeded(result));
}

TEST(UploadOperation, EraseProblemsNameWhatWentWrong) {
    EraseResult result;
    EXPECT_EQ(EraseProblem(result), ""); // not confirmed: nothing went wrong
    result.confirmed = true;
    EXPECT_EQ(EraseProblem(result), "the instrument did not acknowledge the erase");
    // The stages are judged in order: once the write is done, the message moves on to the read
    // after it.
    result.write.ran = result.write.completed = true;
    EXPECT_EQ(EraseProblem(result),
              "the file table and memory figures could not be read again after the erase");
    result.read.ran = result.read.completed = true;
    EXPECT_EQ(EraseProblem(result), "");
}

} // namespace
} // namespace halvane::app
