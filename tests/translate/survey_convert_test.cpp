// Survey-format conversion of translated, recorded family-A and compact-series files.

#include "translate/survey_convert.h"

#include "core/open_file.h"

#include "support/special_files.h"
#include "translate_fixture.h"

namespace halvane::testing {
namespace {

// Builds a translated file as the conversion reads it. The data lines must follow the title line:
// time, sound velocity, pressure, temperature, with a tab after each. The time stamp can be
// replaced to make a header that does not parse.
std::string FamilyAText(const std::string& model, const std::vector<std::string>& dataLines,
                        const std::string& timeStamp = "13/12/2026 10:30:05") {
    std::string text = "Previous File Location :\t0\r\n"
                       "No of Bytes Stored in Previous File :\t0\r\n"
                       "Model Name :\t" +
                       model +
                       "\r\n"
                       "File Name :\tFILE0001\r\n"
                       "Site Information :\tHARBOUR MOUTH\r\n"
                       "Serial No. :\t1719\r\n"
                       "No. of Modules Connected :\t1\r\n"
                       "Sample Rate :\t8\r\n"
                       "Tare Setting :\t0.000\r\n"
                       "Tare Time Stamp :\t01/12/2026 09:00:00\r\n"
                       "Density :\t1025.000\r\n"
                       "Gravity :\t9.810\r\n"
                       "Time Stamp :\t" +
                       timeStamp +
                       "\r\n"
                       "External PSU Voltage :\t12\r\n"
                       "Date / Time\tSOUND VELOCITY;M/SEC\tPRESSURE;DBAR\tTEMPERATURE;C\t\r\n";
    for (const std::string& line : dataLines) {
        text += line + "\r\n";
    }
    return text;
}

// Builds a compact-series file. It has no title line, and its data lines run in another order than
// FamilyAText: an optional time, then pressure, temperature and sound velocity. Unlike the other
// header it carries a latitude.
std::string CompactText(const std::string& instrument, const std::vector<std::string>& dataLines) {
    std::string text = "Now: 13/12/2026 10:30:05\r\n"
                       "Battery Level: 11.87V\r\n" +
                       instrument +
                       ": S/N 5678\r\n"
                       "Site info: PIER 4\r\n"
                       "Calibrated: 01/02/2026\r\n"
                       "Latitude: 12.5\r\n"
                       "Mode: M8\r\n"
                       "Tare: 0\r\n"
                       "Pressure units: dBar\r\n";
    for (const std::string& line : dataLines) {
        text += line + "\r\n";
    }
    return text;
}

// Both pressures are deep enough for the default cast. The milliseconds 005 and 250 give fractions
// of different length, and 1.250 and 1499.950 sit on rounding ties of one decimal.
const std::vector<std::string> kTwoFamilyALines = {"13/12/2026 10:30:05.005\t1500.120\t0.600\t12.340\t",
                                                   "13/12/2026 10:30:06.250\t1499.950\t1.250\t12.300\t"};

class SurveyConvert : public ::testing::Test {
protected:
    // The environment is rebuilt for each call, but config, questions, status and options belong
    // to the fixture, so what one conversion changes is still there for the next.
    ConversionResult Convert(SurveyFormat format, const std::filesystem::path& input) {
        ConvertEnvironment env{status, questions, clock, config, dir.Path()};
        return ConvertSurveyFile(format, input, options, env);
    }
    std::filesystem::path Put(const std::string& text, const std::string& name = "CAST.000") {
        test::WriteFileBytes(dir / name, text);
        return dir / name;
    }

