// What a translation leaves on disk: the question about every part it replaces, parts
// that take their names only when the translation ends, and what a translation cut
// short, failed or killed leaves behind.

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include "translate_fixture.h"

namespace halvane::testing {
namespace {

// Checks a translation by comparing the returned result with the files it leaves in a temporary
// folder. Each test lays down older parts or stray files, scripts the answers, writes an input
// pair with Put and calls Run, so answers and settings must be in place before Run. Small
// recordings of counting values, split by a chosen number of lines, make the expected parts easy
// to work out. The tests that stop midway share the fixture's stop token with the translation
// through its environment.
class TranslateOutputs : public TranslateTest {
protected:
    static LoggedFileDescription OneChannel() {
        LoggedFileDescription d;
        d.modules = {Module(11, {{"PRESSURE", "DBAR", 1, ""}})};
        d.sampleRate = 1;
        return d;
    }
    // Values start at 1 and grow, so later lines get longer as digits are added. The test with the
    // file size limit depends on this.
    static std::vector<LoggedRecord> Counting(int count) {
        std::vector<LoggedRecord> records;
        for (int i = 1; i <= count; ++i) {
            records.push_back({{}, {static_cast<double>(i)}, {}});
        }
        return records;
    }
    // Every file name in the folder, sorted.
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
            names.push_back(entry.path().filename().string());
        }
        // The iterator promises no order. Sorting by character code puts upper case before lower
        // case, which is why HDR comes before bin in the expected lists.
        std::sort(names.begin(), names.end());
        return names;
    }
    // Each old part holds its own extension as text, such as "old 003", so a test can tell an
    // untouched part from a replaced one.
    void PutOldParts(int count) {
        for (int n = 0; n < count; ++n) {
            const std::string ext = n == 0 ? "000" : PartExtension(n);
            test::WriteFileBytes(dir / ("FILE0001." + ext), "old " + ext);
        }
    }
    // Choice 2 takes the lines per part from the scripted answer: with 2 lines, three records give
    // parts of 2 and 1 lines.
    void SplitInto(int lines) {
        settings.sizeChoice = 2;
        questions.linesAnswer = lines;
    }
};

// Part 000 is absent, so looking only at the first output name would miss the conflict. The
// four-digit extension 0020 must neither raise a question nor be touched.
TEST_F(TranslateOutputs, QuestionCoversEveryExistingPartAndNoKeepsThemAll) {
    test::WriteFileBytes(dir / "FILE0001.002", "old 002");
    test::WriteFileBytes(dir / "FILE0001.0020", "not a part name");
    questions.overwriteAnswers = {false};
    const TranslateResult r = Run(Put(OneChannel(), Counting(3)));
    EXPECT_EQ(r.outcome, TranslateOutcome::Cancelled);
    EXPECT_EQ(questions.overwriteQuestions,
              std::vector<std::string>{"Do you really want to overwrite FILE0001.002?"});
    EXPECT_EQ(r.existingOutput, dir / "FILE0001.002");
    // Nothing was added either: after a refusal the folder holds just the two earlier files and
    // the input pair.
    EXPECT_EQ(Names(),
              (std::vector<std::string>{"FILE0001.002", "FILE0001.0020", "FILE0001.HDR", "FILE0001.bin"}));
}

// Three records at two lines per part fill 000 and 001, so the old 002 to 004 lie beyond the new
// last part and must go. One question, naming the first old part, covers all five.
TEST_F(TranslateOutputs, SuccessReplacesThePartsAndRemovesOlderOnesBeyondTheNewLast) {
    PutOldParts(5);
    SplitInto(2);
    questions.overwriteAnswers = {true};
    const TranslateResult r = Run(Put(OneChannel(), Counting(3)));
    ASSERT_EQ(r.outcome, TranslateOutcome::Completed) << r.message;
    EXPECT_EQ(questions.overwriteQuestions,
              std::vector<std::string>{"Do you really want to overwrite FILE0001.000?"});
    EXPECT_EQ(Names(),
              (std::vector<std::string>{"FILE0001.000", "FILE0001.001", "FILE0001.HDR", "FILE0001.bin"}));
    EXPECT_EQ(test::SplitCrLf(DataLines(Output("FILE0001.000"))).size(), 2u);
    EXPECT_EQ(test::SplitCrLf(DataLines(Output("FILE0001.001"))).size(), 1u);
}

