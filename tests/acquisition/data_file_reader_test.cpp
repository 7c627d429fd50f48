/*
 * Feeds generated texts to the data file reader and checks the channel store, the instrument
 * configuration and the warnings it leaves. Tests of the compact series come first, then family A,
 * then reading from disk and cancelling. The last group reads the same text in two ways, from file
 * and memory or by a quick and a plain path, and demands equal results. The store and
 * configuration belong to the fixture, so a test that reads several texts empties the store
 * between them, while the configuration carries over.
 */
#include "acquisition/data_file_reader.h"

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/number_format.h"
#include "random_compact_text.h"
#include "support/crlf_lines.h"
#include "support/file_bytes.h"
#include "support/temp_folder.h"

namespace halvane {
namespace {

// Functions, not constants: the day counts must not depend on the order in which
// globals of different files are initialised.
DateTime Now() {
    // Lies months after Start(), so a sample timed by the clock instead of the file's own first
    // line would miss its expected time by far.
    return EncodeDate(2024, 6, 1) + EncodeTime(9, 0, 0);
}
DateTime Start() {
    return EncodeDate(2024, 3, 15) + EncodeTime(10, 0, 0);
}

std::string CompactHeader(const std::string& name, const std::string& mode,
                          const std::string& unit = "dBar") {
    return test::JoinCrLf({"Now: 15/03/2024 10:00:00", "Battery Level: 12.5V", name + ": S/N 5678",
                           "Site info: Harbour wall", "Calibrated: 01/02/2023", "Latitude: 51.5",
                           "Mode: " + mode, "Tare: 0.12", "Pressure units: " + unit});
}

std::string FamilyAHeader(const std::string& columnLine) {
    return test::JoinCrLf({"Previous File Location :\t0", "No of Bytes Stored in Previous File :\t0",
                           "Model Name :\tKORVA CTD", "Time Stamp :\t15/03/2024 10:00:00",
                           "External PSU Voltage :\t12", columnLine});
}

class DataFileReaderTest : public ::testing::Test {
protected:
    DataFileReaderTest() { store.Empty(EncodeDate(2024, 6, 1), 0); }

    // Reads into the fixture's store and configuration, which are not cleared here. By default the
    // reader may convert just the samples it keeps; everyLine asks for the conversion of each
    // line.
    DataFileResult Read(const std::string& text, bool everyLine = false) {
        DataFileOptions options;
        options.ConvertEveryLine = everyLine;
        return ReadDataText(text, store, config, Now(), options);
    }

    // Gives the line numbers of one kind of warning in the order reported. Comparing the whole
    // list also catches a warning that comes twice or on the wrong line.
    std::vector<std::int64_t> WarningLines(const DataFileResult& result, DataFileIssue issue) {
        std::vector<std::int64_t> lines;
        for (const auto& w : result.Warnings) {
            if (w.Issue == issue) {
                lines.push_back(w.Line);
            }
        }
        return lines;
    }

