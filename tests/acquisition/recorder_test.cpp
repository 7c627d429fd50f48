/*
 * Checks recordings by what ends up on disk: text lines go to the parser, which stores each sample
 * and passes it by way of the fan-out to the recorder, and the tests then read the file's bytes
 * and compare its lines. A fixed clock makes the written times predictable. The round trips open
 * the recorded file into a second store and compare the two stores. Other tests record while a
 * file is on display, and the last one runs the same path through the assembled chain. Where a
 * header names the channels, they must be defined before the recording starts, because the header
 * is written then.
 */
#include "acquisition/recorder.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "acquisition/file_display.h"
#include "acquisition/realtime_chain.h"
#include "acquisition/realtime_parser.h"
#include "core/number_format.h"
#include "support/crlf_lines.h"
#include "support/file_bytes.h"
#include "support/recording_ui.h"
#include "support/temp_folder.h"

namespace halvane {
namespace {

DateTime RecordingDay() {
    return EncodeDate(2024, 3, 15);
}

// The recorder and the parser are built from other members, and C++ builds members in the order of
// their declaration, whatever the initialiser list says. So config, state, clock and ui must stay
// declared above the recorder, and the store and the fan-out above the parser.
class RecorderTest : public ::testing::Test {
protected:
    RecorderTest()
        : clock(RecordingDay() + EncodeTime(10, 0, 0)), recorder(config, state, clock, ui),
          parser(store, config, state, clock, ui, fanOut) {
        store.Empty(RecordingDay(), 0);
        // The parser is given the fan-out, not the recorder. Without this link samples would still
        // reach the store, but no line would be written for them.
        fanOut.SetRecorder(&recorder);
        config.SerialNo = "1234";
        config.InstrumentName = "KORVA CTD";
        config.SiteInfo = "Pier 4";
    }

    void DefineCtdChannels() {
        store.DefineChannel("PRESSURE", "DBAR");
        store.DefineChannel("TEMPERATURE", "C");
        store.DefineChannel("CONDUCTIVITY", "MS/CM");
    }

    // Sends real-time lines, one second apart on the PC clock.
    void Receive(const std::vector<std::string>& lines) {
        for (const auto& line : lines) {
            // Times count in days, so one second is 1/86400. The clock moves before the line is
            // handled, so the first sample after the start at 10:00:00 is stamped 10:00:01.
            clock.Set(clock.Now() + 1.0 / 86400);
            // A fatal assertion leaves only this helper, not the test that called it. Callers
            // therefore wrap the call in ASSERT_NO_FATAL_FAILURE or ask HasFatalFailure()
            // afterwards.
            ASSERT_EQ(parser.HandleLine(line), DataLineOutcome::Sample) << line;
        }
    }

