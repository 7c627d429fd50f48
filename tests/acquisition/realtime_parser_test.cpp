/*
 * Feeds single lines of text to RealTimeParser::HandleLine and checks the outcome it returns
 * together with what the line left in the store, the status panels and the sinks. The fixture
 * wires one parser to a store, a configuration, a fixed clock, a recording UI and a fan-out; a
 * test defines channels and sets the instrument family first, then hands over lines. An accepted
 * line becomes a new row and goes on to the sinks, while a refused one must leave the sample count
 * alone. The last two tests need no parser and check the plausible ranges and which outcomes
 * finish an exchange.
 */
#include "acquisition/realtime_line_check.h"
#include "acquisition/realtime_parser.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/number_format.h"
#include "support/recording_ui.h"

namespace halvane {
namespace {

// A function, not a constant: the day count must not depend on the order in which
// globals of different files are initialised.
DateTime Now() {
    return EncodeDate(2024, 3, 15) + EncodeTime(10, 20, 30, 250);
}

// Records the order in which sinks are served and what they saw.
class LoggingSink final : public SampleSink {
public:
    // The log is held by reference and shared by several sinks, so its entries show the order
    // across them. It must outlive each sink.
    LoggingSink(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
    void OnSample(const ChannelStore& store) override {
        // Reads the newest row, so the sample must already be counted when the sinks are called.
        log_.push_back(name_ + ":" + store.Value(0, store.SampleCount() - 1));
    }

private:
    std::string name_;
    std::vector<std::string>& log_;
};

class RealTimeParserTest : public ::testing::Test {
protected:
    RealTimeParserTest() : clock(Now()), parser(store, config, state, clock, ui, fanOut) {
        store.Empty(EncodeDate(2024, 3, 15), 0);
    }

    // Slots follow the order of the names. MeasuredChannelCount is left unset, and the family-A
    // lines used with such stores pass even though their unit fields do not say U;
    // DamagedDataLines sets the count and expects a wrong unit to be refused.
    void DefineChannels(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            store.DefineChannel(name, "U");
        }
    }

