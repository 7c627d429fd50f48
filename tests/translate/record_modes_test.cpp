// Splitting into parts, the size choice and the questions about the output name.

#include "translate_fixture.h"

namespace halvane::testing {
namespace {

using TranslateParts = TranslateTest;

// At a sample rate of 1 the records are one second apart, which Line() counts on for its times.
LoggedFileDescription OnePressureChannel() {
    LoggedFileDescription d;
    d.modules = {Module(11, {{"PRESSURE", "DBAR", 1, ""}})};
    d.sampleRate = 1;
    return d;
}

// Record i holds the value i, so a lost, doubled or misplaced record shows up in the output text.
std::vector<LoggedRecord> Counting(int count) {
    std::vector<LoggedRecord> records;
    for (int i = 1; i <= count; ++i) {
        records.push_back({{}, {static_cast<double>(i)}, {}});
    }
    return records;
}

// Returns everything up to and including the line end of the column titles. The text must contain
// that title line.
std::string HeaderOf(const std::string& text) {
    const auto title = text.find("Date / Time\t");
    return text.substr(0, text.find("\r\n", title) + 2);
}

// The expected data line of record `value` from Counting(): record 1 is at second 05, so the
// seconds are value + 4, with a leading zero up to record 5. It holds up to record 55, which is at
// second 59.
std::string Line(int value) {
    return "13/12/2026 10:30:" + std::string(value + 4 < 10 ? "0" : "") + std::to_string(value + 4) +
           ".000\t" + std::to_string(value) + ".000\t\r\n";
}

TEST_F(TranslateParts, SevenRecordsInPartsOfThreeEachUnderTheFullHeader) {
    settings.sizeChoice = 2;
    questions.linesAnswer = 3;
    const TranslateResult r = Run(Put(OnePressureChannel(), Counting(7)));
    ASSERT_EQ(r.outcome, TranslateOutcome::Completed) << r.message;
    EXPECT_EQ(r.parts, (std::vector<std::filesystem::path>{dir / "FILE0001.000", dir / "FILE0001.001",
                                                           dir / "FILE0001.002"}));
    // The header of the first part is expected word for word before the other parts too, so these
    // also keep a previous file location of 0.
    const std::string header = HeaderOf(Output("FILE0001.000"));
    EXPECT_NE(header.find("Previous File Location :\t0\r\n"), std::string::npos);
    EXPECT_EQ(Output("FILE0001.000"), header + Line(1) + Line(2) + Line(3));
    EXPECT_EQ(Output("FILE0001.001"), header + Line(4) + Line(5) + Line(6));
    EXPECT_EQ(Output("FILE0001.002"), header + Line(7));
    // The answer of the size dialog is stored back into the settings.
    EXPECT_EQ(settings.linesPerFile, 3);
}

TEST_F(TranslateParts, ExactMultipleLeavesNoHeaderOnlyPart) {
    settings.sizeChoice = 2;
    questions.linesAnswer = 3;
    const TranslateResult r = Run(Put(OnePressureChannel(), Counting(6)));
    ASSERT_EQ(r.outcome, TranslateOutcome::Completed);
    // Six records fill two parts of three exactly; a third part must not be left behind with a
    // header and no data.
    EXPECT_EQ(r.parts.size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(dir / "FILE0001.002"));
}

TEST_F(TranslateParts, ElevenPartsEndWithExtensionTenAndAnOldPartIsReplacedAfterAsking) {
    settings.sizeChoice = 2;
    questions.linesAnswer = 1;
    questions.overwriteAnswers = {true};
    // The file in the way belongs to the last part, not the first, so the question has to cover
    // the later names of the split as well.
    test::WriteFileBytes(dir / "FILE0001.010", "old contents");
    const TranslateResult r = Run(Put(OnePressureChannel(), Counting(11)));
    ASSERT_EQ(r.outcome, TranslateOutcome::Completed);
    ASSERT_EQ(r.parts.size(), 11u);
    EXPECT_EQ(r.parts[9], dir / "FILE0001.009");
    // Part numbers count in decimal from 0, so the eleventh part ends in .010.
    EXPECT_EQ(r.parts[10], dir / "FILE0001.010");
    EXPECT_EQ(Output("FILE0001.010"), HeaderOf(Output()) + Line(11));
    EXPECT_EQ(questions.overwriteQuestions,
              std::vector<std::string>{"Do you really want to overwrite FILE0001.010?"});
}

TEST_F(TranslateParts, PartsStayBesideTheFileInAFolderWithADot) {
    settings.sizeChoice = 2;
    questions.linesAnswer = 2;
    // There are dots in the folder and two in the file name; only what follows the first dot of
    // the file name may be replaced.
    const auto bin = Put(OnePressureChannel(), Counting(3), "survey.2026/SITE.A.bin");
    const TranslateResult r = Run(bin);
    ASSERT_EQ(r.outcome, TranslateOutcome::Completed) << r.message;
    EXPECT_EQ(r.parts, (std::vector<std::filesystem::path>{dir / "survey.2026" / "SITE.000",
                                                           dir / "survey.2026" / "SITE.001"}));
}

TEST_F(TranslateParts, SizeChoiceDecidesWhenTheSizeDialogIsShown) {
    const auto bin = Put(OnePressureChannel(), Counting(5));
    // Choice 0 shows no dialog and sets 16360 lines. Choice 1 asks for ordinal 1 only and leaves
    // the 99 lines alone for ordinal 2. Choice 2 asks again for ordinal 3.
    struct Case {
        int choice;
        int ordinal;
        bool asked;
        int linesAfter;
    };
    // Starting from 99 lines each time; the dialog answers 4.
    const Case cases[] = {
        {0, 1, false, 16360}, {1, 1, true, 4}, {1, 2, false, 99}, {2, 1, true, 4}, {2, 3, true, 4}};
    for (const Case& c : cases) {
        // A run changes linesPerFile and the dialog counters, so both objects start afresh for
        // each case.
        settings = TranslateSettings{c.choice, 99};
        questions = ScriptedQuestions{};
        questions.linesAnswer = 4;
        // The cases translate the same input, so from the second one on an earlier output is in
        // the way.
        questions.overwriteAnswers = {true};
        ASSERT_EQ(Run(bin, c.ordinal).outcome, TranslateOutcome::Completed);
        EXPECT_EQ(questions.sizeDialogs, c.asked ? 1 : 0) << c.choice << "/" << c.ordinal;
        EXPECT_EQ(settings.linesPerFile, c.linesAfter) << c.choice << "/" << c.ordinal;
    }
}

TEST_F(TranslateParts, SizeDialogFiguresFollowTheEstimate) {
    LoggedFileDescription d;
    d.modules = {Module(11, {{"PRESSURE", "DBAR", 5, ""}, {"TEMPERATURE", "C", 1, ""}})};
    d.sampleRate = 4;
    settings.sizeChoice = 2;
    questions.linesAnswer = 10;
    const auto bin = Put(d, Counting(100));
    ASSERT_EQ(Run(bin).outcome, TranslateOutcome::Completed);
    // Type 5 counts 4 bytes like its records: 6 bytes per record.
    const std::int64_t records = (static_cast<std::int64_t>(std::filesystem::file_size(bin)) - 424) / 6;
    // 24 characters are the date, time and tab, as in "13/12/2026 10:30:05.000" plus a tab, and 7
    // are counted per channel: 38 for two channels.
    const std::int64_t line = 24 + 7 * 2;
    EXPECT_EQ(questions.lastTotalBytes, records * line + 2 * 192 + 673);
    EXPECT_EQ(questions.lastSplitBytes, 10 * line);
    // Ten lines at four records a second last 2.5 seconds.
    EXPECT_EQ(questions.lastSpan, 2.5);
}

// One input object is changed step by step, so each expectation also depends on the fields set
// before it.
TEST(FileSizeEstimate, TimeSpanByModeAndAveraging) {
    FileSizeEstimateInput in;
    in.calTypes = {1};
    in.sampleRate = 8;
    in.sampleInterval = 60;
    in.samplePeriod = 4;
    in.sampleMode = 2;
    // Mode 2 goes by the sample rate alone: 100 records / 8 = 12.5 seconds.
    EXPECT_EQ(FileSizeEstimate(in).SpanSeconds(100), 12.5);
    in.sampleMode = 4;
    in.averageMode = 1;
    // Here each record stands for a whole interval: 100 * 60 seconds.
    EXPECT_EQ(FileSizeEstimate(in).SpanSeconds(100), 6000.0);
    in.averageMode = 2;
    EXPECT_EQ(FileSizeEstimate(in).SpanSeconds(10), 120.0); // (10 div 4) * 60
    in.samplePeriod = 0;
    // A period of 0 cannot be divided by, so there is no span rather than a wrong one.
    EXPECT_FALSE(FileSizeEstimate(in).SpanSeconds(10));
    in.sampleMode = 3;
    EXPECT_FALSE(FileSizeEstimate(in).SpanSeconds(10));
    // In mode 3 a record has 8 bytes beyond its values, here one value of 2 bytes.
    EXPECT_EQ(FileSizeEstimate(in).RecordBytes(), 8 + 2);
    in.sampleMode = 4;
    in.averageMode = 1;
    in.sdOutput = true;
    in.calTypes = {2, 3};
    // Type 2 takes 4 bytes and type 3 none, but the SD output adds 4 for both channels: 12 in all.
    EXPECT_EQ(FileSizeEstimate(in).RecordBytes(), 4 + 0 + 4 * 2);
    EXPECT_EQ(FileSizeEstimate(in).LineBytes(), 24 + 7 * 2 + 6 * 2);
}

TEST_F(TranslateParts, OverwriteYesReplacesTheOldTranslation) {
    test::WriteFileBytes(dir / "FILE0001.000", "old translation");
    questions.overwriteAnswers = {true};
    ASSERT_EQ(Run(Put(OnePressureChannel(), Counting(1))).outcome, TranslateOutcome::Completed);
    EXPECT_EQ(questions.overwriteQuestions,
              std::vector<std::string>{"Do you really want to overwrite FILE0001.000?"});
    EXPECT_EQ(DataLines(Output()), Line(1));
}

TEST_F(TranslateParts, OverwriteNoAsksForANameAndChecksItAgain) {
    test::WriteFileBytes(dir / "FILE0001.000", "old translation");
    test::WriteFileBytes(dir / "taken.000", "also old");
    // The first "no" leads to the save dialog, which offers taken.000. That file exists too, so it
    // is asked about in turn, and the second "no" opens the dialog again for fresh.txt.
    questions.overwriteAnswers = {false, false};
    questions.saveNames = {dir / "taken.000", dir / "fresh.txt"};
    const TranslateResult r = Run(Put(OnePressureChannel(), Counting(1)));
    ASSERT_EQ(r.outcome, TranslateOutcome::Completed) << r.message;
    EXPECT_EQ(questions.overwriteQuestions,
              (std::vector<std::string>{"Do you really want to overwrite FILE0001.000?",
                                        "Do you really want to overwrite taken.000?"}));
    // A name from the dialog is used as given, with its own extension.
    EXPECT_EQ(r.parts, std::vector<std::filesystem::path>{dir / "fresh.txt"});
    EXPECT_EQ(Output("FILE0001.000"), "old translation");
    EXPECT_EQ(Output("taken.000"), "also old");
    EXPECT_EQ(DataLines(Output("fresh.txt")), Line(1));
}

TEST_F(TranslateParts, CancelledSaveDialogWritesNothing) {
    test::WriteFileBytes(dir / "FILE0001.000", "old translation");
    // No save name is scripted, so the dialog returns without one, which counts as a cancel.
    questions.overwriteAnswers = {false};
    const TranslateResult r = Run(Put(OnePressureChannel(), Counting(1)));
    EXPECT_EQ(r.outcome, TranslateOutcome::Cancelled);
    EXPECT_EQ(questions.saveDialogs, 1);
    EXPECT_EQ(Output("FILE0001.000"), "old translation");
    // The busy state must be left on the cancel path as well.
    EXPECT_EQ(questions.busyDepth, 0);
}

TEST_F(TranslateParts, FileEndingInsideARecordKeepsTheCompleteOnes) {
    // The last argument makes the file end inside its third record. That is no failure: the
    // outcome stays Completed, and a flag reports the cut.
    const auto file = GenerateLoggedFile(OnePressureChannel(), Counting(3), 1);
    const TranslateResult r = Run(Put(file));
    EXPECT_EQ(r.outcome, TranslateOutcome::Completed);
    EXPECT_TRUE(r.lastRecordCutShort);
    EXPECT_EQ(r.records, 2);
    EXPECT_EQ(DataLines(Output()), Line(1) + Line(2));
}

TEST_F(TranslateParts, BurstFileEndingInsideAnSdValueKeepsTheCompleteRecords) {
    LoggedFileDescription d = OnePressureChannel();
    d.sampleMode = 4;
    d.averageMode = 1;
    d.sdSelected = 1;
    d.sampleInterval = 5;
    // The cut falls in the SD value of the second record, after its main value. The record must be
    // dropped whole, not written with an SD missing.
    const auto file = GenerateLoggedFile(d, {{{}, {1}, {0.5f}}, {{}, {2}, {0.25f}}}, 2);
    const TranslateResult r = Run(Put(file));
    EXPECT_EQ(r.outcome, TranslateOutcome::Completed);
    EXPECT_TRUE(r.lastRecordCutShort);
    EXPECT_EQ(DataLines(Output()), "13/12/2026 10:30:05.000\t1.000\t0.500\t\r\n");
}

TEST_F(TranslateParts, FileWithoutRecordsGivesTheHeaderAlone) {
    // No records is still a completed translation here, with the header as its output.
    const TranslateResult r = Run(Put(OnePressureChannel(), {}));
    EXPECT_EQ(r.outcome, TranslateOutcome::Completed);
    EXPECT_EQ(r.records, 0);
    EXPECT_EQ(DataLines(Output()), "");
    EXPECT_NE(Output().find("External PSU Voltage :\t12\r\nDate / Time\tPRESSURE;DBAR\t\r\n"),
              std::string::npos);
}

} // namespace
} // namespace halvane::testing