// On Windows "file0001.003" and "FILE0001.003" are one file: an older part written in
// another case is a part like any other. Elsewhere it is another file and stays.
TEST_F(TranslateOutputs, OlderPartsInAnotherCaseArePartsWhereNamesIgnoreCase) {
    test::WriteFileBytes(dir / "file0001.003", "old 003");
    SplitInto(2);
#ifdef _WIN32
    // An answer is scripted only where a question is expected; elsewhere the list of questions
    // must stay empty.
    questions.overwriteAnswers = {true};
#endif
    const TranslateResult r = Run(Put(OneChannel(), Counting(3)));
    ASSERT_EQ(r.outcome, TranslateOutcome::Completed) << r.message;
#ifdef _WIN32
    EXPECT_EQ(questions.overwriteQuestions,
              std::vector<std::string>{"Do you really want to overwrite file0001.003?"});
    EXPECT_EQ(Names(),
              (std::vector<std::string>{"FILE0001.000", "FILE0001.001", "FILE0001.HDR", "FILE0001.bin"}));
#else
    EXPECT_TRUE(questions.overwriteQuestions.empty());
    EXPECT_EQ(Names(), (std::vector<std::string>{"FILE0001.000", "FILE0001.001", "FILE0001.HDR",
                                                 "FILE0001.bin", "file0001.003"}));
#endif
}

// A gain of zero makes the first record fail. The loop runs once in an empty folder and once with
// two old parts, since a failure must neither create a part nor disturb one.
TEST_F(TranslateOutputs, FailureBeforeAnyDataLineLeavesTheOldOutputsAndNoNewFile) {
    LoggedFileDescription zeroGain = OneChannel();
    zeroGain.modules[0].gain = {0, 1, 1};
    for (const bool oldOutputs : {false, true}) {
        // The folder is emptied and made again at the same path, so the second round sees nothing
        // of the first while dir stays usable.
        std::filesystem::remove_all(dir.Path());
        std::filesystem::create_directories(dir.Path());
        if (oldOutputs) {
            PutOldParts(2);
        }
        // Drops the answer the first round may not have used and the questions it recorded.
        questions = ScriptedQuestions{};
        questions.overwriteAnswers = {true};
        const TranslateResult r = Run(Put(zeroGain, Counting(3)));
        EXPECT_EQ(r.outcome, TranslateOutcome::Failed);
        EXPECT_TRUE(r.parts.empty());
        if (oldOutputs) {
            EXPECT_EQ(Output("FILE0001.000"), "old 000");
            EXPECT_EQ(Output("FILE0001.001"), "old 001");
        } else {
            EXPECT_EQ(Names(), (std::vector<std::string>{"FILE0001.HDR", "FILE0001.bin"}));
        }
    }
}

// The stop is requested when the translation lets messages run, which first happens after 256
// records. At 100 lines per part that gives 100, 100 and 56 lines in parts 000 to 002, while the
// old 003 and 004 stay.
TEST_F(TranslateOutputs, CancelMidPartKeepsWholeLinesAndLeavesLaterOldPartsAlone) {
    struct AbortingQuestions : ScriptedQuestions {
        explicit AbortingQuestions(StopToken& token) : stop(token) {}
        // A reference to the fixture's token, so the request reaches the same token that the
        // environment below hands to the translation.
        StopToken& stop;
        void LetMessagesRun() override { stop.Request(); }
    };
    AbortingQuestions aborting(stop);
    aborting.overwriteAnswers = {true};
    aborting.linesAnswer = 100;
    settings.sizeChoice = 2;
    PutOldParts(5);
    // Built by hand because Run passes the fixture's own questions, not the aborting ones.
    TranslateEnvironment env{status, aborting, clock, config, dir.Path(), stop};
    const TranslateResult r = TranslateFile(Put(OneChannel(), Counting(600)), 1, settings, env);
    ASSERT_EQ(r.outcome, TranslateOutcome::Aborted);
    ASSERT_EQ(r.records, 256);
    EXPECT_EQ(r.parts.size(), 3u);
    EXPECT_EQ(test::SplitCrLf(DataLines(Output("FILE0001.001"))).size(), 100u);
    const std::string last = Output("FILE0001.002");
    EXPECT_EQ(test::SplitCrLf(DataLines(last)).size(), 56u);
    // The last part must end with a complete line, not in the middle of one.
    EXPECT_EQ(last.substr(last.size() - 2), "\r\n");
    // Older parts go only when a translation has read the whole file.
    EXPECT_EQ(Output("FILE0001.003"), "old 003");
    EXPECT_EQ(Output("FILE0001.004"), "old 004");
    const auto names = Names();
    EXPECT_EQ(std::count_if(names.begin(), names.end(),
                            [](const std::string& n) { return n.find(".partial") != std::string::npos; }),
              0);
}

// Five records at two lines per part need three parts. The second cannot be opened, so only 000 is
// reported and kept.
TEST_F(TranslateOutputs, PartThatCannotBeCreatedIsNamedWithTheReasonAndFinishedPartsStay) {
    // A non-empty folder where the second part's temporary file would go.
    test::WriteFileBytes(dir / "FILE0001.001.partial" / "blocker", "x");
    SplitInto(2);
    const TranslateResult r = Run(Put(OneChannel(), Counting(5)));
    EXPECT_EQ(r.outcome, TranslateOutcome::Failed);
    // Finding the text at position 0 means the message starts with it. The next check asks only
    // that a reason follows, as its wording depends on the system.
    EXPECT_EQ(r.message.rfind("Cannot create " + (dir / "FILE0001.001").string() + ": ", 0), 0u) << r.message;
    EXPECT_GT(r.message.size(), ("Cannot create " + (dir / "FILE0001.001").string() + ": ").size());
    EXPECT_EQ(r.parts, std::vector<std::filesystem::path>{dir / "FILE0001.000"});
    EXPECT_EQ(test::SplitCrLf(DataLines(Output("FILE0001.000"))).size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(dir / "FILE0001.001"));
}