    ChannelStore store;
    TInstrumentConfig config;
};

// ---- compact series ----------------------------------------------------------------

TEST_F(DataFileReaderTest, CompactHeaderFillsTheConfiguration) {
    const auto result = Read(CompactHeader("VeskSVP", "M1") + "1\t2\t3\r\n");
    EXPECT_EQ(result.Format, DataFileFormat::Compact);
    EXPECT_EQ(config.CompactFamily, InstrumentFamily::Vesk);
    EXPECT_EQ(config.PsuVolts, "12.5");
    EXPECT_EQ(config.InstrumentName, "VeskSVP");
    EXPECT_EQ(config.SerialNo, "5678");
    EXPECT_EQ(config.SiteInfo, "Harbour wall");
    EXPECT_EQ(config.CalibrationDay, "01");
    EXPECT_EQ(config.CalibrationMonth, "02");
    // The header's year 2023 is kept as its last two digits.
    EXPECT_EQ(config.CalibrationYear, "23");
    EXPECT_DOUBLE_EQ(config.LocalLatitude, 51.5);
    EXPECT_EQ(config.SamplingMode, "CONT");
    EXPECT_EQ(config.SampleRate, "1");
    EXPECT_EQ(config.PressureTare, "0.12");
    EXPECT_EQ(config.PressureUnit, "dBar");
    EXPECT_TRUE(result.Warnings.empty());
    EXPECT_TRUE(result.StatusText.empty());
}

TEST_F(DataFileReaderTest, CompactChannelsFollowTheInstrumentName) {
    struct Case {
        const char* name;
        const char* unit;
        std::vector<std::string> channels;
        // The expected CompactDisplayMask and MeasuredChannelCount. The latter is not simply the
        // number of measured columns: VeskCTD in DBAR has three of them and three calculated
        // channels, yet the count is 5, and 4 when the pressure column is absent.
        int mask;
        int measured;
    };
    const std::vector<Case> cases = {
        {"VeskTide", "dBar", {"PRESSURE"}, 1, 1},
        {"VeskSVP", "m", {"PRESSURE", "TEMPERATURE", "SOUND VELOCITY"}, 7, 3},
        {"VeskSVP", "psi", {"TEMPERATURE", "SOUND VELOCITY"}, 7, 2},
        {"VeskCTD",
         "DBAR",
         {"PRESSURE", "TEMPERATURE", "CONDUCTIVITY", "Calc. SALINITY", "Calc. DENSITY",
          "Calc. SOUND VELOCITY"},
         7,
         5},
        {"VeskCTD",
         "bar",
         {"TEMPERATURE", "CONDUCTIVITY", "Calc. SALINITY", "Calc. DENSITY", "Calc. SOUND VELOCITY"},
         7,
         4},
        {"Other", "dBar", {}, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.unit);
        store.Empty(0, 0);
        // Set to 3 before each case, a value none of the known instruments gives. The unknown name
        // "Other" must leave it alone, which its expected mask of 3 shows.
        config.CompactDisplayMask = 3;
        Read(CompactHeader(c.name, "M1", c.unit));
        EXPECT_EQ(store.ChannelNames(), c.channels);
        EXPECT_EQ(config.CompactDisplayMask, c.mask);
        EXPECT_EQ(store.MeasuredChannelCount, c.measured);
    }
}

TEST_F(DataFileReaderTest, CompactTideGaugeHasOnePressureChannel) {
    Read(CompactHeader("VeskTide", "M1") + "12.300\r\n");
    ASSERT_EQ(store.ChannelCount(), 1);
    EXPECT_EQ(store.ChannelUnit(0), "dBar");
    EXPECT_EQ(store.ChannelModuleAddress(0), 11);
    EXPECT_EQ(store.ChannelSubIndex(0), 1);
    EXPECT_EQ(store.PressureIndex, 0);
    ASSERT_EQ(store.SampleCount(), 1);
    EXPECT_EQ(store.Value(0, 0), "12.3"); // shortest general text
}

// PSI is not a unit that gives a pressure channel, so temperature moves to slot 0 and conductivity
// to slot 1. Slot 2 is then the salinity channel, which is why the third field of the line can be
// seen there when the calculation fails.
TEST_F(DataFileReaderTest, CompactCtdWithoutPressureStartsWithTemperature) {
    const auto result = Read(CompactHeader("VeskCTD", "M1", "PSI") + "15\t42.9\t1\r\n");
    EXPECT_EQ(store.TemperatureIndex, 0);
    EXPECT_EQ(store.ConductivityIndex, 1);
    EXPECT_EQ(store.PressureIndex, NoChannel);
    EXPECT_EQ(store.ConductivityModuleFitted, 1);
    EXPECT_EQ(store.Address49Fitted, 1);
    EXPECT_EQ(store.ChannelModuleAddress(1), 49);
    // Three values are read, the third into slot 2; without pressure nothing is derived.
    ASSERT_EQ(store.SampleCount(), 1);
    EXPECT_EQ(store.Value(2, 0), "1");
    EXPECT_EQ(WarningLines(result, DataFileIssue::CalculationError), (std::vector<std::int64_t>{10}));
    EXPECT_EQ(result.StatusText, "Calculation Error");
}

TEST_F(DataFileReaderTest, CompactCtdComputesDerivedChannels) {
    Read(CompactHeader("VeskCTD", "M1") + "0\t15\t42.914\t9\t9\t9\r\n");
    ASSERT_EQ(store.SampleCount(), 1);
    // Conductivity 42.914 mS/cm at 15 degrees C and zero pressure is the reference point of the
    // practical salinity scale, where salinity is 35. The three 9s in the line sit where the
    // derived values go, so a 9 left in slot 4 or 5 would mean that nothing was calculated.
    EXPECT_NEAR(ParseNumber(store.Value(3, 0)).value_or(0), 35.0, 0.01);
    EXPECT_NE(store.Value(4, 0), "9");
    EXPECT_NE(store.Value(5, 0), "9");
}

TEST_F(DataFileReaderTest, CompactSampleTimesFollowModeAndRate) {
    struct Case {
        const char* mode;
        std::int64_t stepMs;
    };
    // M and P0.5 give samples per second: M4 is 1000 / 4 = 250 ms, and P0.5 samples 8 times a
    // second, 125 ms. The number after B is a code and not a count of minutes: B1 is one minute
    // but B3 is ten. B9 has no interval, so its samples share the start time.
    for (const Case& c : {Case{"M2", 500}, Case{"M4", 250}, Case{"B3", 600'000}, Case{"B1", 60'000},
                          Case{"B9", 0}, Case{"P0.5", 125}}) {
        SCOPED_TRACE(c.mode);
        store.Empty(0, 0);
        Read(CompactHeader("VeskTide", c.mode) + "1\r\n2\r\n3\r\n");
        ASSERT_EQ(store.SampleCount(), 3);
        for (int row = 0; row < 3; ++row) {
            // Times are counted in days, so milliseconds are divided by the 86,400,000 of a day.
            // For M2, row 2 lies 1000 ms after the start. The tolerance of 1e-9 days is a little
            // under 0.1 ms.
            const DateTime expected = Start() + row * c.stepMs / 86'400'000.0;
            EXPECT_NEAR(store.SampleDate(row) + store.SampleTime(row), expected, 1e-9) << row;
            EXPECT_EQ(store.SampleDate(row), EncodeDate(2024, 3, 15)) << "date part only";
        }
    }
    // The configuration is not reset between the cases, so these values are the ones left by the
    // last case, "P0.5".
    EXPECT_EQ(config.SamplingMode, "TRIP");
    EXPECT_DOUBLE_EQ(config.ProfileInterval, 0.5);
    EXPECT_EQ(config.SampleRate, "8");
}

TEST_F(DataFileReaderTest, CompactBadLineIsSkippedAndTheNextTakesItsTime) {
    const auto result = Read(CompactHeader("VeskSVP", "M1", "m") +
                             "1\t2\t3\r\n1\tx\t3\r\n\r\n4\t5\t6\r\n1\t2\r\n7\t8\t9\r\n");
    EXPECT_EQ(WarningLines(result, DataFileIssue::InvalidDataLine), (std::vector<std::int64_t>{11, 12, 14}));
    EXPECT_EQ(result.StatusText, "Invalid Data Format");
    ASSERT_EQ(store.SampleCount(), 3);
    EXPECT_EQ(store.Value(0, 1), "4");
    EXPECT_NEAR(store.SampleDate(1) + store.SampleTime(1), Start() + 1 / 86400.0, 1e-9);
    EXPECT_EQ(store.Value(2, 2), "9");
    EXPECT_EQ(result.SamplesRead, 3);
}

// Four ways of writing a good line. A first field with a colon is dropped as a clock column, a
// leading TAB does not shift the fields, and fields beyond the third do not matter. Numbers are
// rewritten in short form, so "-1.5e1" becomes "-15" and "+2" becomes "2".
TEST_F(DataFileReaderTest, CompactLineTextVariants) {
    Read(CompactHeader("VeskSVP", "M1", "m") +
         "15/03/2024 10:00:00\t1\t2\t3\t\r\n" // clock field and trailing TAB, as recorded
         "\t4\t5\t6\r\n"                      // leading TAB
         "7\t8\t9\t10\t11\r\n"                // extra fields ignored
         "-1.5e1 \t +2 \t3.\r\n");            // blanks and exponent
    ASSERT_EQ(store.SampleCount(), 4);
    EXPECT_EQ(store.Value(0, 0), "1");
    EXPECT_EQ(store.Value(2, 0), "3");
    EXPECT_EQ(store.Value(0, 1), "4");
    EXPECT_EQ(store.Value(2, 2), "9");
    EXPECT_EQ(store.Value(0, 3), "-15");
    EXPECT_EQ(store.Value(1, 3), "2");
}

// The line after ">" holds a good value, so a count of 3 would mean that reading went on past the
// marker.
TEST_F(DataFileReaderTest, CompactEndMarkerEndsTheData) {
    const auto result = Read(CompactHeader("VeskTide", "M1") + "1\r\n2\r\n>\r\n3\r\n");
    EXPECT_TRUE(result.EndMarkerFound);
    EXPECT_EQ(store.SampleCount(), 2);
}

TEST_F(DataFileReaderTest, CompactHeaderFailureDefinesNoChannels) {
    // A value the reader would not set by itself for this file, so finding 7 afterwards shows that
    // a failed header does not touch the count.
    store.MeasuredChannelCount = 7;
    std::string text = CompactHeader("VeskSVP", "M1");
    // Swaps the ten characters of the date for an impossible one, so the header fails on its very
    // first line.
    text.replace(text.find("15/03/2024"), 10, "99/99/2024");
    const auto result = Read(text + "1\t2\t3\r\n");
    EXPECT_EQ(WarningLines(result, DataFileIssue::InvalidHeader), (std::vector<std::int64_t>{1}));
    EXPECT_EQ(result.StatusText, "Invalid Data Format");
    EXPECT_EQ(store.ChannelCount(), 0);
    EXPECT_EQ(store.MeasuredChannelCount, 7);
    // The rest of the header is not taken for samples; the one data line counts.
    EXPECT_EQ(result.SamplesRead, 1);
    EXPECT_FALSE(result.ModeLineRead);
}

TEST_F(DataFileReaderTest, CompactBadLatitudeStopsTheHeaderThere) {
    std::string text = CompactHeader("VeskTide", "B2");
    text.replace(text.find("51.5"), 4, "north");
    config.SamplingMode = "CONT";
    const auto result = Read(text);
    EXPECT_EQ(WarningLines(result, DataFileIssue::InvalidHeader), (std::vector<std::int64_t>{6}));
    EXPECT_EQ(config.SerialNo, "5678");
    EXPECT_EQ(config.SamplingMode, "CONT");
}

// The warning names the mode line, 7, and comes once although two samples depend on the rate.
// Without a usable rate the step is zero, and both samples get the same time.
TEST_F(DataFileReaderTest, CompactUnusableSampleRateIsReportedOnce) {
    const auto result = Read(CompactHeader("VeskTide", "Mx") + "1\r\n2\r\n");
    EXPECT_EQ(WarningLines(result, DataFileIssue::BadSampleRate), (std::vector<std::int64_t>{7}));
    ASSERT_EQ(store.SampleCount(), 2);
    EXPECT_EQ(store.SampleTime(1), store.SampleTime(0));
}

// The last text is built with its length, as a plain literal would end at the first NUL and give
// an empty string again. All three must leave the store empty and still set a status text.
TEST_F(DataFileReaderTest, EmptyOrTruncatedFilesAreReadWithoutChannels) {
    for (const std::string& text :
         {std::string(), std::string("Now: 15/03/2024"), std::string("\0\0\xff", 3)}) {
        store.Empty(0, 0);
        const auto result = Read(text);
        EXPECT_EQ(store.ChannelCount(), 0);
        EXPECT_EQ(store.SampleCount(), 0);
        EXPECT_EQ(result.StatusText, "Invalid Data Format");
    }
}

// Of 3000 samples the first 3000 - 1439 = 1561 drop out, so row 0 holds the value "1561". Its time
// must be 1561 seconds after the start: dropped samples still move the clock on.
TEST_F(DataFileReaderTest, LongFileKeepsTheLast1439Samples) {
    std::string text = CompactHeader("VeskTide", "M1");
    for (int i = 0; i < 3000; ++i) {
        text += std::to_string(i) + "\r\n";
    }
    const auto result = Read(text);
    EXPECT_EQ(result.SamplesRead, 3000);
    ASSERT_EQ(store.SampleCount(), 1439);
    EXPECT_EQ(store.Value(0, 0), "1561");
    EXPECT_EQ(store.Value(0, 1438), "2999");
    EXPECT_NEAR(store.SampleDate(0) + store.SampleTime(0), Start() + 1561 / 86400.0, 1e-9);
}

// ---- family A ------------------------------------------------------------------------

TEST_F(DataFileReaderTest, FamilyAFileKeepsValueTextsAsWritten) {
    const auto result =
        Read(FamilyAHeader("Date / Time\tPRESSURE;DBAR\tTEMPERATURE;C\tCONDUCTIVITY;MS/CM\t") +
             "15/03/2024 10:00:00\t12.30\t7.2\t42.000\t\r\n"
             "15/03/2024 10:00:01\t12.31\t7.3\t42.001\t\r\n");
    EXPECT_EQ(result.Format, DataFileFormat::FamilyA);
    EXPECT_EQ(config.CompactFamily, InstrumentFamily::KorvaRunda);
    EXPECT_EQ(config.SamplingMode, "CONT");
    EXPECT_EQ(store.ChannelNames(), (std::vector<std::string>{"PRESSURE", "TEMPERATURE", "CONDUCTIVITY"}));
    EXPECT_EQ(store.ChannelUnit(2), "MS/CM");
    EXPECT_EQ(store.PressureIndex, 0);
    EXPECT_EQ(store.ConductivityIndex, 2);
    ASSERT_EQ(store.SampleCount(), 2);
    // Family-A values are stored as the text in the file, so the final zero of "12.30" stays,
    // whereas compact values are rewritten.
    EXPECT_EQ(store.Value(0, 0), "12.30");
    EXPECT_EQ(store.Value(2, 1), "42.001");
    EXPECT_EQ(store.SampleDate(1), EncodeDate(2024, 3, 15));
    EXPECT_DOUBLE_EQ(store.SampleTime(1), EncodeTime(10, 0, 1));
    EXPECT_TRUE(result.Warnings.empty());
}

// An SD column belongs to the channel before it and is not a channel of its own. The four fields
// are therefore read in pairs: 1.0 with 0.1 for slot 0, and 2.0 with 0.2 for slot 1.
TEST_F(DataFileReaderTest, FamilyASdColumnsMeanBurstWithFixedAveraging) {
    Read(FamilyAHeader("Date / Time\tPRESSURE;DBAR\tSD\tTEMPERATURE;C\tSD\t") +
         "15/03/2024 10:00:00\t1.0\t0.1\t2.0\t0.2\t\r\n");
    EXPECT_EQ(config.SamplingMode, "BURST");
    EXPECT_EQ(config.AverageMode, "FIXED");
    EXPECT_EQ(store.ChannelNames(), (std::vector<std::string>{"PRESSURE", "TEMPERATURE"}));
    ASSERT_EQ(store.SampleCount(), 1);
    EXPECT_EQ(store.Value(1, 0), "2.0");
    EXPECT_EQ(store.SD(0, 0), "0.1");
    EXPECT_EQ(store.SD(1, 0), "0.2");
}

TEST_F(DataFileReaderTest, FamilyACalculatedColumnsCarryNoSd) {
    // The translator's layout: measured channels with SD, then three calculated columns.
    Read(FamilyAHeader("Date / Time\tPRESSURE;DBAR\tSD\tTEMPERATURE;C\tSD\tCONDUCTIVITY;MS/CM\tSD\t"
                       "Calc. SALINITY; PSU\tCalc. DENSITY ANOMALY; KG/M3 [EOS-80]\tCalc. SOS; M/SEC\t") +
         "15/03/2024 10:00:00\t1\t0.1\t2\t0.2\t3\t0.3\t35\t26\t1500\t\r\n");
    ASSERT_EQ(store.ChannelCount(), 6);
    EXPECT_EQ(store.ChannelName(3), "Calc. SALINITY");
    // The unit is everything after the semicolon, so the blank that the translator writes in
    // "Calc. SALINITY; PSU" is kept.
    EXPECT_EQ(store.ChannelUnit(3), " PSU");
    EXPECT_EQ(store.SalinityIndex, NoChannel); // calculated columns are read as plain values
    ASSERT_EQ(store.SampleCount(), 1);
    EXPECT_EQ(store.SD(2, 0), "0.3");
    EXPECT_EQ(store.Value(3, 0), "35");
    EXPECT_EQ(store.Value(5, 0), "1500");
    // No SD field exists for this column, so the slot shows the store's "0.000" and the next field
    // goes to the next channel.
    EXPECT_EQ(store.SD(3, 0), "0.000");
}

TEST_F(DataFileReaderTest, FamilyARecordedBurstFileKeepsCalculatedColumnsAligned) {
    // The recorder writes an SD column after every channel, the calculated ones included.
    Read(FamilyAHeader("Date / Time\tPRESSURE;DBAR\tSD\tCONDUCTIVITY;MS/CM\tSD\tCalc. SALINITY;PSU\tSD\t"
                       "Calc. DENSITY;KG/M3\tSD\t") +
         "15/03/2024 10:00:00\t1\t0.1\t42\t0.2\t35.1\t0.000\t26.2\t0.000\t\r\n");
    // Here the salinity is field 5 and the density field 7. Assuming that calculated columns have
    // no SD would put the "0.000" of field 6 into slot 3 in place of 26.2.
    ASSERT_EQ(store.SampleCount(), 1);
    EXPECT_EQ(store.Value(2, 0), "35.1");
    EXPECT_EQ(store.Value(3, 0), "26.2");
    EXPECT_EQ(store.SD(1, 0), "0.2");
    EXPECT_EQ(store.SD(3, 0), "0.000");
}

TEST_F(DataFileReaderTest, FamilyASdColumnsAreSkippedOutsideBurstMode) {
    // Only the first channel's SD column decides the mode; later SD columns are still
    // columns of the data lines.
    Read(FamilyAHeader("Date / Time\tPRESSURE;DBAR\tTEMPERATURE;C\tSD\tCONDUCTIVITY;MS/CM\t") +
         "15/03/2024 10:00:00\t1\t2\t0.2\t3\t\r\n");
    // PRESSURE has no SD column, so the file counts as CONT. The field 0.2 is passed over without
    // being stored, and the 3 after it still lands in slot 2.
    EXPECT_EQ(config.SamplingMode, "CONT");
    ASSERT_EQ(store.SampleCount(), 1);
    EXPECT_EQ(store.Value(2, 0), "3");
    EXPECT_EQ(store.SD(1, 0), "0.000");
}

TEST_F(DataFileReaderTest, FamilyAColumnLineOddities) {
    struct Case {
        const char* name;
        std::string columns;
        std::vector<std::string> channels;
        DataFileIssue issue;
    };
    std::string wide = "Date / Time\t";
    std::vector<std::string> thirty;
    for (int i = 0; i < 35; ++i) {
        wide += "CH" + std::to_string(i) + ";U\t";
        // The expected names stop at MaxChannels while the line goes on to 35 titles, so the
        // surplus must be left out without disturbing the first ones.
        if (i < MaxChannels) {
            thirty.push_back("CH" + std::to_string(i));
        }
    }
    const std::vector<Case> cases = {
        {"empty title", "Date / Time\tA;U\t\tB;V\t", {"A", "B"}, DataFileIssue::EmptyColumnTitle},
        {"more than 30 columns", wide, thirty, DataFileIssue::TooManyColumns},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store.Empty(0, 0);
        const auto result = Read(FamilyAHeader(c.columns));
        EXPECT_EQ(store.ChannelNames(), c.channels);
        EXPECT_EQ(WarningLines(result, c.issue), (std::vector<std::int64_t>{6}));
    }
}

// A title without a semicolon gives a channel with an empty unit. It must not borrow the text of
// the next title, or the columns after it would be off by one.
TEST_F(DataFileReaderTest, FamilyATitleWithoutSemicolonStaysInItsColumn) {
    Read(FamilyAHeader("Date / Time\tDEPTH\tTEMPERATURE;C\t"));
    EXPECT_EQ(store.ChannelNames(), (std::vector<std::string>{"DEPTH", "TEMPERATURE"}));
    EXPECT_EQ(store.ChannelUnit(0), "");
    EXPECT_EQ(store.ChannelUnit(1), "C");
}

TEST_F(DataFileReaderTest, FamilyAWithoutPsuLineEndsAtTheEndOfTheFile) {
    const auto result =
        Read("Previous File Location :\t0\r\nModel Name :\tX\r\n15/03/2024 10:00:00\t1\t\r\n");
    EXPECT_EQ(store.ChannelCount(), 0);
    EXPECT_EQ(store.SampleCount(), 0);
    // Without the PSU line the search for the titles runs through the data line to the end, so the
    // warning carries the last line's number, 3.
    EXPECT_EQ(WarningLines(result, DataFileIssue::NoColumnLine), (std::vector<std::int64_t>{3}));
    EXPECT_EQ(result.StatusText, "Invalid Data Format");
}

TEST_F(DataFileReaderTest, FamilyALinesWithUnreadableDatesAreReportedAndSkipped) {
    const auto result = Read(FamilyAHeader("Date / Time\tA;U\t") +
                             "15/03/2024 10:00:00\t1\t\r\n"
                             "31/02/2024 10:00:00\t2\t\r\n" // no such day
                             "15/03/2024 25:00:00\t3\t\r\n" // no such hour
                             "15/03/2024\t4\t\r\n"          // no blank
                             "\r\n"
                             "15/03/2024 10:00:05\t5\r\n"); // last field without its TAB
    EXPECT_EQ(WarningLines(result, DataFileIssue::InvalidDataLine),
              (std::vector<std::int64_t>{8, 9, 10, 11}));
    ASSERT_EQ(store.SampleCount(), 2);
    EXPECT_EQ(store.Value(0, 0), "1");
    EXPECT_EQ(store.Value(0, 1), "");
}

TEST_F(DataFileReaderTest, FirstLineDecidesTheFormatNotTheExtension) {
    EXPECT_EQ(Read("Previous File Location :\t0\r\n").Format, DataFileFormat::FamilyA);
    store.Empty(0, 0);
    EXPECT_EQ(Read("Now: 15/03/2024 10:00:00\r\n").Format, DataFileFormat::Compact);
}

// ---- files ------------------------------------------------------------------------------

TEST_F(DataFileReaderTest, MissingFileOrFolderIsReportedByName) {
    test::TempFolder dir;
    // The second path is the folder itself, which exists but cannot be read as a file.
    for (const auto& path : {dir / "none.000", dir.Path()}) {
        const auto result = ReadDataFile(path, store, config, Now());
        EXPECT_FALSE(result.Opened);
        EXPECT_NE(result.Error.find(path.string()), std::string::npos) << result.Error;
        // "Cannot open " and the two quotation marks make 14 characters, so a longer text must
        // have something after the name.
        EXPECT_GT(result.Error.size(), path.string().size() + 14) << "has a reason: " << result.Error;
        EXPECT_EQ(store.ChannelCount(), 0);
    }
}

TEST_F(DataFileReaderTest, FileAndMemoryGiveTheSameResult) {
    test::TempFolder dir;
    std::string text = CompactHeader("VeskSVP", "M2", "m");
    for (int i = 0; i < 2000; ++i) {
        text += std::to_string(i) + "\t" + std::to_string(i % 7) + (i % 97 == 0 ? "\tbad\r\n" : "\t1.5\r\n");
    }
    test::WriteFileBytes(dir / "f.txt", text);
    const auto fromFile = ReadDataFile(dir / "f.txt", store, config, Now());
    ChannelStore other;
    TInstrumentConfig otherConfig;
    const auto fromMemory = ReadDataText(text, other, otherConfig, Now());
    EXPECT_EQ(fromFile.SamplesRead, fromMemory.SamplesRead);
    EXPECT_EQ(fromFile.Warnings.size(), fromMemory.Warnings.size());
    ASSERT_EQ(store.SampleCount(), other.SampleCount());
    for (int row = 0; row < store.SampleCount(); ++row) {
        EXPECT_EQ(store.Value(1, row), other.Value(1, row));
    }
}

TEST_F(DataFileReaderTest, ProgressCanCancelReading) {
    std::string text = CompactHeader("VeskTide", "M1");
    for (int i = 0; i < 50'000; ++i) {
        text += "1\r\n";
    }
    int calls = 0;
    DataFileOptions options;
    options.Progress = [&](double fraction) {
        EXPECT_GT(fraction, 0.0);
        EXPECT_LE(fraction, 1.0);
        // Lets reading go on at the first report and stops it at the second. The samples read
        // until then stay in the store, which is already full at 1439.
        return ++calls < 2;
    };
    const auto result = ReadDataText(text, store, config, Now(), options);
    EXPECT_TRUE(result.Cancelled);
    EXPECT_LT(result.SamplesRead, 50'000);
    EXPECT_EQ(store.SampleCount(), 1439);
}

// ---- only the kept samples converted ----------------------------------------------------

void ExpectSameStores(const ChannelStore& a, const ChannelStore& b) {
    // An ASSERT leaves just this helper and not the test, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop there too.
    ASSERT_EQ(a.ChannelNames(), b.ChannelNames());
    ASSERT_EQ(a.SampleCount(), b.SampleCount());
    for (int row = 0; row < a.SampleCount(); ++row) {
        EXPECT_EQ(a.SampleDate(row), b.SampleDate(row)) << row;
        EXPECT_EQ(a.SampleTime(row), b.SampleTime(row)) << row;
        // Goes through all slots and not just the defined channels, since a line with extra
        // fields, or an earlier sample, can leave values in the others.
        for (int slot = 0; slot < MaxChannels; ++slot) {
            ASSERT_EQ(a.Value(slot, row), b.Value(slot, row)) << "slot " << slot << " row " << row;
            ASSERT_EQ(a.SD(slot, row), b.SD(slot, row)) << "slot " << slot << " row " << row;
        }
    }
}

TEST_F(DataFileReaderTest, ConvertingOnlyKeptSamplesMatchesConvertingEveryLine) {
    std::vector<std::string> files;
    std::string ctd = CompactHeader("VeskCTD", "M4");
    std::string svp = CompactHeader("VeskSVP", "B2", "m");
    std::string burst = FamilyAHeader("Date / Time\tPRESSURE;DBAR\tSD\tTEMPERATURE;C\tSD\tCalc. X;Y\t");
    for (int i = 0; i < 4000; ++i) {
        const std::string n = std::to_string(i);
        ctd += (i % 501 == 0) ? "oops\r\n" : n + "\t" + std::to_string(10 + i % 9) + "\t4" + n + ".5\r\n";
        svp += (i % 333 == 0) ? "\r\n" : "10:00:00\t" + n + "\t2\t15" + n + "\r\n";
        burst +=
            (i % 777 == 0) ? "x\r\n" : "15/03/2024 10:00:00\t" + n + "\t0." + n + "\t" + n + "\t0.5\t9\t\r\n";
    }
    // Conductivity so large that salinity cannot be computed: the last good sample's
    // derived values stay in the slots of all the samples kept.
    std::string stale = ctd;
    // With 1600 such lines, more than the 1439 kept, the last good sample is no longer in the
    // store. Its derived values must still appear in the kept rows, so a reader that converts just
    // those rows has to look further back.
    for (int i = 0; i < 1600; ++i) {
        stale += "10\t10\t1e300\r\n";
    }
    for (const std::string& text : {ctd, svp, burst, stale}) {
        ChannelStore fast;
        ChannelStore full;
        TInstrumentConfig fastConfig;
        TInstrumentConfig fullConfig;
        DataFileOptions everyLine;
        everyLine.ConvertEveryLine = true;
        const auto a = ReadDataText(text, fast, fastConfig, Now());
        const auto b = ReadDataText(text, full, fullConfig, Now(), everyLine);
        ASSERT_NO_FATAL_FAILURE(ExpectSameStores(fast, full));
        EXPECT_EQ(a.SamplesRead, b.SamplesRead);
        EXPECT_EQ(WarningLines(a, DataFileIssue::InvalidDataLine),
                  WarningLines(b, DataFileIssue::InvalidDataLine));
        EXPECT_EQ(a.StatusText, b.StatusText);
    }
}

// Files of more than one read buffer: the samples kept across buffer refills are the same
// as those of the text in memory, for tricky lines and every kind of line end. The lines
// carry extra fields, so that the kept ones fill more than one buffer and a refill
// overwrites some of them.
TEST_F(DataFileReaderTest, LargeFilesGiveTheSameSamplesAsTheirTextInMemory) {
    const char* const compactLines[] = {"1\t2\t3",
                                        "-1.5e1 \t +2 \t3.",
                                        "10:00:00\t1\t2\t3\t",
                                        "\t4\t5\t6",
                                        "1\t2",
                                        "x",
                                        "",
                                        "-0.125\t.5\t7.\t9\t",
                                        "1\t2\t3\t4\t5\t6\t7",
                                        "1E-3\t2\t1234567890123456789\t"};
    const char* const familyALines[] = {
        "15/03/2024 10:00:00\t1.5\t0.1\t-2\t0.2\t9\t", "15/03/2024 10:00:00\t1\t",
        "31/02/2024 10:00:01\t1\t0\t2\t0\t3\t",        "15/03/2024 25:00:00\t1\t0\t2\t0\t3\t",
        "15/3/24 10:00:01.25\t1e3\t0\t2\t0\t3\t",      "15/03/2024\t1\t",
        "15/03/2024 10:00:02\t-1.25\t+0.5\t2\t\t3"};
    // Lines rotate through these by their index, so CR LF, a lone LF and a lone CR follow each
    // other within one file, and any of them may fall at the edge of a read buffer.
    const char* const ends[] = {"\r\n", "\n", "\r", "\r\n"};
    std::string compact = CompactHeader("VeskCTD", "M8");
    std::string familyA = FamilyAHeader("Date / Time\tPRESSURE;DBAR\tSD\tTEMPERATURE;C\tSD\tCalc. X;Y\t");
    // The fields run from 0.5 to 99.5 and start again. 200 of them take 980 bytes and 1200 take
    // 5880, so the 1439 kept lines come to well over a megabyte.
    const auto extraFields = [](int count) {
        std::string fields;
        for (int i = 0; i < count; ++i) {
            fields += std::to_string(i % 100) + ".5\t";
        }
        return fields;
    };
    const std::string padding = extraFields(200);
    const std::string longFields = extraFields(1200);
    for (int i = 0; compact.size() < (3u << 20); ++i) {
        const std::string n = std::to_string(i % 1000);
        // One line in five comes from the list of odd lines, taken in turn; the rest are ordinary.
        // For i = 12 the line starts with 12.12, 15 and 412.5.
        compact += i % 5 == 0 ? std::string(compactLines[(i / 5) % std::size(compactLines)])
                              : n + "." + n + "\t1" + std::to_string(i % 7) + "\t4" + n + ".5";
        compact += "\t" + (i % 401 == 0 ? longFields : padding);
        compact += ends[i % std::size(ends)];
    }
    for (int i = 0; familyA.size() < (3u << 20); ++i) {
        const std::string n = std::to_string(i % 1000);
        familyA += i % 5 == 0 ? std::string(familyALines[(i / 5) % std::size(familyALines)])
                              : "15/03/2024 10:" + std::to_string(10 + i / 6000 % 50) + ":00\t" + n + "\t0." +
                                    n + "\t-" + n + "\t0.5\t9\t";
        familyA += i % 401 == 0 ? longFields : padding;
        familyA += ends[i % std::size(ends)];
    }
    test::TempFolder dir;
    for (const std::string& text : {compact, familyA}) {
        test::WriteFileBytes(dir / "large.txt", text);
        ChannelStore fromFile;
        ChannelStore fromMemory;
        TInstrumentConfig fileConfig;
        TInstrumentConfig memoryConfig;
        const auto a = ReadDataFile(dir / "large.txt", fromFile, fileConfig, Now());
        const auto b = ReadDataText(text, fromMemory, memoryConfig, Now());
        ASSERT_TRUE(a.Error.empty()) << a.Error;
        // More than the 1439 samples kept, so the store has dropped early samples in both
        // readings.
        EXPECT_GT(a.SamplesRead, 2000);
        EXPECT_EQ(a.SamplesRead, b.SamplesRead);
        EXPECT_EQ(a.LinesRead, b.LinesRead);
        EXPECT_EQ(WarningLines(a, DataFileIssue::InvalidDataLine),
                  WarningLines(b, DataFileIssue::InvalidDataLine));
        // Makes sure the odd lines really were refused; two empty lists would also compare equal.
        EXPECT_FALSE(WarningLines(a, DataFileIssue::InvalidDataLine).empty());
        ASSERT_NO_FATAL_FAILURE(ExpectSameStores(fromFile, fromMemory));
        EXPECT_EQ(fromFile.SampleCount(), 1439);
    }
}

// Runs of plain compact lines taken at once read exactly as every line on its own: the
// same samples, warnings, progress reports and cancelling point, from memory and from
// files of more than one read buffer.
TEST_F(DataFileReaderTest, RunsOfPlainLinesReadAsLineByLine) {
    // A fixed seed, so a failure comes back with the same text in the next run.
    std::mt19937 random(2512);
    test::TempFolder dir;
    const std::string headers[] = {CompactHeader("VeskCTD", "M8"), CompactHeader("VeskSVP", "M2", "m"),
                                   CompactHeader("VeskTide", "B1"), CompactHeader("VeskCTD", "M4")};
    for (int h = 0; h < 4; ++h) {
        std::string data = test::RandomCompactText(random, h == 0 ? 80'000 : 6000);
        std::replace(data.begin(), data.end(), '>', '+'); // no end marker half way
        if (h == 3) {
            // Long runs of the instruments' own lines, longer than the samples kept.
            data.clear();
            for (int i = 0; i < 30'000; ++i) {
                data += i % 9000 == 8999
                            ? "bad\r\n"
                            : std::to_string(i % 700) + "." + std::to_string(i % 1000) + "\t1" +
                                  std::to_string(i % 9) + ".5\t4" + std::to_string(i % 7) + "\r\n";
            }
        }
        // Header 1 gets an end marker with a good line behind it, so both ways of reading have to
        // stop at the same place.
        const std::string text = headers[h] + data + (h == 1 ? "\r\n>\r\n1\t2\t3\r\n" : "");
        EXPECT_TRUE(h != 0 || text.size() > (3u << 20) / 2) << "more than one read buffer";
        test::WriteFileBytes(dir / "f.txt", text);
        for (const bool fromFile : {false, true}) {
            for (const int cancelAt : {0, 3}) {
                SCOPED_TRACE(::testing::Message() << "header " << h << (fromFile ? " file" : " memory")
                                                  << " cancel at " << cancelAt);
                struct Reading {
                    ChannelStore store;
                    TInstrumentConfig config;
                    DataFileResult result;
                    std::vector<double> reports;
                };
                const auto read = [&](bool lineByLine, Reading& reading) {
                    DataFileOptions options;
                    options.LineByLine = lineByLine;
                    options.Progress = [&](double fraction) {
                        reading.reports.push_back(fraction);
                        // Returns false on the report numbered cancelAt. As the count is at least
                        // 1 here, a cancelAt of 0 lets the reading run to its end.
                        return static_cast<int>(reading.reports.size()) != cancelAt;
                    };
                    reading.result =
                        fromFile ? ReadDataFile(dir / "f.txt", reading.store, reading.config, Now(), options)
                                 : ReadDataText(text, reading.store, reading.config, Now(), options);
                };
                // Two fresh sets of store, configuration, result and reports for each combination,
                // so nothing from the previous reading can hide a difference.
                Reading runs;
                Reading single;
                read(false, runs);
                read(true, single);
                EXPECT_EQ(runs.result.SamplesRead, single.result.SamplesRead);
                EXPECT_EQ(runs.result.LinesRead, single.result.LinesRead);
                EXPECT_EQ(runs.result.Cancelled, single.result.Cancelled);
                EXPECT_EQ(runs.result.EndMarkerFound, single.result.EndMarkerFound);
                // Compared exactly: the reports must come at the same places with the same
                // fractions, otherwise the third one would cancel the two readings at different
                // samples.
                EXPECT_EQ(runs.reports, single.reports);
                const auto warnings = [](const DataFileResult& result) {
                    std::vector<std::pair<std::int64_t, DataFileIssue>> all;
                    for (const DataFileWarning& w : result.Warnings) {
                        all.emplace_back(w.Line, w.Issue);
                    }
                    return all;
                };
                EXPECT_EQ(warnings(runs.result), warnings(single.result));
                EXPECT_FALSE(warnings(runs.result).empty());
                EXPECT_EQ(runs.result.StatusText, single.result.StatusText);
                ASSERT_NO_FATAL_FAILURE(ExpectSameStores(runs.store, single.store));
                // Guards against a comparison of nearly empty stores, also in the cancelled
                // readings.
                EXPECT_GT(runs.store.SampleCount(), 500);
            }
        }
    }
}

} // namespace
} // namespace halvane