    test::TempFolder dir;
    test::RecordingStatus status;
    ScriptedQuestions questions;
    // The Neptune header shows this as 202701020800; a running clock would make that output
    // impossible to compare.
    FixedClock clock{EncodeDate(2027, 1, 2) + EncodeTime(8, 0, 0)};
    TInstrumentConfig config;
    ConversionOptions options;
};

TEST_F(SurveyConvert, ResonSvpOfATranslatedFile) {
    const ConversionResult r =
        Convert(SurveyFormat::ResonSvp, Put(FamilyAText("KORVA SVP", kTwoFamilyALines)));
    ASSERT_EQ(r.outcome, ConversionOutcome::Completed) << r.message;
    EXPECT_EQ(r.output, dir / "CAST.log");
    EXPECT_EQ(r.records, 2);
    // The long number joins values in tenths: 1500.12 gives 15001, 0.600 gives 00006 and 12.34
    // gives 123. The 120 after them matches the 12 volts of the header. In the second record
    // 1499.95 becomes 15000 and 1.25 becomes 00013.
    EXPECT_EQ(test::ReadFileBytes(r.output), "Date . . . . . : 13 Dec 26\r\n"
                                             "Vessel . . . . : LOMMEN P559\r\n"
                                             "Location . . . : 5504N 1522.7E\r\n"
                                             "Message. . . . : DANEX 99 SERIAL 1719 TIME 1230B\r\n"
                                             "10:30:05:05\r\n"
                                             "000.60 1500.12 12.34 15001000061231200000\r\n"
                                             "10:30:06:250\r\n"
                                             "001.25 1499.95 12.30 15000000131231200000\r\n");
    // The conversion also records the instrument family it found in config.
    EXPECT_EQ(config.CompactFamily, InstrumentFamily::KorvaRunda);
}

TEST_F(SurveyConvert, SimplifiedNeptuneAndHypackOfATranslatedFile) {
    const auto input = Put(FamilyAText("KORVA QRV", kTwoFamilyALines));
    ASSERT_EQ(Convert(SurveyFormat::SimplifiedReson, input).outcome, ConversionOutcome::Completed);
    // Whole numbers only: 0.600 and 1.250 both round to 1, and both velocities to 1500, so the two
    // lines are alike.
    EXPECT_EQ(test::ReadFileBytes(dir / "CAST.svp"), "0001 1500\r\n0001 1500\r\n");

    // The header of this file has no latitude, so the configured one must appear in the Neptune
    // header.
    config.LocalLatitude = 50.432;
    ASSERT_EQ(Convert(SurveyFormat::Neptune, input).outcome, ConversionOutcome::Completed);
    // The first time is the clock's, the next two are the time stamp of the header, and the
    // closing 2 is the number of records written.
    EXPECT_EQ(test::ReadFileBytes(dir / "CAST.asvp"),
              "( SoundVelocity 1.00 1719 202701020800 50.432 3.684 1000 "
              "202612131030 202612131030 HARBOUR MOUTH P 2 )\r\n"
              "0.600 1500.120\r\n"
              "1.250 1499.950\r\n");

    // Without this the Hypack output starts with the general default message, as in
    // CastSelectionAppliesToTheConvertedRecords.
    options.message = *SurveyFormatMessage(SurveyFormat::Hypack);
    ASSERT_EQ(Convert(SurveyFormat::Hypack, input).outcome, ConversionOutcome::Completed);
    EXPECT_EQ(test::ReadFileBytes(dir / "CAST.vel"), "FTP NEW 2\r\n0.6 1500.1\r\n1.3 1500.0\r\n");
}

TEST_F(SurveyConvert, CompactFileGivesItsLatitudeAndStartTimeToNeptune) {
    config.LocalLatitude = 50.432;
    // The data lines come in three shapes: with a time, with an empty time field, and without the
    // field. The ">" ends the data, so the 3.000 line after it must not be written.
    const auto input = Put(
        CompactText("VeskSVP", {"13/12/2026 10:30:05\t0.600\t12.340\t1500.120\t", "\t1.000\t12.300\t1500.000",
                                "2.000\t12.200\t1499.500\t", ">", "3.000\t12.100\t1499.000\t"}),
        "CAST.txt");
    const ConversionResult r = Convert(SurveyFormat::Neptune, input);
    ASSERT_EQ(r.outcome, ConversionOutcome::Completed) << r.message;
    EXPECT_EQ(
        test::ReadFileBytes(dir / "CAST.asvp"),
        "( SoundVelocity 1.00 5678 202701020800 12.5 3.684 1000 202612131030 202612131030 PIER 4 P 3 )\r\n"
        "0.600 1500.120\r\n"
        "1.000 1500.000\r\n"
        "2.000 1499.500\r\n");
    // The latitude of the file replaces the configured 50.432, both in the output and in config.
    EXPECT_EQ(config.LocalLatitude, 12.5);
    EXPECT_EQ(config.CompactFamily, InstrumentFamily::Vesk);
}

TEST_F(SurveyConvert, ResonSvpOfACompactFileUsesTheStartTimeForEveryRecord) {
    const auto input =
        Put(CompactText("VeskSVP", {"0.600\t12.340\t1500.120\t", "1.000\t12.300\t1500.000\t"}), "CAST.txt");
    ASSERT_EQ(Convert(SurveyFormat::ResonSvp, input).outcome, ConversionOutcome::Completed);
    const auto lines = test::SplitCrLf(test::ReadFileBytes(dir / "CAST.log"));
    // Four header lines and two lines for each of the two records.
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[4], "10:30:05:00");
    // The digits 119 are the battery level of 11.87 V in tenths, rounded, where the translated
    // file has 120.
    EXPECT_EQ(lines[5], "000.60 1500.12 12.34 15001000061231190000");
    EXPECT_EQ(lines[6], "10:30:05:00");
}

TEST_F(SurveyConvert, UnreadableLinesAreSkippedWithInvalidDataFormat) {
    // One line has no fields at all, the other has a good time but a letter for the velocity. Both
    // are counted and skipped, and the good line after them is still converted.
    const auto input =
        Put(FamilyAText("KORVA SVP", {kTwoFamilyALines[0], "garbage", "13/12/2026 10:30:05.500\tx\t0.9\t1",
                                      kTwoFamilyALines[1]}));
    const ConversionResult r = Convert(SurveyFormat::SimplifiedReson, input);
    ASSERT_EQ(r.outcome, ConversionOutcome::Completed);
    EXPECT_EQ(r.records, 2);
    EXPECT_EQ(r.invalidLines, 2);
    EXPECT_TRUE(status.Panel0Has("Invalid Data Format"));
}

TEST_F(SurveyConvert, HeaderThatDoesNotParseStillConvertsTheData) {
    // Day 99 makes the start time unreadable. The data lines carry their own times, so both
    // records can still be written.
    const auto input = Put(FamilyAText("KORVA SVP", kTwoFamilyALines, "99/12/2000 10:30:05"));
    const ConversionResult r = Convert(SurveyFormat::ResonSvp, input);
    ASSERT_EQ(r.outcome, ConversionOutcome::Completed);
    EXPECT_FALSE(r.headerValid);
    EXPECT_TRUE(status.Panel0Has("Invalid Data Format"));
    EXPECT_EQ(r.records, 2);
    // Simplified Reson does not use the start time.
    status.panel0.clear();
    EXPECT_TRUE(Convert(SurveyFormat::SimplifiedReson, input).headerValid);
    EXPECT_FALSE(status.Panel0Has("Invalid Data Format"));
}

// Nothing to write is a failure that creates nothing and leaves an existing output as
// it was: no header-only or empty output is ever reported as a conversion.
TEST_F(SurveyConvert, FileWithNothingToConvertFailsAndWritesNothing) {
    std::string random(3000, '\0');
    // A fixed formula gives the same bytes on each run. Line breaks are replaced, so the content
    // is one long line without an end.
    for (std::size_t i = 0; i < random.size(); ++i) {
        random[i] = static_cast<char>((i * 7919 + 13) % 251);
        if (random[i] == '\n' || random[i] == '\r') {
            random[i] = 'x';
        }
    }
    // The cases go from failing early to failing late: no header end, the wrong instrument, no
    // data lines, none readable, and at last a readable record that is not in the cast, since
    // 0.100 is too shallow to start one.
    const struct {
        std::string name;
        std::string content;
        std::string reason;
    } cases[] = {
        {"empty.000", "", "the file is empty"},
        {"random.000", random, "not a data file: it ends before its first data line"},
        {"short.000", "Previous File Location :\t0\r\nNo of Bytes\r\nModel Name :\tSVP\r\n",
         "not a data file: it ends before its first data line"},
        {"ctd.000", FamilyAText("KORVA CTD", kTwoFamilyALines),
         "not from a sound-velocity instrument; there is nothing to convert"},
        {"ctd.txt", CompactText("VeskCTD", {"0.600\t12.340\t1500.120\t"}),
         "not from a sound-velocity instrument; there is nothing to convert"},
        {"headeronly.000", FamilyAText("KORVA SVP", {}), "no data lines after the header"},
        {"garbled.000", FamilyAText("KORVA SVP", {"garbage", "13/12/2026 10:30:05.500\tx\t0.9\t1"}),
         "none of its 2 data lines can be read"},
        {"shallow.000", FamilyAText("KORVA SVP", {"13/12/2026 10:30:05.005\t1500.120\t0.100\t12.340\t"}),
         "none of its 1 records lies in the chosen cast"},
        // One line beyond the length limit: cut there and its rest skipped unread.
        {"oneline.000", std::string((16u << 20) + 100, 'x'),
         "not a data file: it ends before its first data line"},
    };
    for (const auto& c : cases) {
        const auto input = Put(c.content, c.name);
        // Not const, because concat() below changes the path in place; the check of the plain name
        // has to come before it.
        auto output = ReplaceExtensionAfterFirstDot(input, "vel");
        const ConversionResult r = Convert(SurveyFormat::Hypack, input);
        EXPECT_EQ(r.outcome, ConversionOutcome::Failed) << c.name;
        EXPECT_EQ(r.message, "\"" + PathText(input) + "\": " + c.reason) << c.name;
        EXPECT_FALSE(std::filesystem::exists(output)) << c.name;
        // The temporary file beside the output must not stay behind either.
        EXPECT_FALSE(std::filesystem::exists(output.concat(".part"))) << c.name;
        EXPECT_EQ(r.records, 0);
    }
    // An existing output is neither asked about nor touched.
    test::WriteFileBytes(dir / "ctd.vel", "old");
    // A "yes" is ready on purpose: if the question were asked, the old file could be replaced and
    // both checks below would notice.
    questions.overwriteAnswers = {true};
    EXPECT_EQ(Convert(SurveyFormat::Hypack, dir / "ctd.000").outcome, ConversionOutcome::Failed);
    EXPECT_TRUE(questions.overwriteQuestions.empty());
    EXPECT_EQ(test::ReadFileBytes(dir / "ctd.vel"), "old");
}

#ifndef _WIN32
TEST_F(SurveyConvert, FifosDevicesAndDirectoriesAreRefusedAtOnce) {
    test::MakeFifo(dir / "f.000");
    std::filesystem::create_directory(dir / "d.000");
    const struct {
        std::filesystem::path input;
        std::string reason;
    } cases[] = {{dir / "f.000", "it is a FIFO (named pipe), not a regular file"},
                 {"/dev/zero", "it is a device, not a regular file"},
                 {dir / "d.000", "it is a directory"}};
    for (const auto& c : cases) {
        // The output is given explicitly because a name derived from /dev/zero would lie in /dev
        // and not in the test folder.
        options.output = dir / "out.vel";
        // Opening a FIFO for reading normally blocks until a writer comes, so the conversion has
        // to find out what the input is before it opens it. The second result tells whether it
        // waited.
        const auto [r, waitedOnFifo] =
            test::RunBesideFifo(dir / "f.000", [&] { return Convert(SurveyFormat::Hypack, c.input); });
        EXPECT_FALSE(waitedOnFifo);
        EXPECT_EQ(r.outcome, ConversionOutcome::Failed);
        EXPECT_EQ(r.message, "Cannot open \"" + PathText(c.input) + "\": " + c.reason);
        EXPECT_FALSE(std::filesystem::exists(dir / "out.vel"));
    }
}
#endif

TEST_F(SurveyConvert, TextInMemoryConvertsAsTheFileDoes) {
    const std::string text = FamilyAText("KORVA QRV", kTwoFamilyALines);
    config.LocalLatitude = 50.432;
    for (const SurveyFormat format : {SurveyFormat::ResonSvp, SurveyFormat::SimplifiedReson,
                                      SurveyFormat::Neptune, SurveyFormat::Hypack}) {
        // ConvertSurveyText gets the same environment as Convert(). With the fixed clock and a
        // header without latitude, the Neptune texts of both ways can be equal byte for byte.
        ConvertEnvironment env{status, questions, clock, config, dir.Path()};
        std::string converted;
        const ConversionResult inMemory = ConvertSurveyText(format, text, options, env, converted);
        ASSERT_EQ(inMemory.outcome, ConversionOutcome::Completed);
        // The input is written under the same name each time, but each format has its own
        // extension, so no output is in the way of another.
        const ConversionResult r = Convert(format, Put(text));
        ASSERT_EQ(r.outcome, ConversionOutcome::Completed) << r.message;
        EXPECT_EQ(test::ReadFileBytes(r.output), converted);
        EXPECT_EQ(inMemory.records, 2);
    }
}

// One sequence of depths in the order they are measured, and those that Accept() must let through.
struct CastCase {
    CastDirection direction;
    std::vector<double> depths;
    std::vector<double> written;
};

TEST(CastSelection, DownUpAndAllFromCastStart) {
    // Down takes depths beyond 0.5 that are deeper than the ones taken before, so 0.9 after 1.0 is
    // left out. Up begins after the deepest point: 10.0 itself is not written, 9.5 is deeper than
    // 9.0 and so is skipped, and 0.4 is too shallow. All ignores the start depth. Exactly 0.5 does
    // not start a cast, as the last case shows.
    const CastCase cases[] = {
        {CastDirection::Down, {0.2, 0.6, 1.0, 0.9, 1.5}, {0.6, 1.0, 1.5}},
        {CastDirection::Up, {0.6, 5.0, 10.0, 9.0, 9.5, 4.0, 0.4}, {9.0, 4.0}},
        {CastDirection::All, {0.2, 0.6, 0.1, 0.4}, {0.2, 0.6, 0.1, 0.4}},
        {CastDirection::Down, {0.5, 0.4, 0.5}, {}},
    };
    for (const CastCase& c : cases) {
        // Accept() depends on the depths seen before, so a selection serves one sequence only.
        CastSelection selection(c.direction, 0.5);
        std::vector<double> written;
        for (double d : c.depths) {
            if (selection.Accept(d)) {
                written.push_back(d);
            }
        }
        EXPECT_EQ(written, c.written);
    }
}

TEST_F(SurveyConvert, CastSelectionAppliesToTheConvertedRecords) {
    std::vector<std::string> lines;
    // The same depths as in the Up case of CastSelection, now passed through text and file, must
    // leave the same two records.
    for (double depth : {0.6, 5.0, 10.0, 9.0, 9.5, 4.0, 0.4}) {
        lines.push_back("13/12/2026 10:30:05.000\t1500.000\t" + std::to_string(depth) + "\t10.000\t");
    }
    options.cast = CastDirection::Up;
    const ConversionResult r = Convert(SurveyFormat::Hypack, Put(FamilyAText("SVP", lines)));
    EXPECT_EQ(test::ReadFileBytes(r.output),
              "DANEX 99 SERIAL 1719 TIME 1230B\r\n9.0 1500.0\r\n4.0 1500.0\r\n");
}

TEST_F(SurveyConvert, ExistingOutputIsOverwrittenOrRenamedAndCancelWritesNothing) {
    // The folder and the file name both have extra dots; the output must still be CAST.vel in that
    // folder.
    const auto input = Put(FamilyAText("SVP", kTwoFamilyALines), "run.2026/CAST.A.000");
    test::WriteFileBytes(dir / "run.2026" / "CAST.vel", "old");
    questions.overwriteAnswers = {true};
    ConversionResult r = Convert(SurveyFormat::Hypack, input);
    EXPECT_EQ(r.output, dir / "run.2026" / "CAST.vel");
    EXPECT_EQ(questions.overwriteQuestions,
              std::vector<std::string>{"Do you really want to overwrite CAST.vel?"});
    EXPECT_NE(test::ReadFileBytes(r.output), "old");

    questions.overwriteAnswers = {false};
    questions.saveNames = {dir / "other.vel"};
    r = Convert(SurveyFormat::Hypack, input);
    EXPECT_EQ(r.output, dir / "other.vel");
    EXPECT_TRUE(std::filesystem::exists(dir / "other.vel"));

    // The one scripted save name was used by the conversion before, so this time the dialog gives
    // none and the conversion is cancelled.
    questions.overwriteAnswers = {false};
    r = Convert(SurveyFormat::Hypack, input);
    EXPECT_EQ(r.outcome, ConversionOutcome::Cancelled);
}

TEST(SurveyTexts, ResonTimeKeepsAtLeastTwoMillisecondDigits) {
    const DateTime day = EncodeDate(2026, 12, 13);
    // The last field counts milliseconds and is padded to two digits, not three: 5 becomes "05"
    // and 50 stays "50".
    EXPECT_EQ(ResonTimeText(day + EncodeTime(10, 30, 5, 5)), "10:30:05:05");
    EXPECT_EQ(ResonTimeText(day + EncodeTime(10, 30, 5, 50)), "10:30:05:50");
    EXPECT_EQ(ResonTimeText(day + EncodeTime(0, 0, 0, 250)), "00:00:00:250");
    // Neptune times end at the minute; the 9 seconds are dropped without rounding.
    EXPECT_EQ(NeptuneTimeText(day + EncodeTime(7, 8, 9)), "202612130708");
    EXPECT_EQ(ResonDateText(EncodeDate(2009, 3, 1), ConversionOptions{}.monthAbbreviations), "01 Mar 09");
    EXPECT_EQ(SurveyFormatMessage(SurveyFormat::Neptune), "SoundVelocity 1.00");
}

TEST_F(SurveyConvert, TranslatedLoggedFileConvertsEndToEnd) {
    // The values are raw counts: 15001 stands for 1500.10, 60 for 0.60 and 1234 for 12.34.
    const auto generated = GenerateLoggedFile(SoundVelocityProbeDescription(),
                                              {{{}, {15001, 60, 1234}, {}}, {{}, {15000, 125, 1230}, {}}});
    test::WriteFileBytes(dir / "S.bin", generated.binary);
    // The .HDR file must lie beside the .bin under the same stem.
    test::WriteFileBytes(dir / "S.HDR", generated.hdr);
    TranslateSettings settings;
    StopToken neverStopped;
    // Translation and conversion share the fixture's config, clock and questions.
    TranslateEnvironment tenv{status, questions, clock, config, dir.Path(), neverStopped};
    ASSERT_EQ(TranslateFile(dir / "S.bin", 1, settings, tenv).outcome, TranslateOutcome::Completed);
    const ConversionResult r = Convert(SurveyFormat::ResonSvp, dir / "S.000");
    ASSERT_EQ(r.records, 2);
    const auto lines = test::SplitCrLf(test::ReadFileBytes(r.output));
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[4], "10:30:05:00");
    EXPECT_EQ(lines[5], "000.60 1500.10 12.34 15001000061231200000");
    // The second record comes 125 ms after the first, an eighth of a second, so the translated
    // file must keep the milliseconds.
    EXPECT_EQ(lines[6], "10:30:05:125");
}

} // namespace
} // namespace halvane::testing

namespace halvane::testing {
namespace {

TEST_F(SurveyConvert, InputNamedLikeItsOutputIsNeverDeleted) {
    // The Hypack output of CAST.vel would be CAST.vel itself, so writing it would destroy the
    // input.
    const auto input = Put(FamilyAText("SVP", kTwoFamilyALines), "CAST.vel");
    // Even with a "yes" at hand the conversion has to fail before it asks, and the input must keep
    // its contents.
    questions.overwriteAnswers = {true};
    const ConversionResult r = Convert(SurveyFormat::Hypack, input);
    EXPECT_EQ(r.outcome, ConversionOutcome::Failed);
    EXPECT_TRUE(questions.overwriteQuestions.empty());
    EXPECT_EQ(test::ReadFileBytes(input), FamilyAText("SVP", kTwoFamilyALines));
}

} // namespace
} // namespace halvane::testing