#ifndef _WIN32
TEST_F(TranslateOutputs, WriteThatFailsNamesThePartAndDropsItButKeepsTheFinishedOnes) {
    // Values 1 to 100 fill the first part with shorter lines than 101 to 200 the second:
    // a file size limit of the first part's size lets it through and stops the second.
    SplitInto(100);
    // A first run without a limit measures the parts. They are then removed, so whatever is found
    // later comes from the limited run.
    const auto bin = Put(OneChannel(), Counting(200));
    ASSERT_EQ(Run(bin).outcome, TranslateOutcome::Completed);
    const std::string first = Output("FILE0001.000");
    ASSERT_GT(Output("FILE0001.001").size(), first.size());
    std::filesystem::remove(dir / "FILE0001.000");
    std::filesystem::remove(dir / "FILE0001.001");

    // Runs in the child process of EXPECT_EXIT, so neither the ignored signal nor the lowered
    // limit reaches the other tests.
    const auto limitedRun = [&] {
        std::signal(SIGXFSZ, SIG_IGN); // the write fails with EFBIG instead
        rlimit limit{};
        // The limit applies to each file separately, and a file may grow to exactly this size. The
        // first part therefore fits and the longer second one does not.
        limit.rlim_cur = limit.rlim_max = first.size();
        setrlimit(RLIMIT_FSIZE, &limit);
        const TranslateResult r = Run(bin);
        // The child's result cannot be returned to the test, so it is printed to stderr and
        // matched there. The outcome appears as its enum value, so reordering TranslateOutcome
        // changes the expected text.
        std::fprintf(stderr, "outcome %d, %zu part(s): %s\n", static_cast<int>(r.outcome), r.parts.size(),
                     r.message.c_str());
        std::exit(0);
    };
    EXPECT_EXIT(limitedRun(), ::testing::ExitedWithCode(0),
                "outcome 3, 1 part\\(s\\): Cannot write .*FILE0001\\.001: File too large");
    EXPECT_EQ(Output("FILE0001.000"), first);
    EXPECT_EQ(Names(), (std::vector<std::string>{"FILE0001.000", "FILE0001.HDR", "FILE0001.bin"}));
}
#endif

// One record writes only part 000, yet the leftover 007.partial must go too: the cleanup reaches
// beyond the parts just written. OTHER.000.partial has another base name and stays.
TEST_F(TranslateOutputs, TemporaryFilesLeftByAKilledTranslationGoWithTheNextOne) {
    PutOldParts(1);
    test::WriteFileBytes(dir / "FILE0001.000.partial", "cut short");
    test::WriteFileBytes(dir / "FILE0001.007.partial", "cut short");
    test::WriteFileBytes(dir / "OTHER.000.partial", "another translation's");
    questions.overwriteAnswers = {true};
    const TranslateResult r = Run(Put(OneChannel(), Counting(1)));
    ASSERT_EQ(r.outcome, TranslateOutcome::Completed) << r.message;
    EXPECT_EQ(Names(), (std::vector<std::string>{"FILE0001.000", "FILE0001.HDR", "FILE0001.bin",
                                                 "OTHER.000.partial"}));
}

TEST_F(TranslateOutputs, RenamingCutShortByAKillIsFinishedBeforeTheNextQuestion) {
    // Killed after part 0 took its name: part 1 still temporary, the old parts 1 and 2 there.
    test::WriteFileBytes(dir / "FILE0001.000", "new 0");
    test::WriteFileBytes(dir / "FILE0001.001", "old 1");
    test::WriteFileBytes(dir / "FILE0001.002", "old 2");
    test::WriteFileBytes(dir / "FILE0001.001.partial", "new 1");
    // The marker counts two parts. Part 0 has no temporary file left, which must be taken as
    // already renamed.
    ASSERT_TRUE(WriteCommitMarker(dir / "FILE0001.000", 2, true));
    FinishInterruptedCommit(dir / "FILE0001.000");
    // Part 1 took its new content, the old part 2 beyond the count is gone, and so is the marker,
    // which the second half of the test relies on.
    EXPECT_EQ(Names(), (std::vector<std::string>{"FILE0001.000", "FILE0001.001"}));
    EXPECT_EQ(Output("FILE0001.001"), "new 1");

    // Without a marker, temporary files are only what a translation left unfinished.
    test::WriteFileBytes(dir / "FILE0001.001.partial", "unfinished");
    FinishInterruptedCommit(dir / "FILE0001.000");
    EXPECT_EQ(Output("FILE0001.001"), "new 1");
}

} // namespace
} // namespace halvane::testing