    ChannelStore store;
    TInstrumentConfig config;
    AcquisitionState state;
    FixedClock clock;
    test::RecordingUi ui;
    Recorder recorder;
    SampleFanOut fanOut;
    RealTimeParser parser;
    test::TempFolder dir;
};

// The settings have different values (1, 60, 4 and 8), so two header lines that swapped their
// sources would show up. A setting that is not filled in still keeps its line, with the label and
// the tab and nothing after it. The result is 27 setting lines and one line of column titles, and
// other tests rely on this total of 28.
TEST_F(RecorderTest, FamilyAHeaderIsWrittenAsTabled) {
    config.CompactFamily = InstrumentFamily::KorvaRunda;
    config.AverageMode = "NONE";
    config.SamplingRegimeTail = "1";
    config.SamplingMode = "CONT";
    config.BurstIntervalMinutes = "60";
    config.SampleRate = "4";
    config.BurstSamples = "8";
    config.PressureTare = "10.1";
    config.PsuVolts = "12.34";
    DefineCtdChannels();
    const auto path = dir / "a.000";
    ASSERT_TRUE(recorder.StartRecording(path, store).FileCreated);
    recorder.StopRecording();

    const std::vector<std::string> expected = {
        "Previous File Location :\t0",
        "No of Bytes Stored in Previous File :\t0",
        "Model Name :\tKORVA CTD",
        "File Name :\t" + std::filesystem::absolute(path).string(),
        "Site Information :\tPier 4",
        "Serial No. :\t1234",
        "No. of Modules Connected :\t",
        "Fitted Address List :\t",
        "Parameters for each module :\t",
        "User Calibrations :\t",
        "Secondary Cal Used :\t",
        "Gain :\t",
        "Offset :\t",
        "Gain Control Settings :\t",
        "SD Selected Flag :\t",
        "Average Mode :\tNONE",
        "Moving Average Length:\t1",
        "Sample Mode :\tCONT",
        "Sample Interval :\t60",
        "Sample Rate :\t4",
        "Sample Period :\t8",
        "Tare Setting :\t10.1",
        "Tare Time Stamp :\t",
        "Density :\t",
        "Gravity :\t",
        "Time Stamp :\t15/03/2024 10:00:00",
        "External PSU Voltage :\t12.34",
        "Date / Time\tPRESSURE;DBAR\tTEMPERATURE;C\tCONDUCTIVITY;MS/CM\t",
    };
    const std::string text = test::ReadFileBytes(path);
    EXPECT_EQ(test::SplitCrLf(text), expected);
    // Looks at the raw bytes, because the header must end its last line itself: otherwise the
    // first sample would run on in the line of column titles.
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

// Each channel arrives as three fields: value, a text field and SD. Thus "1, x, 0.1" becomes the
// columns 1.000 and 0.100, and the text field is not recorded. The titles get a matching SD column
// after each channel, so titles and values stay aligned.
TEST_F(RecorderTest, BurstRecordingCarriesAnSdAfterEveryValue) {
    config.CompactFamily = InstrumentFamily::KorvaRunda;
    config.SamplingMode = "BURST";
    config.AverageMode = "FIXED";
    store.DefineChannel("PRESSURE", "DBAR");
    store.DefineChannel("TEMPERATURE", "C");
    const auto path = dir / "b.000";
    recorder.StartRecording(path, store);
    ASSERT_NO_FATAL_FAILURE(Receive({"1\tx\t0.1\t2\ty\t0.2"}));
    const auto lines = test::SplitCrLf(test::ReadFileBytes(path));
    // 28 header lines and one sample, so index 27 is the line of column titles and index 28 the
    // sample.
    ASSERT_EQ(lines.size(), 29u);
    EXPECT_EQ(lines[27], "Date / Time\tPRESSURE;DBAR\tSD\tTEMPERATURE;C\tSD\t");
    EXPECT_EQ(lines[28], "15/03/2024 10:00:01\t1.000\t0.100\t2.000\t0.200\t");
}

// The mode letter decides which setting follows it: CONT gives M and the sample rate (2), TRIP
// gives P and the profile interval (0.5), BURST gives B and the number of burst samples (3). DEPTH
// gives no line at all rather than an empty one, so the header has eight lines instead of nine.
// The header is built straight from the settings here, with no recording and no file.
TEST_F(RecorderTest, CompactHeaderHasAModeLineOnlyForKnownModes) {
    config.CompactFamily = InstrumentFamily::Vesk;
    config.InstrumentName = "VeskCTD";
    config.SerialNo = "5678";
    config.PsuVolts = "12.5";
    config.CalibrationDay = "01";
    config.CalibrationMonth = "02";
    config.CalibrationYear = "23";
    config.LocalLatitude = 50.432;
    config.PressureTare = "0";
    config.PressureUnit = "dBar";
    config.SampleRate = "2";
    config.BurstSamples = "3";
    config.ProfileInterval = 0.5;
    // At exactly midnight the "Now:" line is expected to show the date alone, without a time.
    const DateTime midnight = RecordingDay();
    struct Case {
        const char* mode;
        const char* line;
    };
    for (const Case& c : {Case{"CONT", "Mode: M2"}, Case{"TRIP", "Mode: P0.5"}, Case{"BURST", "Mode: B3"},
                          Case{"DEPTH", nullptr}}) {
        SCOPED_TRACE(c.mode);
        config.SamplingMode = c.mode;
        std::vector<std::string> expected = {"Now: 15/03/2024",   "Battery Level: 12.5V", "VeskCTD: S/N 5678",
                                             "Site info: Pier 4", "Calibrated: 01/02/23", "Latitude: 50.432"};
        // The mode line sits between the latitude and the tare, so it has to be added at this
        // point for the order to match.
        if (c.line) {
            expected.push_back(c.line);
        }
        expected.push_back("Tare: 0");
        expected.push_back("Pressure units: dBar");
        EXPECT_EQ(CompactRecordHeader(config, midnight), expected);
    }
}

TEST_F(RecorderTest, SampleLinesCarryTheSamplesOwnTimeNotTheMomentOfWriting) {
    config.CompactFamily = InstrumentFamily::Vesk;
    DefineCtdChannels();
    const auto path = dir / "s.txt";
    recorder.StartRecording(path, store);
    ASSERT_NO_FATAL_FAILURE(Receive({"1\t2\t3"}));
    // A window may have held up the data path for a while (a message box open): the
    // line still gets the time the sample arrived, not the moment it is written.
    clock.Set(RecordingDay() + EncodeTime(23, 59, 58));
    // Calling the recorder directly, without a new line from the parser, writes the newest sample
    // of the store a second time. The clock is now almost fourteen hours further on, yet both
    // lines must carry 10:00:01.
    recorder.OnSample(store);
    const auto lines = test::SplitCrLf(test::ReadFileBytes(path));
    // Nine header lines, then the same sample twice.
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[9], "15/03/2024 10:00:01\t1.000\t2.000\t3.000\t");
    EXPECT_EQ(lines[10], "15/03/2024 10:00:01\t1.000\t2.000\t3.000\t");
}

// Each proposal uses up one step of 0.001 of a counter that is kept as a fraction, and the
// extension shows its decimals. The first gives .000 and the tenth .009; the eleventh stands at
// 0.010, which is written without its last zero as .01. Code that sorts or parses these names must
// expect extensions of different lengths.
TEST_F(RecorderTest, DefaultNamesCountUpFromTheSerialNumber) {
    config.CompactFamily = InstrumentFamily::KorvaRunda;
    std::vector<std::string> names;
    for (int i = 0; i < 11; ++i) {
        names.push_back(WithDefaultExtension(recorder.ProposeFileName().Name));
    }
    EXPECT_EQ(names[0], "20240315_1234.000");
    EXPECT_EQ(names[1], "20240315_1234.001");
    EXPECT_EQ(names[2], "20240315_1234.002");
    EXPECT_EQ(names[9], "20240315_1234.009");
    EXPECT_EQ(names[10], "20240315_1234.01");

    config.CompactFamily = InstrumentFamily::Vesk;
    config.SerialNo = "5678";
    EXPECT_EQ(WithDefaultExtension(recorder.ProposeFileName().Name), "20240315_5678.txt");
    // The Vesk name shows no number, but asking for it still moves the counter: eleven proposals
    // before and this one make twelve steps. The value is a sum of fractions, so it is compared
    // with a tolerance.
    EXPECT_NEAR(recorder.RecordCounter(), 0.012, 1e-12);
}

// A refused serial number is reported both in the returned proposal and once through the ui. The
// counter stays at 0, so the failed attempt uses up no number.
TEST_F(RecorderTest, SerialNumberThatIsNoIntegerGivesNoName) {
    config.CompactFamily = InstrumentFamily::KorvaRunda;
    config.SerialNo = "12A";
    const ProposedName proposal = recorder.ProposeFileName();
    EXPECT_TRUE(proposal.Name.empty());
    EXPECT_EQ(proposal.Error, "'12A' is not a valid integer value");
    ASSERT_EQ(ui.Errors().size(), 1u);
    EXPECT_EQ(recorder.RecordCounter(), 0.0);
}

// A sample may count as written only once its whole line can be read from the file. The file is
// therefore read again after each of the 25 samples, while the recording still runs; a line held
// back in a buffer would fail at the first pass.
TEST_F(RecorderTest, EveryCountedSampleIsCompleteOnDiskWhileRecording) {
    config.CompactFamily = InstrumentFamily::KorvaRunda;
    DefineCtdChannels();
    const auto path = dir / "k.000";
    recorder.StartRecording(path, store);
    for (int n = 1; n <= 25; ++n) {
        ASSERT_NO_FATAL_FAILURE(Receive(
            {std::to_string(n) + "\tA\t" + std::to_string(n * 2) + "\tB\t" + std::to_string(n * 3) + "\tC"}));
        // Read by another handle while the recorder still holds the file open.
        const std::string text = test::ReadFileBytes(path);
        // Every value is followed by a tab, the last one too, so a complete line ends in tab, CR,
        // LF. A line cut short anywhere would not.
        ASSERT_EQ(text.substr(text.size() - 3), "\t\r\n");
        const auto lines = test::SplitCrLf(text);
        ASSERT_EQ(lines.size(), 28u + n);
        // The date and time take 19 characters and the tab after them one, so the values start at
        // position 20. For n = 2 the rest is 2.000, 4.000 and 6.000.
        EXPECT_EQ(lines.back().substr(20), std::to_string(n) + ".000\t" + std::to_string(n * 2) + ".000\t" +
                                               std::to_string(n * 3) + ".000\t");
    }
    EXPECT_TRUE(recorder.IsActive());
}

TEST_F(RecorderTest, CommandsFollowTheRecordingState) {
    config.CompactFamily = InstrumentFamily::KorvaRunda;
    // Set to true so that both effects can be seen: a stop with no recording running must leave it
    // alone, and the start must switch it off.
    state.Commands.RealTimeDisplay = true;
    recorder.StopRecording(); // disabled: nothing happens
    EXPECT_TRUE(state.Commands.RealTimeDisplay);

    recorder.StartRecording(dir / "c.000", store);
    EXPECT_TRUE(recorder.IsActive());
    EXPECT_TRUE(state.Commands.StopSavingFile);
    EXPECT_FALSE(state.Commands.SaveFile);
    EXPECT_FALSE(state.Commands.OpenFile);
    EXPECT_FALSE(state.Commands.RealTimeDisplay);
    EXPECT_FALSE(ui.Busy());

    recorder.StopRecording();
    EXPECT_FALSE(recorder.IsActive());
    EXPECT_FALSE(state.Commands.StopSavingFile);
    EXPECT_TRUE(state.Commands.SaveFile);
    EXPECT_TRUE(state.Commands.OpenFile);
}

// The recorder does not create the missing folder. The attempt must end as if it had not been
// made: commands as before, no busy state left on, and one message with both the path and the
// system's reason.
TEST_F(RecorderTest, FileThatCannotBeCreatedIsReportedAndNothingChanges) {
    const auto path = dir / "missing" / "x.000";
    const RecordingStart start = recorder.StartRecording(path, store);
    EXPECT_FALSE(start.FileCreated);
    EXPECT_FALSE(recorder.IsActive());
    ASSERT_EQ(ui.Errors().size(), 1u);
    EXPECT_NE(ui.Errors()[0].find(path.string()), std::string::npos);
    EXPECT_NE(ui.Errors()[0].find("No such file"), std::string::npos);
    EXPECT_TRUE(state.Commands.SaveFile);
    EXPECT_FALSE(state.Commands.StopSavingFile);
    EXPECT_FALSE(ui.Busy());
}

#ifdef __linux__
TEST_F(RecorderTest, WriteFailureStopsTheRecordingWithOneMessage) {
    config.CompactFamily = InstrumentFamily::Vesk;
    store.DefineChannel("A");
    // The header fits the stream's buffer; the flush after it fails on a full device.
    const RecordingStart start = recorder.StartRecording("/dev/full", store);
    EXPECT_FALSE(recorder.IsActive());
    EXPECT_FALSE(start.Error.empty());
    ASSERT_EQ(ui.Errors().size(), 1u);
    EXPECT_NE(ui.Errors()[0].find("/dev/full"), std::string::npos);
    // The parser still accepts the line as a sample, since a lost recording does not stop the
    // acquisition. The recorder is no longer active, so the sample causes no second message.
    ASSERT_NO_FATAL_FAILURE(Receive({"1"}));
    EXPECT_EQ(ui.Errors().size(), 1u);
}
#endif

// ---- round trips -----------------------------------------------------------------------

class RoundTripTest : public RecorderTest {
protected:
    // Records the lines, stops, and opens the recorded file as "Open File" does. Callers
    // check HasFatalFailure(): a line the parser refused stops the test.
    DataFileResult RecordAndOpen(const std::filesystem::path& path, const std::vector<std::string>& lines,
                                 ChannelStore& opened, TInstrumentConfig& openedConfig) {
        // The file is opened with a state and a ui of its own and without a recorder, so opening
        // it cannot change those of the fixture. The stop has to come first, so that the recording
        // is finished before it is read.
        recorder.StartRecording(path, store);
        Receive(lines);
        recorder.StopRecording();
        AcquisitionState openState;
        test::RecordingUi openUi;
        return OpenDataFile(path, opened, openedConfig, openState, nullptr, clock, openUi);
    }
};

TEST_F(RoundTripTest, FamilyARecordingReadsBackWithTheSameChannelsAndValues) {
    for (const char* mode : {"CONT", "BURST"}) {
        SCOPED_TRACE(mode);
        // Both modes share one fixture, so the channels and samples of the first pass must go
        // before the second defines its own.
        store.Empty(RecordingDay(), 0);
        config.CompactFamily = InstrumentFamily::KorvaRunda;
        config.SamplingMode = mode;
        config.AverageMode = std::string(mode) == "BURST" ? "FIXED" : "NONE";
        DefineCtdChannels();
        store.DefineChannel("Calc. SALINITY", "PSU");
        store.DefineChannel("Calc. DENSITY", "KG/M3");
        store.DefineChannel("Calc. SOUND VELOCITY", "M/SEC");
        const bool burst = config.AverageMode == "FIXED";
        std::vector<std::string> lines;
        for (int i = 0; i < 5; ++i) {
            const std::string n = std::to_string(i);
            // For i = 2 the burst line is 2, a, 0.2, 12, b, 0.1, 22, c, 0.2, and the continuous
            // line leaves out the SD fields: 2, a, 12, b, 22, c. The lines carry only three
            // values; slots 3 to 5 belong to the "Calc." channels and are compared as the store
            // holds them.
            lines.push_back(burst ? n + "\ta\t0." + n + "\t1" + n + "\tb\t0.1\t2" + n + "\tc\t0.2"
                                  : n + "\ta\t1" + n + "\tb\t2" + n + "\tc");
        }
        ChannelStore opened;
        TInstrumentConfig openedConfig;
        const auto result = RecordAndOpen(dir / (std::string(mode) + ".000"), lines, opened, openedConfig);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_TRUE(result.Warnings.empty());
        EXPECT_EQ(opened.ChannelNames(), store.ChannelNames());
        for (int slot = 0; slot < 6; ++slot) {
            EXPECT_EQ(opened.ChannelUnit(slot), store.ChannelUnit(slot));
        }
        EXPECT_EQ(openedConfig.SamplingMode, mode);
        ASSERT_EQ(opened.SampleCount(), 5);
        for (int row = 0; row < 5; ++row) {
            for (int slot = 0; slot < 6; ++slot) {
                EXPECT_EQ(opened.Value(slot, row), store.Value(slot, row));
                // A continuous recording has no SD columns, so the opened store is expected to
                // show 0.000 instead.
                EXPECT_EQ(opened.SD(slot, row), burst ? store.SD(slot, row) : "0.000");
            }
            // The opened store gives date and time as two parts, while the live store's sample
            // time already includes the day. The tolerance of 1e-8 days is just under a
            // millisecond.
            EXPECT_NEAR(opened.SampleDate(row) + opened.SampleTime(row), store.SampleTime(row), 1e-8);
        }
    }
}

TEST_F(RoundTripTest, CompactRecordingReadsBackWithTheSameChannelsAndValues) {
    config.CompactFamily = InstrumentFamily::Vesk;
    config.InstrumentName = "VeskCTD";
    config.SerialNo = "5678";
    config.PressureUnit = "dBar";
    config.SamplingMode = "CONT";
    config.SampleRate = "1";
    store.DefineChannel("PRESSURE", "dBar");
    store.DefineChannel("TEMPERATURE", "C");
    store.DefineChannel("CONDUCTIVITY", "MS/CM");
    store.DefineChannel("Calc. SALINITY", "PSU");
    store.DefineChannel("Calc. DENSITY", "KG/M3");
    store.DefineChannel("Calc. SOUND VELOCITY", "M/SEC");
    ChannelStore opened;
    TInstrumentConfig openedConfig;
    const auto result =
        RecordAndOpen(dir / "c.txt", {"1.5\t15\t42.9", "2.5\t14.5\t43.1", "3\t14\t41"}, opened, openedConfig);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(result.Warnings.empty());
    EXPECT_EQ(openedConfig.InstrumentName, "VeskCTD");
    EXPECT_EQ(openedConfig.SerialNo, "5678");
    EXPECT_EQ(opened.ChannelNames(), store.ChannelNames());
    ASSERT_EQ(opened.SampleCount(), 3);
    for (int row = 0; row < 3; ++row) {
        for (int slot = 0; slot < 6; ++slot) {
            // The two fallback values differ on purpose: if neither text were a number, -1 and -2
            // would still lie too far apart to pass as equal.
            EXPECT_NEAR(ParseNumber(opened.Value(slot, row)).value_or(-1),
                        ParseNumber(store.Value(slot, row)).value_or(-2), 0.0015)
                << "slot " << slot << " row " << row;
        }
    }
}

// ---- with a file on display -------------------------------------------------------------

class FileDisplayRecordingTest : public RecorderTest {
protected:
    // Writes nine header lines and two usable samples with a line between them that is no data.
    // With the end marker, one more sample follows the ">" and must not be read, so both variants
    // show two samples.
    std::filesystem::path WriteCompactCtd(bool endMarker) {
        const auto path = dir / "source.txt";
        std::vector<std::string> lines = {"Now: 15/03/2024 10:00:00",
                                          "Battery Level: 12.5V",
                                          "VeskCTD: S/N 5678",
                                          "Site info: Quay",
                                          "Calibrated: 01/02/2023",
                                          "Latitude: 50",
                                          "Mode: M2",
                                          "Tare: 0",
                                          "Pressure units: dBar",
                                          "1\t15\t42.9",
                                          "bad",
                                          "2\t14\t42\t"};
        if (endMarker) {
            lines.push_back(">");
            lines.push_back("3\t14\t42");
        }
        test::WriteFileBytes(path, test::JoinCrLf(lines));
        return path;
    }
};

TEST_F(FileDisplayRecordingTest, CompactFileIsCopiedWithEveryChannelAppended) {
    for (bool endMarker : {false, true}) {
        SCOPED_TRACE(endMarker ? "ending at >" : "ending at the end of the file");
        const auto source = WriteCompactCtd(endMarker);
        OpenDataFile(source, store, config, state, &recorder, clock, ui);
        ASSERT_EQ(store.SampleCount(), 2);
        // The source lines carry three values, so slot 3 is the first channel that the file itself
        // does not contain. Its text is kept to find it again in the copy.
        const std::string shown = store.Value(3, 1);

        const auto copy = dir / "copy.txt";
        const RecordingStart start = recorder.StartRecording(copy, store);
        EXPECT_EQ(start.CopyEndedAtMarker, endMarker);
        // A copy that meets the end marker finishes the recording by itself, while one that
        // reaches the end of the file stays active until it is stopped. The stop command is
        // offered in both cases.
        EXPECT_EQ(recorder.IsActive(), !endMarker);
        EXPECT_TRUE(state.Commands.StopSavingFile);
        EXPECT_EQ(ui.Current(0), "Invalid Data Format");
        recorder.StopRecording();

        const auto lines = test::SplitCrLf(test::ReadFileBytes(copy));
        ASSERT_EQ(lines.size(), 11u);
        EXPECT_EQ(lines[0], "Now: 15/03/2024 10:00:00");
        EXPECT_EQ(lines[8], "Pressure units: dBar");
        // The copy keeps the source's own number text (1, not 1.000), puts the time in front and
        // adds the other channels behind.
        const std::string first = "15/03/2024 10:00:00\t1\t15\t42.9\t";
        EXPECT_EQ(lines[9].substr(0, first.size()), first);
        // 19 characters of date and time, a tab and the seven characters of "2, 14, 42" with their
        // tabs make 27.
        EXPECT_EQ(lines[10].substr(0, 27), "15/03/2024 10:00:00\t2\t14\t42");
        EXPECT_NE(lines[10].find("\t" + shown + "\t"), std::string::npos);
        // The store still shows the file as it was opened.
        EXPECT_EQ(store.SampleCount(), 2);
        EXPECT_EQ(store.Value(3, 1), shown);
    }
}

// Unlike a compact file, this kind is not copied: the recording starts and is active, but neither
// a header nor a sample is written.
TEST_F(FileDisplayRecordingTest, FamilyAFileOnDisplayGivesAnEmptyRecording) {
    const auto source = dir / "a.000";
    test::WriteFileBytes(source,
                         "Previous File Location :\t0\r\nExternal PSU Voltage :\t1\r\nDate / Time\tP;D\t\r\n"
                         "15/03/2024 10:00:00\t1\t\r\n");
    OpenDataFile(source, store, config, state, &recorder, clock, ui);
    const auto copy = dir / "copy.000";
    recorder.StartRecording(copy, store);
    EXPECT_TRUE(recorder.IsActive());
    EXPECT_EQ(test::ReadFileBytes(copy), "");
}

// The recorder is handed to OpenDataFile so that a running recording is ended before the store is
// used for the file. What was recorded stays complete: 28 header lines and one sample.
TEST_F(FileDisplayRecordingTest, OpeningAFileEndsTheRecordingFirst) {
    config.CompactFamily = InstrumentFamily::KorvaRunda;
    DefineCtdChannels();
    const auto path = dir / "r.000";
    recorder.StartRecording(path, store);
    ASSERT_NO_FATAL_FAILURE(Receive({"1\ta\t2\tb\t3\tc"}));
    OpenDataFile(WriteCompactCtd(false), store, config, state, &recorder, clock, ui);
    EXPECT_FALSE(recorder.IsActive());
    EXPECT_EQ(state.FileDisplayMode, 1);
    EXPECT_TRUE(state.Commands.RealTimeDisplay);
    EXPECT_FALSE(state.Commands.StopSavingFile);
    EXPECT_TRUE(state.Commands.OpenFile);
    EXPECT_EQ(test::SplitCrLf(test::ReadFileBytes(path)).size(), 29u);
    // Real-time lines change nothing while the file is displayed.
    EXPECT_EQ(parser.HandleLine("9\t9\t9"), DataLineOutcome::FileDisplayed);
}

// Leaving also ends a copy that is still active. The store loses its channels as well as its
// samples, so channels have to be defined again before live data can be stored.
TEST_F(FileDisplayRecordingTest, LeavingFileDisplayEmptiesTheStore) {
    OpenDataFile(WriteCompactCtd(false), store, config, state, &recorder, clock, ui);
    recorder.StartRecording(dir / "copy.txt", store);
    LeaveFileDisplay(store, state, &recorder, clock, ui);
    EXPECT_EQ(state.FileDisplayMode, 0);
    EXPECT_EQ(store.SampleCount(), 0);
    EXPECT_EQ(store.ChannelCount(), 0);
    EXPECT_FALSE(recorder.IsActive());
    EXPECT_FALSE(state.Commands.RealTimeDisplay);
    EXPECT_TRUE(state.Commands.SaveFile);
    EXPECT_EQ(ui.Current(1), "RealTime Data");
}

// Channels are defined first to show that the store is emptied even when the file cannot be read.
// The display still changes to file mode, so LeaveFileDisplay is needed to get back from a failed
// opening too.
TEST_F(FileDisplayRecordingTest, UnreadableFileIsReportedAndTheStoreStaysEmpty) {
    DefineCtdChannels();
    const auto result = OpenDataFile(dir / "gone.txt", store, config, state, &recorder, clock, ui);
    EXPECT_FALSE(result.Opened);
    ASSERT_EQ(ui.Errors().size(), 1u);
    EXPECT_NE(ui.Errors()[0].find("gone.txt"), std::string::npos);
    EXPECT_EQ(store.ChannelCount(), 0);
    EXPECT_EQ(state.FileDisplayMode, 1);
    EXPECT_EQ(store.WindowChannelMasks.size(), 1u);
}

TEST_F(FileDisplayRecordingTest, ProfileFilesSwitchThePlainDisplaysOff) {
    auto path = dir / "p.txt";
    std::string text = test::ReadFileBytes(WriteCompactCtd(false));
    // The new mode text has the same eight characters, so the rest of the file stays as it was.
    text.replace(text.find("Mode: M2"), 8, "Mode: P1");
    test::WriteFileBytes(path, text);
    OpenDataFile(path, store, config, state, &recorder, clock, ui);
    EXPECT_FALSE(state.PlainDisplaysEnabled);
    // Opening an ordinary file afterwards must switch the displays on again, so the flag is set at
    // each opening and not only cleared.
    OpenDataFile(WriteCompactCtd(false), store, config, state, &recorder, clock, ui);
    EXPECT_TRUE(state.PlainDisplaysEnabled);
}

} // namespace
} // namespace halvane

