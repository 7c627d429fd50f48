// Files a translation must end cleanly on, and the channel rules that keep the store and
// the columns consistent.

#include <algorithm>
#include <cmath>

#include "translate_fixture.h"

namespace halvane::testing {
namespace {

using TranslateEdges = TranslateTest;

// Feeds the translation damaged, extreme or unusual recordings and checks the outcome, the message
// and the text of the output. Most tests change a field or two of a small description, write the
// input pair with Put and call Run; the header tests cut the generated bytes instead. Tests that
// translate into the same folder repeatedly must script a fresh overwrite answer before each run,
// because an earlier run may have left an output. The later tests pin down the exact data lines,
// including what remains when a record fails.
LoggedFileDescription Pressure() {
    LoggedFileDescription d;
    d.modules = {Module(11, {{"PRESSURE", "DBAR", 1, ""}})};
    return d;
}

// Three values per record serve descriptions with up to three channels. Where there are fewer
// channels, only the leading values appear in the output.
const std::vector<LoggedRecord> kTwoRecords = {{{}, {1, 1, 1}, {}}, {{}, {2, 2, 2}, {}}};

// Twenty modules of three channels give 60 measured channels, and the single CONDUCTIVITY adds
// three calculated ones, far beyond the 30 slots. The same message must be returned and shown on
// the status panel.
TEST_F(TranslateEdges, TooManyChannelsForTheStoreEndWithAMessageAndNoData) {
    LoggedFileDescription d;
    for (int m = 0; m < 20; ++m) {
        d.modules.push_back(
            Module(static_cast<std::uint8_t>(m + 1),
                   {{"A", "U", 1, ""}, {"B", "U", 1, ""}, {m == 0 ? "CONDUCTIVITY" : "C", "U", 1, ""}}));
    }
    const TranslateResult r = Run(Put(d, {{{}, std::vector<double>(60, 1.0), {}}}));
    EXPECT_EQ(r.outcome, TranslateOutcome::Failed);
    EXPECT_EQ(r.message,
              "Translation stopped: 60 measured and 3 calculated channels do not fit the 30 channel slots");
    EXPECT_TRUE(status.Panel0Has(r.message));
    EXPECT_EQ(DataLines(Output()), "");
}

// The exact limit: 9 modules of 3 channels are 27, and the three calculated channels fill the 30
// slots. Only the first module carries the names that matter for the calculation.
TEST_F(TranslateEdges, TwentySevenChannelsWithConductivityStillFit) {
    LoggedFileDescription d;
    for (int m = 0; m < 9; ++m) {
        d.modules.push_back(
            Module(static_cast<std::uint8_t>(m + 1), {{m == 0 ? "CONDUCTIVITY" : "A", "U", 1, ""},
                                                      {m == 0 ? "TEMPERATURE" : "B", "U", 1, ""},
                                                      {m == 0 ? "PRESSURE" : "C", "U", 1, ""}}));
    }
    const TranslateResult r = Run(Put(d, {{{}, std::vector<double>(27, 10.0), {}}}));
    EXPECT_EQ(r.outcome, TranslateOutcome::Completed) << r.message;
    EXPECT_EQ(r.records, 1);
}

// EM X and EM Y have different units so that the title shows which one is taken: KNOTS, from the
// channel before HEADING.
TEST_F(TranslateEdges, SpeedTakesTheUnitOfTheSecondToLastChannel) {
    LoggedFileDescription d;
    d.modules = {Module(40, {{"EM X", "CM/S", 1, ""}, {"EM Y", "KNOTS", 1, ""}, {"HEADING", "DEG", 1, ""}})};
    // For 3 and 4 the speed is 5. The direction is 36.870 + 90 + 540 = 666.870, less 360 gives
    // 306.870. The first record gives 0 + 0 + 540, folded to 180.
    const TranslateResult r = Run(Put(d, {{{}, {0, 1, 0}, {}}, {{}, {3, 4, 90}, {}}}));
    ASSERT_EQ(r.outcome, TranslateOutcome::Completed) << r.message;
    const std::string text = Output();
    EXPECT_NE(text.find("Date / Time\tEM X;CM/S\tEM Y;KNOTS\tHEADING;DEG\tCalc. SPEED; KNOTS\tCalc. "
                        "DIRECTION; DEG\t\r\n"),
              std::string::npos);
    // Direction: atan2(x, y) + heading + 540, folded into (0, 360].
    EXPECT_EQ(DataLines(text), "13/12/2026 10:30:05.000\t0.000\t1.000\t0.000\t1.000\t180.000\t\r\n"
                               "13/12/2026 10:30:05.125\t3.000\t4.000\t90.000\t5.000\t306.870\t\r\n");
}

// With one channel there is no second to last to take a unit from. The title keeps its separator
// and space with nothing after them.
TEST_F(TranslateEdges, SpeedUnitIsEmptyWithASingleChannel) {
    LoggedFileDescription d;
    d.modules = {Module(40, {{"EM X", "CM/S", 1, ""}})};
    const TranslateResult r = Run(Put(d, {{{}, {2}, {}}}));
    ASSERT_EQ(r.outcome, TranslateOutcome::Completed) << r.message;
    EXPECT_NE(Output().find("Date / Time\tEM X;CM/S\tCalc. SPEED; \tCalc. DIRECTION; DEG\t\r\n"),
              std::string::npos);
}

// Three translations share the fixture's config and settings. Columns decided for the first must
// not show up in the second or third, nor may a slot stay taken.
TEST_F(TranslateEdges, EachTranslationDecidesItsCalculatedColumnsFromItsOwnChannels) {
    LoggedFileDescription ctd;
    ctd.modules = {Module(
        10, {{"CONDUCTIVITY", "MS/CM", 1, ""}, {"TEMPERATURE", "C", 1, ""}, {"PRESSURE", "DBAR", 1, ""}})};
    LoggedFileDescription current;
    current.modules = {
        Module(40, {{"EM X", "CM/S", 1, ""}, {"EM Y", "CM/S", 1, ""}, {"HEADING", "DEG", 1, ""}})};
    LoggedFileDescription plain;
    plain.modules = {Module(11, {{"TEMPERATURE", "C", 1, ""}, {"PRESSURE", "DBAR", 1, ""}})};

    // Separate input names give separate outputs, so no overwrite question needs an answer.
    ASSERT_EQ(Run(Put(ctd, kTwoRecords, "A.bin")).outcome, TranslateOutcome::Completed);
    ASSERT_EQ(Run(Put(current, kTwoRecords, "B.bin"), 2).outcome, TranslateOutcome::Completed);
    ASSERT_EQ(Run(Put(plain, kTwoRecords, "C.bin"), 3).outcome, TranslateOutcome::Completed);

    EXPECT_NE(Output("A.000").find("Calc. SOS; M/SEC\t\r\n"), std::string::npos);
    const std::string b = Output("B.000");
    EXPECT_EQ(b.find("Calc. SALINITY"), std::string::npos);
    EXPECT_NE(b.find("HEADING;DEG\tCalc. SPEED; CM/S\tCalc. DIRECTION; DEG\t\r\n"), std::string::npos);
    // Temperature and pressure without conductivity give no calculated columns at all.
    const std::string c = Output("C.000");
    EXPECT_NE(c.find("Date / Time\tTEMPERATURE;C\tPRESSURE;DBAR\t\r\n"), std::string::npos);
    EXPECT_EQ(DataLines(c),
              "13/12/2026 10:30:05.000\t1.000\t1.000\t\r\n13/12/2026 10:30:05.125\t2.000\t2.000\t\r\n");
    // Every data line has as many fields as the title line.
    for (const std::string& text : {Output("A.000"), b, c}) {
        // Every field ends with a tab, the last one included, so equal tab counts mean equal
        // numbers of columns.
        const auto title = text.find("Date / Time");
        const std::string titleLine = text.substr(title, text.find("\r\n", title) - title);
        for (const std::string& line : test::SplitCrLf(DataLines(text))) {
            EXPECT_EQ(std::count(line.begin(), line.end(), '\t'),
                      std::count(titleLine.begin(), titleLine.end(), '\t'));
        }
    }
}

// Each case breaks one thing in an otherwise usable description and expects the message for
// exactly that fault, before any record is counted.
TEST_F(TranslateEdges, FilesThatCannotBeTranslatedEndWithAReasonAndNoDataLines) {
    struct Case {
        const char* what;
        LoggedFileDescription desc;
        // Only the beginning of the message is compared, so its ending may change without touching
        // the table.
        std::string expectedMessageStart;
    };
    std::vector<Case> cases;
    {
        LoggedFileDescription d;
        // Both channels exist, but with the kinds 3 and 0 neither takes up bytes in a record, so
        // there is nothing to step through.
        d.modules = {Module(11, {{"X", "U", 3, ""}, {"Y", "U", 0, ""}})};
        cases.push_back({"no channel has bytes", d, "No channel of FILE0001.bin has any bytes"});
    }
    {
        LoggedFileDescription d = Pressure();
        d.modules[0].gain = {0, 1, 1};
        cases.push_back({"zero gain", d, "Channel 1 has a gain of zero"});
    }
    {
        LoggedFileDescription d = Pressure();
        // The time between records comes from the rate, and a rate of zero yields none.
        d.sampleRate = 0;
        cases.push_back({"zero rate", d, "The sample rate \"0\" gives no time step"});
    }
    {
        LoggedFileDescription d = Pressure();
        // Only the declared count is changed; the description still holds one module. The count
        // must be refused before it is used to read modules that are not there.
        d.declaredModuleCount = 21;
        cases.push_back({"21 modules", d, "The file declares 21 modules"});
    }
    {
        LoggedFileDescription d = Pressure();
        // The largest value of 16 bits, to show that a huge count is refused in the same way as
        // one slightly too large.
        d.declaredModuleCount = 65535;
        cases.push_back({"65535 modules", d, "The file declares 65535 modules"});
    }
    {
        LoggedFileDescription d = Pressure();
        d.modules[0].declaredParameters = 4;
        cases.push_back({"4 parameters", d, "Module 1 declares 4 parameters"});
    }
    {
        LoggedFileDescription d = Pressure();
        // The calibration text has too few fields. It comes from the HDR file, and the message
        // says so.
        d.modules[0].parameters[0].userCalibration = "P;1;2;3";
        cases.push_back({"short calibration", d, "The HDR file's user calibration of channel 1"});
    }
    {
        LoggedFileDescription d = Pressure();
        d.sampleMode = 4;
        d.averageMode = 0;
        // In mode 4 the records are defined by average mode and sample period together. This case
        // spoils the period, the next one the average mode.
        d.samplePeriod = 0;
        cases.push_back({"burst period 0", d, "Average mode NONE with sample period 0 defines no records"});
    }
    {
        LoggedFileDescription d = Pressure();
        d.sampleMode = 4;
        d.averageMode = 5;
        cases.push_back({"average mode 5", d, "Average mode 5 with sample period 1 defines no records"});
    }
    {
        LoggedFileDescription d = Pressure();
        d.sampleMode = 7;
        cases.push_back({"sample mode 7", d, "Sample mode 7 defines no records"});
    }
    {
        LoggedFileDescription d = Pressure();
        d.softwareCode = "3815710";
        d.softwareRevision = "Z";
        // A NaN compares false with everything, so a plain test for a rate of zero or less would
        // let it pass.
        d.sampleRate = std::nan("");
        cases.push_back({"rate not a number", d, "The sample rate \"NAN\" gives no time step"});
    }
    for (Case& c : cases) {
        questions = ScriptedQuestions{};
        // An earlier case may have left FILE0001.000 behind; without a yes the run could end as
        // cancelled instead of failed.
        questions.overwriteAnswers = {true};
        const TranslateResult r = Run(Put(c.desc, kTwoRecords));
        EXPECT_EQ(r.outcome, TranslateOutcome::Failed) << c.what;
        EXPECT_EQ(r.message.rfind(c.expectedMessageStart, 0), 0u) << c.what << ": " << r.message;
        EXPECT_EQ(DataLines(Output()), "") << c.what;
        EXPECT_EQ(r.records, 0) << c.what;
    }
}

TEST_F(TranslateEdges, CalibrationTypeThatIsNoNumberEndsTheTranslation) {
    auto file = GenerateLoggedFile(Pressure(), kTwoRecords);
    // Replaces the last digit 1 that ends a line and leaves its line break alone, so the HDR file
    // keeps its layout and only this value is unreadable.
    file.hdr.replace(file.hdr.rfind("1\r\n"), 1, "one");
    const TranslateResult r = Run(Put(file));
    EXPECT_EQ(r.outcome, TranslateOutcome::Failed);
    EXPECT_EQ(Output(), "");
}

TEST_F(TranslateEdges, MissingHdrFileCreatesNoOutput) {
    const auto bin = dir / "FILE0001.bin";
    // Writes the binary file alone, as Put would also create the HDR file.
    test::WriteFileBytes(bin, GenerateLoggedFile(Pressure(), kTwoRecords).binary);
    const TranslateResult r = Run(bin);
    EXPECT_EQ(r.outcome, TranslateOutcome::Failed);
    EXPECT_NE(r.message.find("FILE0001.HDR"), std::string::npos);
    // Tests for the file itself, since an empty output would also hold no data lines.
    EXPECT_FALSE(std::filesystem::exists(dir / "FILE0001.000"));
}

TEST_F(TranslateEdges, HeaderCutShortLosesItsRemainingLinesQuietly) {
    const std::string header = LoggedHeaderBytes(Pressure());
    // Every length from empty to complete: no crash, no data lines, lines only for the
    // fields that are wholly present.
    for (std::size_t length = 0; length <= header.size(); length += 7) {
        questions = ScriptedQuestions{};
        questions.overwriteAnswers = {true};
        // No records are generated and the HDR file stays complete, so the shortened binary header
        // is the only thing that varies.
        auto file = GenerateLoggedFile(Pressure(), {});
        file.binary.resize(length);
        const TranslateResult r = Run(Put(file));
        // Short lengths may fail and longer ones complete; the loop only rules out an abort and
        // any data line.
        EXPECT_NE(r.outcome, TranslateOutcome::Aborted);
        EXPECT_EQ(DataLines(Output()), "") << length;
    }
    auto file = GenerateLoggedFile(Pressure(), {});
    file.binary.resize(100); // ends inside the site information
    questions.overwriteAnswers = {true};
    ASSERT_EQ(Run(Put(file)).outcome, TranslateOutcome::Failed); // no channels: nothing to read
    questions.overwriteAnswers = {true};
    // One missing byte makes the last field incomplete, so its whole line is dropped. The column
    // titles then follow the time stamp directly, and the translation still completes with no
    // records.
    file.binary = header.substr(0, header.size() - 1); // ends inside the supply voltage
    const TranslateResult r = Run(Put(file));
    EXPECT_EQ(r.outcome, TranslateOutcome::Completed);
    const std::string text = Output();
    EXPECT_NE(text.find("Time Stamp :\t13/12/2026 10:30:05\r\nDate / Time\tPRESSURE;DBAR\t\r\n"),
              std::string::npos);
    EXPECT_EQ(text.find("External PSU Voltage"), std::string::npos);
}

// The translation reads the stop token but must not reset it, or a stop meant for more than one
// file would be lost after the first.
TEST_F(TranslateEdges, AStopEndsTheTranslationAndStaysForItsOwnerToClear) {
    struct AbortingQuestions : ScriptedQuestions {
        explicit AbortingQuestions(StopToken& token) : stop(token) {}
        StopToken& stop;
        void LetMessagesRun() override { stop.Request(); }
    };
    AbortingQuestions aborting(stop);
    std::vector<LoggedRecord> records(600, LoggedRecord{{}, {1}, {}});
    const auto bin = Put(Pressure(), records);
    TranslateEnvironment env{status, aborting, clock, config, dir.Path(), stop};
    const TranslateResult r = TranslateFile(bin, 1, settings, env);
    EXPECT_EQ(r.outcome, TranslateOutcome::Aborted);
    EXPECT_EQ(r.records, 256); // messages run after every 256 records
    EXPECT_TRUE(stop.Requested());
    EXPECT_EQ(test::SplitCrLf(DataLines(Output())).size(), 256u);

    // Cancelled before its first line, a translation leaves the earlier one as it was.
    const std::string earlier = Output();
    // The token is set before the run starts, so the translation ends before writing a line. The
    // 256 lines of the first run must survive even though overwriting was allowed.
    stop.Request();
    questions.overwriteAnswers = {true};
    EXPECT_EQ(Run(bin).outcome, TranslateOutcome::Aborted);
    EXPECT_EQ(Output(), earlier);
}

} // namespace
} // namespace halvane::testing