    ChannelStore store;
    TInstrumentConfig config;
    AcquisitionState state;
    FixedClock clock;
    test::RecordingUi ui;
    SampleFanOut fanOut;
    // Declared last because members are built in this order and the parser is given the ones
    // above. It follows later changes to config and state, which is why tests may set them after
    // construction.
    RealTimeParser parser;
};

// One line with the settings it arrives under. compact is 0 for family A and 1 for the compact
// series. Empty values go with an outcome other than Sample, and empty sds mean that no SD is
// checked.
struct LineCase {
    const char* name;
    int compact;
    const char* mode;
    const char* average;
    const char* loggerVersion;
    std::string line;
    DataLineOutcome outcome;
    std::vector<std::string> values; // slots 0.. of the new sample
    std::vector<std::string> sds;
};

TEST_F(RealTimeParserTest, DataLinesFillSlotsByPosition) {
    // The settings decide how many fields a channel takes. Family A has value and unit, so
    // "+12.345\tA\t7.2\tB" gives fields 0 and 2. BURST with FIXED adds an SD: in
    // "1\tx\t0.1\t2\ty\t0.2" the values are fields 0 and 3, the SDs fields 2 and 5. The compact
    // series has bare values, or value and SD in BURST with FIXED, and the tide gauge version
    // skips one field after each value.
    const std::vector<LineCase> cases = {
        {"family A, skipped fields",
         0,
         "CONT",
         "NONE",
         "",
         "+12.345\tA\t7.2\tB",
         DataLineOutcome::Sample,
         {"12.345", "7.200"},
         {}},
        {"family A, prompt character removed",
         0,
         "CONT",
         "NONE",
         "",
         ">1.5\tA\t-2\tB",
         DataLineOutcome::Sample,
         {"1.500", "-2.000"},
         {}},
        {"family A, value pairs in BURST with FIXED",
         0,
         "BURST",
         "FIXED",
         "",
         "1\tx\t0.1\t2\ty\t0.2",
         DataLineOutcome::Sample,
         {"1.000", "2.000"},
         {"0.100", "0.200"}},
        {"family A, BURST without FIXED has no pairs",
         0,
         "BURST",
         "NONE",
         "",
         "1\tx\t2\ty",
         DataLineOutcome::Sample,
         {"1.000", "2.000"},
         {"0.000", "0.000"}},
        {"family A, trailing blanks and CR trimmed",
         0,
         "CONT",
         "NONE",
         "",
         "  3\tA\t4\tB \r\n",
         DataLineOutcome::Sample,
         {"3.000", "4.000"},
         {}},
        {"family A, letter in a value",
         0,
         "CONT",
         "NONE",
         "",
         "1\tA\t7x\tB",
         DataLineOutcome::Rejected,
         {},
         {}},
        {"compact series",
         1,
         "CONT",
         "NONE",
         "",
         "10.5\t20.25",
         DataLineOutcome::Sample,
         {"10.500", "20.250"},
         {}},
        {"compact series, tide gauge skips a field",
         1,
         "CONT",
         "NONE",
         "VESK 3816620 V1",
         "1.25\tq\t2\tr",
         DataLineOutcome::Sample,
         {"1.250", "2.000"},
         {}},
        {"compact series, BURST with FIXED",
         1,
         "BURST",
         "FIXED",
         "",
         "5\t0.5\t6\t0.25",
         DataLineOutcome::Sample,
         {"5.000", "6.000"},
         {"0.500", "0.250"}},
        {"compact series, clock line", 1, "CONT", "NONE", "", "12:00:01", DataLineOutcome::NotData, {}, {}},
        {"compact series, banner", 1, "CONT", "NONE", "", "VeskCTD ready", DataLineOutcome::NotData, {}, {}},
        {"compact series, ETX inside", 1, "CONT", "NONE", "", "1\t\x03\t2", DataLineOutcome::NotData, {}, {}},
        {"compact series, empty line", 1, "CONT", "NONE", "", " \t ", DataLineOutcome::NotData, {}, {}},
        {"compact series, letter in a value",
         1,
         "CONT",
         "NONE",
         "",
         "1\tz",
         DataLineOutcome::Rejected,
         {},
         {}},
        {"compact series, missing SD",
         1,
         "BURST",
         "FIXED",
         "",
         "5\t0.5\t6",
         DataLineOutcome::Rejected,
         {},
         {}},
        {"instrument error", 0, "CONT", "NONE", "", "ERROR", DataLineOutcome::InstrumentError, {}, {}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        store.Empty(EncodeDate(2024, 3, 15), 0);
        // As many channels as the line gives values (a third one stays empty).
        const std::size_t channels = c.values.empty() ? 2 : c.values.size();
        for (std::size_t i = 0; i < channels; ++i) {
            store.DefineChannel(std::string(1, static_cast<char>('A' + i)), "U");
        }
        // Takes the slot after the measured ones. A compact line with two fields is still whole
        // although three channels are defined.
        store.DefineChannel("Calc. EXTRA", "U");
        config.CompactFamily = FamilyFromCompact(c.compact == 1);
        config.SamplingMode = c.mode;
        config.AverageMode = c.average;
        config.LoggerVersion = c.loggerVersion;

        EXPECT_EQ(parser.HandleLine(c.line), c.outcome);
        if (c.outcome != DataLineOutcome::Sample) {
            EXPECT_EQ(store.SampleCount(), 0);
            continue;
        }
        // The checks below read row 0, so it has to exist. A failure here leaves the whole test,
        // not just this case.
        ASSERT_EQ(store.SampleCount(), 1);
        for (std::size_t slot = 0; slot < c.values.size(); ++slot) {
            // The store hands back text, and without a format of its own a slot shows three
            // decimals: 7.2 is read back as "7.200".
            EXPECT_EQ(store.Value(static_cast<int>(slot), 0), c.values[slot]) << "slot " << slot;
        }
        // A slot without a field keeps what the row held (here the calculated one).
        EXPECT_EQ(store.Value(static_cast<int>(c.values.size()), 0), "0.000");
        for (std::size_t slot = 0; slot < c.sds.size(); ++slot) {
            EXPECT_EQ(store.SD(static_cast<int>(slot), 0), c.sds[slot]) << "slot " << slot;
        }
        // The line carries no time of its own. Both fields come from the clock and hold the full
        // date plus time of day.
        EXPECT_DOUBLE_EQ(store.SampleDate(0), Now());
        EXPECT_DOUBLE_EQ(store.SampleTime(0), Now());
    }
}

TEST_F(RealTimeParserTest, ValuesTakeTheSlotFormat) {
    DefineChannels({"A"});
    // The format is set before the line arrives and shapes the stored text: one decimal gives
    // "2.0" where the default would give three.
    store.SetChannelFormat(0, "###0.0");
    config.CompactFamily = InstrumentFamily::Vesk;
    ASSERT_EQ(parser.HandleLine("2.0005"), DataLineOutcome::Sample);
    EXPECT_EQ(store.Value(0, 0), "2.0");
}

TEST_F(RealTimeParserTest, ReceivedLineAndErrorAreShownInPanelOne) {
    DefineChannels({"A"});
    config.CompactFamily = InstrumentFamily::Vesk;
    parser.HandleLine("1.5\r\n");
    // The line end is stripped before the text is shown. An instrument error may carry more text
    // after the word, and the panel then shows a fixed message instead of the line.
    EXPECT_EQ(ui.Current(1), "1.5");
    parser.HandleLine("ERROR 12");
    EXPECT_EQ(ui.Current(1), "ERROR!");
}

TEST_F(RealTimeParserTest, FamilyALineWithoutTabStillCountsWithTheTextsTheRowHeld) {
    DefineChannels({"A"});
    config.CompactFamily = InstrumentFamily::KorvaRunda;
    EXPECT_EQ(parser.HandleLine("12.5"), DataLineOutcome::Sample);
    EXPECT_EQ(store.SampleCount(), 1);
    // With no tab in the line, 12.5 is not taken as a value: the row is counted, but slot 0 keeps
    // its "0.000".
    EXPECT_EQ(store.Value(0, 0), "0.000");
}

TEST_F(RealTimeParserTest, LinesAreIgnoredWhileAFileIsDisplayed) {
    DefineChannels({"A"});
    // Both families must stop at this state before they touch the store, so that live values do
    // not mix with those of the displayed file.
    state.FileDisplayMode = 1;
    for (int compact : {0, 1}) {
        config.CompactFamily = FamilyFromCompact(compact == 1);
        EXPECT_EQ(parser.HandleLine("1.0\tA\t2.0\tB"), DataLineOutcome::FileDisplayed);
    }
    EXPECT_EQ(store.SampleCount(), 0);
    EXPECT_EQ(store.Value(0, 0), "0.000");
}

TEST_F(RealTimeParserTest, FieldsBeyondThirtyChannelsNeverReachTheStore) {
    for (int i = 0; i < MaxChannels; ++i) {
        store.DefineChannel("CH" + std::to_string(i));
    }
    std::string compact;
    std::string familyA;
    for (int i = 0; i < 40; ++i) {
        compact += std::to_string(i) + "\t";
        familyA += std::to_string(i) + "\tx\t";
    }
    // The compact line now has 41 fields for 30 channels. The family-A line has 40 pairs, of which
    // the pair at fields 58 and 59 fills slot 29, the last one.
    compact += "41";
    // More values than channels: the compact line is damaged; the family-A store here has
    // no measured-channel count to check against, and reads only the first thirty.
    config.CompactFamily = InstrumentFamily::Vesk;
    EXPECT_EQ(parser.HandleLine(compact), DataLineOutcome::Rejected);
    config.CompactFamily = InstrumentFamily::KorvaRunda;
    ASSERT_EQ(parser.HandleLine(familyA), DataLineOutcome::Sample);
    EXPECT_EQ(store.SampleCount(), 1);
    EXPECT_EQ(store.Value(29, 0), "29.000");
}

TEST_F(RealTimeParserTest, ConductivityAddsDerivedChannels) {
    store.DefineChannel("PRESSURE", "DBAR");
    store.DefineChannel("TEMPERATURE", "C");
    store.DefineChannel("CONDUCTIVITY", "MS/CM");
    store.DefineChannel("Calc. SALINITY", "PSU");
    store.DefineChannel("Calc. DENSITY", "KG/M3");
    store.DefineChannel("Calc. SOUND VELOCITY", "M/SEC");
    config.CompactFamily = InstrumentFamily::Vesk;
    // Standard sea water: 42.914 mS/cm at 15 degrees and 0 dbar is salinity 35.
    ASSERT_EQ(parser.HandleLine("0\t15\t42.914"), DataLineOutcome::Sample);
    // The line fills slots 0 to 2 and the parser computes slots 3 to 5 from them. value_or(0)
    // turns unreadable text into a plain mismatch with 35. Density and sound velocity are only
    // checked for having left their initial text.
    EXPECT_NEAR(ParseNumber(store.Value(3, 0)).value_or(0), 35.0, 0.01);
    EXPECT_NE(store.Value(4, 0), "0.000");
    EXPECT_NE(store.Value(5, 0), "0.000");
}

TEST_F(RealTimeParserTest, FullStoreDropsTheOldestSample) {
    DefineChannels({"A"});
    config.CompactFamily = InstrumentFamily::Vesk;
    for (int i = 0; i < SampleCapacity + 5; ++i) {
        ASSERT_EQ(parser.HandleLine(std::to_string(i)), DataLineOutcome::Sample);
    }
    // The lines carry the values 0 to SampleCapacity + 4. Six of them are dropped, 0 to 5, so the
    // oldest row holds 6 and the full store settles at one sample below its capacity.
    EXPECT_EQ(store.SampleCount(), SampleCapacity - 1);
    EXPECT_EQ(store.Value(0, 0), "6.000");
    EXPECT_EQ(store.Value(0, SampleCapacity - 2), std::to_string(SampleCapacity + 4) + ".000");
}

TEST_F(RealTimeParserTest, RecorderIsServedFirstThenDisplaysNewestFirst) {
    std::vector<std::string> log;
    LoggingSink recorder("recorder", log);
    LoggingSink first("window1", log);
    LoggingSink second("window2", log);
    // The sinks and the pump counter are locals that the fixture's fan-out keeps using, so no line
    // may be handled once this test body has ended.
    fanOut.SetRecorder(&recorder);
    fanOut.AddDisplay(&first);
    fanOut.AddDisplay(&second);
    int pumps = 0;
    fanOut.SetMessagePump([&] { ++pumps; });
    DefineChannels({"A"});
    config.CompactFamily = InstrumentFamily::Vesk;

    parser.HandleLine("4.5");
    parser.HandleLine("nope");

    // The displays were added as window1, window2 and are served in reverse, after the recorder.
    // The refused line "nope" reaches no sink and does not run the pump, hence one pump call for
    // two lines.
    EXPECT_EQ(log, (std::vector<std::string>{"recorder:4.500", "window2:4.500", "window1:4.500"}));
    EXPECT_EQ(pumps, 1);
}

// A window that closes itself while it updates must not stop the others.
class ClosingSink final : public SampleSink {
public:
    ClosingSink(SampleFanOut& fanOut, int& calls) : fanOut_(fanOut), calls_(calls) {}
    void OnSample(const ChannelStore&) override {
        ++calls_;
        // Changes the list of displays from inside the call that is serving it, so the fan-out has
        // to cope with an entry vanishing at that moment.
        fanOut_.RemoveDisplay(this);
    }

private:
    SampleFanOut& fanOut_;
    int& calls_;
};

TEST_F(RealTimeParserTest, DisplayClosingDuringUpdateLeavesTheOthersServed) {
    int calls = 0;
    ClosingSink a(fanOut, calls);
    ClosingSink b(fanOut, calls);
    fanOut.AddDisplay(&a);
    fanOut.AddDisplay(&b);
    DefineChannels({"A"});
    config.CompactFamily = InstrumentFamily::Vesk;
    parser.HandleLine("1");
    parser.HandleLine("2");
    // Each sink counts one call and then removes itself, so two lines give two calls in total and
    // leave no display behind.
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(fanOut.Displays().empty());
}

TEST_F(RealTimeParserTest, FileOpenedWhileMessagesRunAbandonsTheHalfFilledSample) {
    DefineChannels({"A"});
    config.CompactFamily = InstrumentFamily::Vesk;
    // This pump belongs to the parser and runs inside HandleLine, before the row is counted. The
    // callback acts like a file being opened at that moment: it switches the mode and empties the
    // store. The mode seen on entry is then out of date, so it has to be looked at again before
    // the sample is counted.
    parser.SetMessagePump([&] {
        state.FileDisplayMode = 1;
        store.Empty(0, 0);
    });
    EXPECT_EQ(parser.HandleLine("1.0"), DataLineOutcome::FileDisplayed);
    EXPECT_EQ(store.SampleCount(), 0);
}

// Lines of a KORVA CTD (value, unit per channel) and a Vesk CTD (values only), damaged
// the ways a link damages them: a byte lost or changed, a line cut short or run into the
// next. None may become a sample.
class DamagedDataLines : public RealTimeParserTest {
protected:
    void DefineCtd(int compact) {
        store.Empty(EncodeDate(2024, 3, 15), 0);
        store.DefineChannel("PRESSURE", "DBAR");
        store.DefineChannel("TEMPERATURE", "C");
        store.DefineChannel("CONDUCTIVITY", "MS/CM");
        // Three of the six channels come from the line, the others are calculated. A whole
        // family-A line therefore has six fields, value and unit for each channel, and a whole
        // compact line has three.
        store.MeasuredChannelCount = 3;
        store.DefineChannel("Calc. SALINITY", "PSU");
        store.DefineChannel("Calc. DENSITY", "KG/M3");
        store.DefineChannel("Calc. SOUND VELOCITY", "M/SEC");
        config.CompactFamily = FamilyFromCompact(compact == 1);
        config.SamplingMode = "CONT";
        config.AverageMode = "NONE";
    }
};

TEST_F(DamagedDataLines, AreReportedAndNeverCounted) {
    struct Case {
        const char* name;
        int compact;
        const char* line;
        DataLineOutcome outcome;
    };
    // The literal with the changed digit is split after \xb5 because a hex escape takes in all hex
    // digits that follow, and would swallow the 8. "1e3" is a number elsewhere but not in a data
    // line. "1.28317.965" fails both by its second point and by leaving two fields instead of
    // three.
    const std::vector<Case> cases = {
        {"A whole line", 0, "+0.299\tDBAR\t+17.9658\tC\t+44.8112\tMS/CM", DataLineOutcome::Sample},
        {"A unit run into its value", 0, "+0.299\tDBAR\t+17.9658\tC\t+44.8112MS/CM",
         DataLineOutcome::Rejected},
        {"A cut short", 0, "+0.299\tDBAR\t+17.9658", DataLineOutcome::Rejected},
        {"A extra field", 0, "+0.299\tDBAR\t+17.9658\tC\t+44.8112\tMS/CM\t+1.0", DataLineOutcome::Rejected},
        {"A wrong unit", 0, "+0.299\tDBAR\t+17.9658\tF\t+44.8112\tMS/CM", DataLineOutcome::Rejected},
        {"A changed digit", 0,
         "+0.299\tDBAR\t+17.9\xb5"
         "8\tC\t+44.8112\tMS/CM",
         DataLineOutcome::Rejected},
        {"A empty value", 0, "+0.299\tDBAR\t\tC\t+44.8112\tMS/CM", DataLineOutcome::Rejected},
        {"B whole line", 1, "1.283\t17.965\t44.811", DataLineOutcome::Sample},
        {"B lost separator", 1, "1.28317.965\t44.811", DataLineOutcome::Rejected},
        {"B missing field", 1, "1.283\t17.965", DataLineOutcome::Rejected},
        {"B extra field", 1, "1.283\t17.965\t44.811\t1514.693", DataLineOutcome::Rejected},
        {"B exponent", 1, "1.283\t1e3\t44.811", DataLineOutcome::Rejected},
        {"B two points", 1, "1.283\t17.9.65\t44.811", DataLineOutcome::Rejected},
    };
    long long rejected = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DefineCtd(c.compact);
        // Clears the panels so that a message from the case before cannot satisfy the check below.
        ui.Clear();
        EXPECT_EQ(parser.HandleLine(c.line), c.outcome);
        if (c.outcome == DataLineOutcome::Rejected) {
            ++rejected;
            EXPECT_EQ(store.SampleCount(), 0);
            EXPECT_EQ(ui.Current(0), "Invalid Data Format");
        } else {
            EXPECT_EQ(store.SampleCount(), 1);
        }
    }
    // The parser's counter runs on across all cases, since redefining the channels does not reset
    // it. Two of the thirteen lines are whole, so eleven are counted.
    EXPECT_EQ(parser.InvalidLines(), rejected);
}

TEST_F(DamagedDataLines, ImplausibleValuesAreFlaggedButKept) {
    DefineCtd(1);
    // A decimal point lost from the temperature.
    EXPECT_EQ(parser.HandleLine("1.283\t17965\t44.811"), DataLineOutcome::Sample);
    EXPECT_EQ(store.SampleCount(), 1);
    EXPECT_EQ(parser.ImplausibleSamples(), 1);
    // rfind with position 0 matches only at the start, so this checks the beginning of the message
    // and leaves the rest open.
    EXPECT_EQ(ui.Current(0).rfind("Implausible Value: TEMPERATURE", 0), 0u) << ui.Current(0);
    EXPECT_EQ(parser.HandleLine("-3.0\t10\t30"), DataLineOutcome::Sample);
    EXPECT_EQ(parser.HandleLine("-11.0\t10\t30"), DataLineOutcome::Sample);
    EXPECT_EQ(parser.HandleLine("1\t10\t130"), DataLineOutcome::Sample);
    // The pressure of -3.0 lies above the lower limit of -10 and is not flagged, while -11.0 is.
    // With the lost decimal point and the conductivity of 130, three of the four samples are
    // flagged, and all four are kept.
    EXPECT_EQ(parser.ImplausibleSamples(), 3);
}

TEST(PlausibleRanges, FollowTheChannelRoleAndUnit) {
    ChannelStore store;
    store.DefineChannel("PRESSURE", "DBAR");
    store.DefineChannel("TEMPERATURE", "F");
    store.DefineChannel("SOUND VELOCITY", "M/SEC");
    store.DefineChannel("CONDUCTIVITY", "S/M");
    const auto pressure = PlausibleRangeOf(store, 0);
    ASSERT_TRUE(pressure);
    EXPECT_EQ(pressure->low, -10.0);
    const auto fahrenheit = PlausibleRangeOf(store, 1);
    ASSERT_TRUE(fahrenheit);
    // Limits are given in the channel's own unit: 113 degrees Fahrenheit is 45 degrees Celsius.
    EXPECT_EQ(fahrenheit->high, 113.0);
    EXPECT_EQ(PlausibleRangeOf(store, 2)->low, 1300.0);
    // The same water reads 42.914 in mS/cm but 4.2914 in S/m, so limits meant for one unit would
    // misjudge the other. An empty result means no judgement.
    EXPECT_FALSE(PlausibleRangeOf(store, 3)) << "a unit the guard does not know is not judged";
}

// A refused line finishes the exchange although it gave no sample, because a damaged data line is
// still a data line. A banner or clock line is not, so waiting goes on after it.
TEST(DataLineOutcomes, OnlyNotDataAndErrorLeaveTheExchangeOpen) {
    EXPECT_TRUE(FinishesExchange(DataLineOutcome::Sample));
    EXPECT_TRUE(FinishesExchange(DataLineOutcome::Rejected));
    EXPECT_TRUE(FinishesExchange(DataLineOutcome::FileDisplayed));
    EXPECT_FALSE(FinishesExchange(DataLineOutcome::NotData));
    EXPECT_FALSE(FinishesExchange(DataLineOutcome::InstrumentError));
}

} // namespace
} // namespace halvane
