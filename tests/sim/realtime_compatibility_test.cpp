// The data lines of the simulated instruments go through the program's real-time parser
// as samples, and everything else a running instrument prints is left out.

#include "model_harness.h"
#include "sim/family_a_instrument.h"
#include "sim/family_b_instrument.h"

#include "acquisition/realtime_parser.h"
#include "core/number_format.h"
#include "support/recording_status.h"

#include <gtest/gtest.h>

#include <map>

namespace halvane::sim {
namespace {

using testing::AtBaud;

// The receiving half of a test: a test sets the configuration and defines the channels first, then
// feeds instrument output and reads values back from the store.
struct PcSide {
    PcSide() : parser(store, config, state, clock, status, fanOut) {}

    // Splits the output into lines the way the line matcher does (each ending in CR LF)
    // and counts the parser's outcomes.
    std::map<DataLineOutcome, int> Feed(const std::string& output) {
        std::map<DataLineOutcome, int> outcomes;
        std::size_t start = 0;
        while (true) {
            // Text after the last line break is not fed, so a line cut off by the end of a run
            // goes uncounted.
            const auto end = output.find("\r\n", start);
            if (end == std::string::npos) {
                break;
            }
            ++outcomes[parser.HandleLine(output.substr(start, end + 2 - start))];
            start = end + 2;
        }
        return outcomes;
    }
    // A cell that does not parse reads as -999, which the tolerance checks below reject.
    double Value(int slot, int row) const { return ParseNumber(store.Value(slot, row)).value_or(-999.0); }
    double Deviation(int slot, int row) const { return ParseNumber(store.SD(slot, row)).value_or(-999.0); }

    ChannelStore store;
    TInstrumentConfig config;
    AcquisitionState state;
    FixedClock clock{EncodeDate(2025, 6, 2)};
    test::IgnoredStatus status;
    SampleFanOut fanOut;
    // Declared last, since it is built from the members above and members are constructed in the
    // order of declaration.
    RealTimeParser parser;
};

TEST(RealTimeCompatibility, FamilyALinesBecomeSamplesIncludingThePromptedFirstLine) {
    FamilyAInstrument ctd(*FamilyAPreset("ctd"), AtBaud(19200));
    testing::ModelHarness instrument(ctd, 19200);
    PcSide pc;
    pc.config.CompactFamily = InstrumentFamily::KorvaRunda;
    // The order of definition gives the slots used below: pressure 0, temperature 1, conductivity
    // 2.
    pc.store.DefineChannel("PRESSURE", "DBAR");
    pc.store.DefineChannel("TEMPERATURE", "C");
    pc.store.DefineChannel("CONDUCTIVITY", "MS/CM");

    instrument.Send("#028\r\n");
    const auto outcomes = pc.Feed(instrument.RunFor(5500));
    EXPECT_EQ(outcomes.at(DataLineOutcome::Sample), 5);
    // One kind of outcome in total, so no line of the run, the first included, was turned away.
    EXPECT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(pc.store.SampleCount(), 5);
    EXPECT_NEAR(pc.Value(0, 0), 0.3, 0.05);
    EXPECT_NEAR(pc.Value(1, 0), 17.9, 0.5);
    // Rows count from 0, so row 4 is the last of the five samples.
    EXPECT_NEAR(pc.Value(2, 4), 44.8, 1.0);
}

TEST(RealTimeCompatibility, FamilyAAveragedBurstsFillValuesAndDeviations) {
    FamilyAInstrument ctd(*FamilyAPreset("ctd"), AtBaud(19200));
    testing::ModelHarness instrument(ctd, 19200);
    ASSERT_EQ(instrument.Ask("#003;BURST;2;4;10;FIXED;1"), "OK");
    PcSide pc;
    pc.config.CompactFamily = InstrumentFamily::KorvaRunda;
    // Set by hand to match the command above, as nothing passes the instrument's settings to the
    // PC side here.
    pc.config.SamplingMode = "BURST";
    pc.config.AverageMode = "FIXED";
    pc.store.DefineChannel("PRESSURE", "DBAR");
    pc.store.DefineChannel("TEMPERATURE", "C");
    pc.store.DefineChannel("CONDUCTIVITY", "MS/CM");

    instrument.Send("#028\r\n");
    // 22 s of virtual time bring two averaged samples, so rows 0 and 1 are filled.
    const auto outcomes = pc.Feed(instrument.RunFor(22000));
    EXPECT_EQ(outcomes.at(DataLineOutcome::Sample), 2);
    EXPECT_NEAR(pc.Value(0, 1), 1.05, 0.1);
    EXPECT_NEAR(pc.Deviation(0, 1), 0.65, 0.1); // on its way down during the second burst
    // Fails on the -999 that stands for a missing deviation.
    EXPECT_GE(pc.Deviation(2, 0), 0.0);
}

TEST(RealTimeCompatibility, CompactSeriesBannerAndClockLinesAreNotData) {
    FamilyBInstrument svp(*FamilyBPreset("vesk-svp"), AtBaud(115200));
    testing::ModelHarness instrument(svp, 115200);
    PcSide pc;
    pc.config.CompactFamily = InstrumentFamily::Vesk;
    pc.store.DefineChannel("PRESSURE", "DBAR");
    pc.store.DefineChannel("TEMPERATURE", "C");
    pc.store.DefineChannel("SOUND VELOCITY", "M/SEC");

    // The paced sending also returns output, which is kept because the run may start speaking in
    // the 200 ms after the last character.
    std::string out = instrument.SendPaced("M1\r\n", 200);
    out += instrument.RunFor(4000);
    const auto outcomes = pc.Feed(out);
    EXPECT_EQ(outcomes.at(DataLineOutcome::NotData), 3); // empty line, banner, start time
    EXPECT_EQ(outcomes.at(DataLineOutcome::Sample), 4);
    EXPECT_NEAR(pc.Value(2, 0), 1512.0, 6.0);
}

TEST(RealTimeCompatibility, TideGaugeExtraFieldIsSkippedAndDeviationKept) {
    FamilyBConfig config = *FamilyBPreset("vesk-tide");
    // Changes this test's copy of the preset, and has to come before the instrument is built from
    // it.
    config.settings.averageBursts = true;
    FamilyBInstrument tide(config, AtBaud(115200));
    testing::ModelHarness instrument(tide, 115200);
    PcSide pc;
    pc.config.CompactFamily = InstrumentFamily::Vesk;
    pc.config.LoggerVersion = config.loggerVersion;
    pc.config.SamplingMode = "BURST";
    pc.config.AverageMode = "FIXED";
    pc.store.DefineChannel("PRESSURE", "DBAR");

    std::string out = instrument.SendPaced("B1\r\n", 200);
    out += instrument.RunFor(100000);
    const auto outcomes = pc.Feed(out);
    EXPECT_EQ(outcomes.at(DataLineOutcome::Sample), 2);
    EXPECT_NEAR(pc.Value(0, 0), 9.6, 0.3);
    EXPECT_LT(pc.Deviation(0, 0), 0.1);
    // Needed beside the upper limit, which a missing deviation, read as -999, would pass.
    EXPECT_GE(pc.Deviation(0, 0), 0.0);
}

} // namespace
} // namespace halvane::sim