namespace halvane {
namespace {

// The exchange's interface as the protocol declares it, for the adapter.
class ExchangeDataLines {
public:
    virtual ~ExchangeDataLines() = default;
    virtual void OnDataLine(const std::string& line) = 0;
};

// The lines enter through the interface, as the exchange would send them, and the adapter passes
// them on to the chain. The line "12:00:00" is no data: it must add neither a sample to the store
// nor a line to the file. The clock is not moved, so both samples carry 08:00:00.
TEST(RealTimeChain, LinesFromTheExchangeAreStoredAndRecorded) {
    ChannelStore store;
    store.Empty(EncodeDate(2024, 3, 15), 0);
    store.DefineChannel("PRESSURE", "DBAR");
    TInstrumentConfig config;
    config.CompactFamily = InstrumentFamily::Vesk;
    AcquisitionState state;
    FixedClock clock(EncodeDate(2024, 3, 15) + EncodeTime(8, 0, 0));
    test::RecordingUi ui;
    test::TempFolder dir;
    RealTimeChain chain(store, config, state, clock, ui);
    DataLineAdapter<ExchangeDataLines> adapter(chain);
    ExchangeDataLines& exchange = adapter;

    chain.Recording().StartRecording(dir / "log.txt", store);
    exchange.OnDataLine("1.5");
    exchange.OnDataLine("12:00:00");
    EXPECT_EQ(adapter.LastOutcome(), DataLineOutcome::NotData);
    exchange.OnDataLine("2.5");
    chain.Recording().StopRecording();

    EXPECT_EQ(store.SampleCount(), 2);
    const auto lines = test::SplitCrLf(test::ReadFileBytes(dir / "log.txt"));
    ASSERT_EQ(lines.size(), 11u); // nine header lines and the two samples
    EXPECT_EQ(lines[9], "15/03/2024 08:00:00\t1.500\t");
    EXPECT_EQ(lines[10], "15/03/2024 08:00:00\t2.500\t");
}

} // namespace
} // namespace halvane