namespace halvane::testing {
namespace {

// The raw value -32768 stands for no data and prints as 0.000 without dividing by the gain, so
// record one passes. Record two divides 5 by zero; its valid pressure 2 must not appear alone on a
// line. Record three would pass but is never reached.
TEST_F(TranslateEdges, RecordThatFailsHalfwayIsNotWrittenAtAll) {
    LoggedFileDescription d;
    GeneratedModule m = Module(11, {{"PRESSURE", "DBAR", 1, ""}, {"TEMPERATURE", "C", 1, ""}});
    m.gain = {1, 0, 1}; // no data never divides; a measured temperature does
    d.modules = {m};
    const TranslateResult r = Run(Put(d, {{{}, {1, -32768}, {}}, {{}, {2, 5}, {}}, {{}, {3, -32768}, {}}}));
    EXPECT_EQ(r.outcome, TranslateOutcome::Failed);
    EXPECT_EQ(r.records, 1);
    EXPECT_EQ(DataLines(Output()), "13/12/2026 10:30:05.000\t1.000\t0.000\t\r\n");
}

// The ten digits of 2000000000 and the eight of 12345678 are too many for the plain form, and the
// latter is rounded to 1.234568E+007. Small values keep three decimals: 0.0004 becomes 0.000, and
// -0.0005 rounds away from zero to -0.001.
TEST_F(TranslateEdges, ValuesBeyondSevenIntegerDigitsUseTheExponentForm) {
    LoggedFileDescription d;
    d.modules = {Module(11, {{"COUNT", "N", 5, ""}, {"SMALL", "N", 6, ""}})};
    const TranslateResult r = Run(Put(d, {{{}, {2000000000, 0.0004}, {}}, {{}, {12345678, -0.0005}, {}}}));
    ASSERT_EQ(r.outcome, TranslateOutcome::Completed) << r.message;
    EXPECT_EQ(DataLines(Output()), "13/12/2026 10:30:05.000\t2.000000E+009\t0.000\t\r\n"
                                   "13/12/2026 10:30:05.125\t1.234568E+007\t-0.001\t\r\n");
}

} // namespace
} // namespace halvane::testing
