// Whole translated texts of small generated files, and the header field rules.

#include "translate_fixture.h"

namespace halvane::testing {
namespace {

using Translate = TranslateTest;

// One module with three parameters, each given as name, unit, calibration type and user
// calibration. The other header fields keep the defaults of LoggedFileDescription, which is where
// the model, site and time in the golden text come from.
LoggedFileDescription SmallCtd() {
    LoggedFileDescription d;
    LoggedModuleSpec m = Module(
        10, {{"CONDUCTIVITY", "MS/CM", 2, ""}, {"TEMPERATURE", "C", 1, ""}, {"PRESSURE", "DBAR", 1, ""}});
    // A value is (raw - offset) / gain, parameter by parameter: raw pressure 105 gives (105 - 5) /
    // 10 = 10.000.
    m.gain = {1000, 100, 10};
    m.offset = {0, 0, 5};
    d.modules = {m};
    return d;
}

// The lists differ in length: User Calibrations has one line per parameter, while Secondary Cal
// Used, Gain and Offset have three entries per module. The rows are 0.125 s apart, from the sample
// rate of 8. In the second row the pressure is no data and shows 0.000, and the calculated columns
// are still filled.
const char* const kSmallCtdGolden =
    "Previous File Location :\t0\r\n"
    "No of Bytes Stored in Previous File :\t0\r\n"
    "Model Name :\tKORVA CTD\r\n"
    "File Name :\tFILE0001\r\n"
    "Site Information :\tHARBOUR MOUTH\r\n"
    "Serial No. :\t1719\r\n"
    "No. of Modules Connected :\t1\r\n"
    "Fitted Address List :\t10;\r\n"
    "Parameters for each module :\t3;\r\n"
    "User Calibrations :\r\n"
    "\r\n"
    "\r\n"
    "\r\n"
    "Secondary Cal Used :\t0;0;0;\r\n"
    "Gain :\t1000;100;10;\r\n"
    "Offset :\t0;0;5;\r\n"
    "Gain Control Settings :\t\r\n"
    "SD Selected Flag :\t0\r\n"
    "Average Mode :\tNONE\r\n"
    "Moving Average Length :\t1\r\n"
    "Sample Mode :\tCONT\r\n"
    "Sample Interval :\t60\r\n"
    "Sample Rate :\t8\r\n"
    "Sample Period :\t1\r\n"
    "Tare Setting :\t0.000\r\n"
    "Tare Time Stamp :\t01/12/2026 09:00:00\r\n"
    "Density :\t1025.000\r\n"
    "Gravity :\t9.810\r\n"
    "Time Stamp :\t13/12/2026 10:30:05\r\n"
    "External PSU Voltage :\t12\r\n"
    "Date / Time\tCONDUCTIVITY;MS/CM\tTEMPERATURE;C\tPRESSURE;DBAR\tCalc. SALINITY; PSU\t"
    "Calc. DENSITY ANOMALY; KG/M3 [EOS-80]\tCalc. SOS; M/SEC\t\r\n"
    "13/12/2026 10:30:05.000\t42.000\t15.000\t10.000\t34.160\t25.369\t1505.862\t\r\n"
    "13/12/2026 10:30:05.125\t42.100\t14.900\t0.000\t34.343\t25.487\t1505.593\t\r\n"
    "13/12/2026 10:30:05.250\t41.000\t14.000\t20.000\t34.119\t25.595\t1502.771\t\r\n";

TEST_F(Translate, ContinuousCtdFileGivesHeaderColumnsAndDerivedChannels) {
    const auto bin =
        Put(SmallCtd(),
            {{{}, {42000, 1500, 105}, {}}, {{}, {42100, 1490, -32766}, {}}, {{}, {41000, 1400, 205}, {}}});
    const TranslateResult r = Run(bin);
    EXPECT_EQ(r.outcome, TranslateOutcome::Completed) << r.message;
    EXPECT_EQ(r.records, 3);
    EXPECT_EQ(Output(), kSmallCtdGolden);
    EXPECT_EQ(r.parts, std::vector<std::filesystem::path>{dir / "FILE0001.000"});
    // The module at address 10 measures conductivity, which sets the first flag; the second one
    // depends on address 49 itself.
    EXPECT_TRUE(r.conductivityModuleFitted);
    EXPECT_FALSE(r.address49Fitted);
    // Panel 1 names the output, panel 0 the binary file's size.
    ASSERT_FALSE(status.panel1.empty());
    EXPECT_EQ(status.panel1.front(), (dir / "FILE0001.000").string());
    EXPECT_TRUE(status.Panel0Has(std::to_string(std::filesystem::file_size(bin))));
}

TEST_F(Translate, ExtendedLayoutBurstFixedWithStandardDeviations) {
    LoggedFileDescription d;
    // Code and revision together select the header layout. Here the sample rate is written with a
    // decimal, 2.0, where the plain layout shows 8.
    d.softwareCode = "3815710";
    d.softwareRevision = "V"; // gain-control block and a single sample rate
    LoggedModuleSpec m = Module(20, {{"TEMPERATURE", "C", 1, ""}, {"PRESSURE", "DBAR", 2, ""}});
    m.gain = {100, 1000, 1};
    m.gainControl = 7;
    d.modules = {m};
    d.sdSelected = 1;
    // FIXED averaging stores one record per burst, so the rows follow the sample interval of 10 s
    // and not the rate.
    d.averageMode = 1;
    d.sampleMode = 4;
    d.sampleInterval = 10;
    d.sampleRate = 2.0;
    d.samplePeriod = 4; // 4 / 2 s differs from the 10 s interval: bursts are separated by gaps
    // The tare comes off the pressure only: 20500 / 1000 - 1.5 = 19.000, while the temperature
    // stays 1234 / 100 = 12.340.
    d.tare = 1.5f;
    // The last temperature is no data and shows 0.000, but its standard deviation of 0.5 is still
    // written.
    const auto bin = Put(d, {{{}, {1234, 20500}, {0.01f, 0.02f}},
                             {{}, {1240, 20600}, {0.011f, 0.0f}},
                             {{}, {-32768, 20700}, {0.5f, 0.25f}}});
    const TranslateResult r = Run(bin);
    EXPECT_EQ(r.outcome, TranslateOutcome::Completed) << r.message;
    EXPECT_EQ(Output(), "Previous File Location :\t0\r\n"
                        "No of Bytes Stored in Previous File :\t0\r\n"
                        "Model Name :\tKORVA CTD\r\n"
                        "File Name :\tFILE0001\r\n"
                        "Site Information :\tHARBOUR MOUTH\r\n"
                        "Serial No. :\t1719\r\n"
                        "No. of Modules Connected :\t1\r\n"
                        "Fitted Address List :\t20;\r\n"
                        "Parameters for each module :\t2;\r\n"
                        "User Calibrations :\r\n"
                        "\r\n"
                        "\r\n"
                        "Secondary Cal Used :\t0;0;0;\r\n"
                        "Gain :\t100;1000;1;\r\n"
                        "Offset :\t0;0;0;\r\n"
                        "Gain Control Settings :\t7;\r\n"
                        "SD Selected Flag :\t1\r\n"
                        "Average Mode :\tFIXED\r\n"
                        "Moving Average Length :\t1\r\n"
                        "Sample Mode :\tBURST\r\n"
                        "Sample Interval :\t10\r\n"
                        "Sample Rate :\t2.0\r\n"
                        "Sample Period :\t4\r\n"
                        "Tare Setting :\t1.500\r\n"
                        "Tare Time Stamp :\t01/12/2026 09:00:00\r\n"
                        "Density :\t1025.000\r\n"
                        "Gravity :\t9.810\r\n"
                        "Time Stamp :\t13/12/2026 10:30:05\r\n"
                        "External PSU Voltage :\t12\r\n"
                        "Date / Time\tTEMPERATURE;C\tSD\tPRESSURE;DBAR\tSD\t\r\n"
                        "13/12/2026 10:30:05.000\t12.340\t0.010\t19.000\t0.020\t\r\n"
                        "13/12/2026 10:30:15.000\t12.400\t0.011\t19.100\t0.000\t\r\n"
                        "13/12/2026 10:30:25.000\t0.000\t0.500\t19.200\t0.250\t\r\n");
    EXPECT_FALSE(r.conductivityModuleFitted);
}

TEST_F(Translate, BurstWithoutGapsWhenPeriodOverRateEqualsInterval) {
    LoggedFileDescription d;
    d.modules = {Module(12, {{"SOUND VELOCITY", "M/SEC", 1, ""}})};
    d.sampleMode = 4;
    d.averageMode = 2; // MOVING: period records per burst
    // 3 records at 1 per second last 3 s, exactly the interval, so each burst starts when the one
    // before it ends and the times run on evenly.
    d.samplePeriod = 3;
    d.sampleRate = 1;
    d.sampleInterval = 3;
    d.sdSelected = 1;
    ASSERT_FALSE(d.BurstGapsPresent());
    std::vector<LoggedRecord> records;
    // Seven records make two full bursts and the start of a third, so two burst boundaries are
    // crossed.
    for (int i = 0; i < 7; ++i) {
        records.push_back({{}, {1500.0 + i}, {0.5f}});
    }
    const TranslateResult r = Run(Put(d, records));
    EXPECT_EQ(r.outcome, TranslateOutcome::Completed) << r.message;
    EXPECT_EQ(DataLines(Output()), "13/12/2026 10:30:05.000\t1500.000\t0.500\t\r\n"
                                   "13/12/2026 10:30:06.000\t1501.000\t0.500\t\r\n"
                                   "13/12/2026 10:30:07.000\t1502.000\t0.500\t\r\n"
                                   "13/12/2026 10:30:08.000\t1503.000\t0.500\t\r\n"
                                   "13/12/2026 10:30:09.000\t1504.000\t0.500\t\r\n"
                                   "13/12/2026 10:30:10.000\t1505.000\t0.500\t\r\n"
                                   "13/12/2026 10:30:11.000\t1506.000\t0.500\t\r\n");
}

TEST_F(Translate, BurstWithNoAveragingSkipsGapsAndRestartsAtEachBurst) {
    LoggedFileDescription d;
    d.modules = {Module(12, {{"SOUND VELOCITY", "M/SEC", 1, ""}})};
    d.sampleMode = 4;
    d.averageMode = 0; // NONE: period records per burst, no standard deviations
    d.sdSelected = 1;
    // 2 records at 4 per second take 0.5 s of a 60 s interval. The second burst starts 60 s after
    // the start of the first, at 10:31:05.000, and not 60 s after its last record at 10:30:05.250.
    d.samplePeriod = 2;
    d.sampleRate = 4;
    d.sampleInterval = 60;
    ASSERT_TRUE(d.BurstGapsPresent());
    std::vector<LoggedRecord> records;
    for (int i = 0; i < 5; ++i) {
        // No deviations are stored although sdSelected is set. A reader that looked only at that
        // flag would take bytes of the next value for a deviation.
        records.push_back({{}, {1500.0 + i}, {}});
    }
    const TranslateResult r = Run(Put(d, records));
    EXPECT_EQ(r.outcome, TranslateOutcome::Completed) << r.message;
    const std::string text = Output();
    EXPECT_NE(text.find("Date / Time\tSOUND VELOCITY;M/SEC\t\r\n"), std::string::npos);
    EXPECT_EQ(DataLines(text), "13/12/2026 10:30:05.000\t1500.000\t\r\n"
                               "13/12/2026 10:30:05.250\t1501.000\t\r\n"
                               "13/12/2026 10:31:05.000\t1502.000\t\r\n"
                               "13/12/2026 10:31:05.250\t1503.000\t\r\n"
                               "13/12/2026 10:32:05.000\t1504.000\t\r\n");
}

TEST_F(Translate, TripRecordsCarryTheirOwnTimeStampsAsText) {
    LoggedFileDescription d;
    d.modules = {Module(11, {{"PRESSURE", "DBAR", 1, ""}})};
    d.sampleMode = 3;
    d.sampleRate = 0; // no time step is needed in this mode
    // Stamps are written as they were stored, without a check and without milliseconds: day 99 and
    // 25:61 pass through, and year byte 0 becomes 2000.
    const auto bin = Put(d, {{TimeStampBytes{13, 12, 26, 11, 0, 0}, {5}, {}},
                             {TimeStampBytes{99, 12, 0, 11, 0, 1}, {6}, {}},
                             {TimeStampBytes{13, 12, 26, 25, 61, 0}, {7}, {}}});
    const TranslateResult r = Run(bin);
    EXPECT_EQ(r.outcome, TranslateOutcome::Completed) << r.message;
    EXPECT_EQ(DataLines(Output()), "13/12/2026 11:00:00\t5.000\t\r\n"
                                   "99/12/2000 11:00:01\t6.000\t\r\n"
                                   "13/12/2026 25:61:00\t7.000\t\r\n");
}

TEST_F(Translate, CalibrationTypesDecideWidthAndTypesWithoutBytesShowNoData) {
    LoggedFileDescription d;
    // The third field is the calibration type, which decides how a raw value is stored: type 5
    // holds 1234567, more than 16 bits can, and type 6 holds fractions.
    LoggedModuleSpec a = Module(30, {{"A", "U1", 4, ""}, {"B", "U2", 5, ""}, {"C", "U3", 6, ""}});
    a.gain = {10, 100, 2};
    a.offset = {-10, 0, 1};
    // D has a type without bytes in the middle of the record. Its 999 must not take up space when
    // the record is read, or E behind it would get the wrong bytes; E showing -8 / 4 = -2.000
    // proves that the reader stays in step.
    LoggedModuleSpec b = Module(31, {{"D", "U4", 3, ""}, {"E", "U5", 1, ""}});
    b.gain = {1, 4, 1};
    d.modules = {a, b};
    const auto bin = Put(d, {{{}, {90, 1234567, 2.5, 999, -8}, {}},
                             {{}, {-32767, -20000, -40000.5, 0, 3}, {}},
                             {{}, {-30000, -2000000, 1e6, 0, 0}, {}}});
    const TranslateResult r = Run(bin);
    EXPECT_EQ(r.outcome, TranslateOutcome::Completed) << r.message;
    // (90 + 10) / 10; 1234567 / 100; (2.5 - 1) / 2; type 3 has no bytes; -8 / 4. Any
    // raw value at or below -32766 is no data, whatever its width.
    EXPECT_EQ(DataLines(Output()),
              "13/12/2026 10:30:05.000\t10.000\t12345.670\t0.750\t0.000\t-2.000\t\r\n"
              "13/12/2026 10:30:05.125\t0.000\t-200.000\t0.000\t0.000\t0.750\t\r\n"
              "13/12/2026 10:30:05.250\t-2999.000\t0.000\t499999.500\t0.000\t0.000\t\r\n");
}

TEST_F(Translate, TareAndCalibrationWorkOnTheTextOfThePreviousStep) {
    LoggedFileDescription d;
    LoggedModuleSpec m =
        Module(11, {{"PRESSURE", "DBAR", 1, "P;0;0;0;0;3;0"}, {"DEPTH", "M", 1, "D;0;0;0;0;3;0"}});
    // Dividing by 3 leaves a value that three decimals cannot hold, so rounding between the steps
    // shows in the result.
    m.gain = {3, 3, 1};
    // One bit per parameter, lowest first: 3 turns on the first two and appears as 1;1;0.
    m.secondaryCal = 3;
    d.modules = {m};
    d.tare = 0.1f;
    const auto bin = Put(d, {{{}, {1, 1}, {}}, {{}, {-32766, 0}, {}}});
    const TranslateResult r = Run(bin);
    EXPECT_EQ(r.outcome, TranslateOutcome::Completed) << r.message;
    const std::string text = Output();
    EXPECT_NE(
        text.find(
            "User Calibrations :\r\nP;0;0;0;0;3;0\r\nD;0;0;0;0;3;0\r\nSecondary Cal Used :\t1;1;0;\r\n"),
        std::string::npos);
    // Pressure: 1/3 -> "0.333", minus the tare 0.1 -> "0.233", times 3 -> "0.699" (not 0.700).
    // The other channel has no tare: "0.333" times 3 -> "0.999". No data stays "0.000".
    EXPECT_EQ(DataLines(text), "13/12/2026 10:30:05.000\t0.699\t0.999\t\r\n"
                               "13/12/2026 10:30:05.125\t0.000\t0.000\t\r\n");
}

TEST_F(Translate, NoDataValuesIgnoreOffsetGainTareAndCalibration) {
    LoggedFileDescription d;
    LoggedModuleSpec m =
        Module(11, {{"PRESSURE", "DBAR", 1, "P;0;0;0;0;2;5"}, {"X", "U", 2, ""}, {"Y", "U", 6, ""}});
    // Each setting would change a no data value if it were applied: from zero, the tare of 2 would
    // give -2.000 and the calibration, 2x + 5, would give 5.000. The expected 0.000 shows that the
    // check ends the work on that value.
    m.gain = {7, 9, 3};
    m.offset = {100, -3, 4};
    m.secondaryCal = 1;
    d.modules = {m};
    d.tare = 2.0f;
    // -32766 itself is already no data, while -32765 and -32765.5 lie just above it, so the rows
    // cover both sides of the limit for three calibration types.
    const auto bin = Put(d, {{{}, {-32766, -32767, -32768}, {}},
                             {{}, {-32768, -40000, -32766.0}, {}},
                             {{}, {-32765, -32765, -32765.5}, {}}});
    ASSERT_EQ(Run(bin).outcome, TranslateOutcome::Completed);
    // The last record is just above the limit: (-32765 - 100) / 7 - 2, then 2x + 5;
    // (-32765 + 3) / 9; (-32765.5 - 4) / 3.
    EXPECT_EQ(DataLines(Output()), "13/12/2026 10:30:05.000\t0.000\t0.000\t0.000\t\r\n"
                                   "13/12/2026 10:30:05.125\t0.000\t0.000\t0.000\t\r\n"
                                   "13/12/2026 10:30:05.250\t-9389.000\t-3640.222\t-10923.170\t\r\n");
}

TEST_F(Translate, RecordTimesAdvanceByTheRoundedStepOfTheRate) {
    LoggedFileDescription d;
    d.softwareCode = "3815720";
    d.softwareRevision = "W";
    d.modules = {Module(11, {{"PRESSURE", "DBAR", 1, ""}})};
    d.sampleRate = 3.0; // shown as "3.0"; each step adds round(333.33) ms
    std::vector<LoggedRecord> records(5, LoggedRecord{{}, {1}, {}});
    ASSERT_EQ(Run(Put(d, records)).outcome, TranslateOutcome::Completed);
    // The rounded step is added each time, so the difference grows: four steps make 1332 ms and
    // the last row ends in 06.332, not 06.333.
    EXPECT_EQ(DataLines(Output()), "13/12/2026 10:30:05.000\t1.000\t\r\n"
                                   "13/12/2026 10:30:05.333\t1.000\t\r\n"
                                   "13/12/2026 10:30:05.666\t1.000\t\r\n"
                                   "13/12/2026 10:30:05.999\t1.000\t\r\n"
                                   "13/12/2026 10:30:06.332\t1.000\t\r\n");
}

TEST_F(Translate, RecordsAtMidnightStillShowTheirTime) {
    LoggedFileDescription d;
    d.modules = {Module(11, {{"PRESSURE", "DBAR", 1, ""}})};
    // One second before the end of the year, so a single step changes day, month and year at once.
    d.timeStamp = {31, 12, 26, 23, 59, 59};
    d.sampleRate = 1;
    ASSERT_EQ(Run(Put(d, {{{}, {1}, {}}, {{}, {2}, {}}})).outcome, TranslateOutcome::Completed);
    // The second row is midnight exactly; its time is written in full although all its parts are
    // zero.
    EXPECT_EQ(DataLines(Output()), "31/12/2026 23:59:59.000\t1.000\t\r\n"
                                   "01/01/2027 00:00:00.000\t2.000\t\r\n");
}

TEST_F(Translate, MissingOrInvalidStartTimeAsksForTheDateAndTime) {
    // Each stamp breaks a single field: day 99, year 0, day 0, month 13, minute 130. Year 0 counts
    // as missing here, although the stamp of a trip record prints it as 2000.
    const TimeStampBytes stamps[] = {{99, 12, 26, 10, 30, 5},
                                     {13, 12, 0, 10, 30, 5},
                                     {0, 12, 26, 10, 30, 5},
                                     {13, 13, 26, 10, 30, 5},
                                     {13, 12, 26, 10, 130, 5}};
    for (const TimeStampBytes& stamp : stamps) {
        LoggedFileDescription d;
        d.modules = {Module(11, {{"PRESSURE", "DBAR", 1, ""}})};
        d.timeStamp = stamp;
        // Starts afresh on each pass, so the count of prefills below belongs to one run only.
        questions = ScriptedQuestions{};
        // From the second pass on, the output of the pass before is still there and has to be
        // replaced.
        questions.overwriteAnswers = {true};
        questions.startTimeAnswer = "05/06/2026 07:08:09";
        const TranslateResult r = Run(Put(d, {{{}, {1}, {}}, {{}, {2}, {}}}));
        EXPECT_EQ(r.outcome, TranslateOutcome::Completed) << r.message;
        ASSERT_EQ(questions.startTimePrefills.size(), 1u) << TimeStampText(stamp);
        EXPECT_EQ(questions.startTimePrefills[0], "02/01/2027 08:00:00");
        const std::string text = Output();
        // The header keeps the stored stamp as it is; the answer only sets the times of the rows.
        EXPECT_NE(text.find("Time Stamp :\t" + TimeStampText(stamp) + "\r\n"), std::string::npos);
        EXPECT_EQ(DataLines(text), "05/06/2026 07:08:09.000\t1.000\t\r\n"
                                   "05/06/2026 07:08:09.125\t2.000\t\r\n");
    }
}

TEST_F(Translate, StartTimeThatIsNoDateEndsTheTranslationWithoutData) {
    LoggedFileDescription d;
    d.modules = {Module(11, {{"PRESSURE", "DBAR", 1, ""}})};
    d.timeStamp = {99, 1, 1, 0, 0, 0};
    // An answer that cannot be read as a date ends the run as Failed, and not even the header text
    // is left as output.
    questions.startTimeAnswer = "tomorrow";
    const TranslateResult r = Run(Put(d, {{{}, {1}, {}}}));
    EXPECT_EQ(r.outcome, TranslateOutcome::Failed);
    EXPECT_EQ(Output(), "");
}

TEST_F(Translate, NameAndSiteFieldsTakePrintableBytesOrTheirPlaceholders) {
    struct Case {
        std::array<std::uint8_t, 12> name;
        std::string site;
        std::string nameText;
        std::string siteText;
    };
    // Zero bytes before and after the letters are skipped, so the name is AB and does not end at
    // the leading zero.
    std::array<std::uint8_t, 12> ab{};
    ab[1] = 'A';
    ab[2] = 'B';
    std::array<std::uint8_t, 12> ones;
    ones.fill(255);
    // Bytes of 0 and of 255 both count as unprintable; with nothing else left, each field gets its
    // own placeholder.
    const Case cases[] = {{ab, "PIER 4", "AB", "PIER 4"},
                          {{}, "", "UNKNOWN", "No Site Information"},
                          {ones, std::string("\xff\xff", 2), "UNKNOWN", "No Site Information"}};
    for (const Case& c : cases) {
        LoggedFileDescription d;
        d.modules = {Module(11, {{"PRESSURE", "DBAR", 1, ""}})};
        d.fileNameBytes = c.name;
        d.siteInfo = c.site;
        questions.overwriteAnswers = {true};
        ASSERT_EQ(Run(Put(d, {})).outcome, TranslateOutcome::Completed);
        const std::string text = Output();
        EXPECT_NE(text.find("File Name :\t" + c.nameText + "\r\n"), std::string::npos) << c.nameText;
        EXPECT_NE(text.find("Site Information :\t" + c.siteText + "\r\n"), std::string::npos) << c.siteText;
    }
}

TEST_F(Translate, ModuleListsCoverConnectedSlotsOnlyAndSetTheModuleFlags) {
    LoggedFileDescription d;
    LoggedModuleSpec a = Module(49, {{"CONDUCTIVITY", "MS/CM", 1, ""}});
    a.gain = {1, 2, 3};
    a.offset = {-1, -2, -3};
    // 6 is binary 110, so the flags are 0;1;1 with the lowest bit first.
    a.secondaryCal = 6;
    // A module without parameters still counts as connected, is listed with its address and takes
    // three places in the gain and offset lists.
    LoggedModuleSpec empty = Module(7, {});
    LoggedModuleSpec b = Module(11, {{"PRESSURE", "DBAR", 1, ""}, {"TEMPERATURE", "C", 1, ""}});
    // 9 is more than three bits can hold and gives 0;0;0; taking only its low bits would give
    // 1;0;0.
    b.secondaryCal = 9;
    d.modules = {a, empty, b};
    // This number and the supply voltage are cut and not rounded: 123456.75 becomes 123456, and
    // 11999 mV becomes 11 V.
    d.serialNo = 123456.75f;
    d.psuMillivolts = 11999;
    const TranslateResult r = Run(Put(d, {}));
    ASSERT_EQ(r.outcome, TranslateOutcome::Completed) << r.message;
    EXPECT_TRUE(r.conductivityModuleFitted);
    EXPECT_TRUE(r.address49Fitted);
    const std::string text = Output();
    EXPECT_NE(text.find("No. of Modules Connected :\t3\r\nFitted Address List :\t49;7;11;\r\n"
                        "Parameters for each module :\t1;0;2;\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("Serial No. :\t123456\r\n"), std::string::npos);
    EXPECT_NE(text.find("Secondary Cal Used :\t0;1;1;0;0;0;0;0;0;\r\n"), std::string::npos);
    EXPECT_NE(text.find("Gain :\t1;2;3;1;1;1;1;1;1;\r\n"), std::string::npos);
    EXPECT_NE(text.find("Offset :\t-1;-2;-3;0;0;0;0;0;0;\r\n"), std::string::npos);
    EXPECT_NE(text.find("External PSU Voltage :\t11\r\n"), std::string::npos);
    // A module with no parameters adds no column.
    EXPECT_NE(
        text.find("Date / Time\tCONDUCTIVITY;MS/CM\tPRESSURE;DBAR\tTEMPERATURE;C\tCalc. SALINITY; PSU\t"),
        std::string::npos);
}

} // namespace
} // namespace halvane::testing
