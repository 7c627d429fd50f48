// Full reads, writes with read-back, runs and baud changes against the simulated
// instruments of both families, on the virtual clock.

#include <gtest/gtest.h>

#include <chrono>

#include "model_fixture.h"

namespace halvane::test {
namespace {

// Builds a simulated instrument from a preset or an altered recipe, connects to it through the
// session, and compares what the engine stored with what that instrument should report. The
// fixture constructs the instrument, so a recipe's code, rate and faults must be set before the
// fixture exists. Tests that write, erase, run or change the baud rate first make a successful
// full read, which identifies the family and fills the configuration they then alter. Their effect
// is judged by reading again or by asking the simulated instrument for its state.
struct PresetCase {
    const char* preset;
    int compactFamily;
    const char* code;
    const char* name;
    int directReadingOnly;
    std::vector<std::string> channels;
};

// Only passes the preset case to the test; the instrument itself is built anew in each test body.
class PresetRead : public ::testing::TestWithParam<PresetCase> {};

TEST_P(PresetRead, FullReadDefinesTheChannelsWithoutErrors) {
    const PresetCase& c = GetParam();
    ModelFixture f(Preset(c.preset));
    ASSERT_TRUE(f.session.ChooseLinkType("RS232"));
    const auto realStart = std::chrono::steady_clock::now();
    const ConnectResult result = f.session.Communicate();
    // Bounds real time, not virtual time: a full read has to finish without any wait that really
    // sleeps.
    EXPECT_LT(std::chrono::steady_clock::now() - realStart, std::chrono::seconds(1));

    ASSERT_TRUE(result.Connected());
    EXPECT_TRUE(result.read.completed);
    // The streamed part is evaluated only when the expectation fails, that is when the list has an
    // element, so front() is not called on an empty list.
    EXPECT_TRUE(result.read.skippedSteps.empty())
        << "first skipped step " << result.read.skippedSteps.front();
    EXPECT_EQ(result.read.instrumentErrors, 0);
    // No correcting write may have run, so the values checked below are those the instrument came
    // with.
    EXPECT_FALSE(result.modeWrite.ran);

    const TInstrumentConfig& config = f.state.Config;
    EXPECT_EQ(FamilyNumber(config.CompactFamily), c.compactFamily);
    EXPECT_EQ(config.SoftwareCode, c.code);
    EXPECT_EQ(config.InstrumentName, c.name);
    EXPECT_EQ(config.DirectReadingOnly, c.directReadingOnly);
    EXPECT_EQ(config.RestoreDefaults, 0);
    EXPECT_EQ(config.CommsModeMismatch, 0);
    // Vector equality fixes the names, their number and their order, so a channel defined in the
    // wrong slot fails too.
    EXPECT_EQ(f.state.Store.ChannelNames(), c.channels);
    // Only the measured slots are checked for a unit; the loop stops before the calculated
    // channels.
    for (int slot = 0; slot < f.state.Store.MeasuredChannelCount; ++slot) {
        EXPECT_FALSE(f.state.Store.ChannelUnit(slot).empty()) << "slot " << slot;
    }
    // Direct-reading instruments are left out here, because files, clock and memory are expected
    // only of the others.
    if (c.directReadingOnly == 0) {
        EXPECT_GT(config.FileCount, 0);
        EXPECT_NE(config.ClockText, "");
        EXPECT_GT(config.MemoryTotal, config.MemoryUsed);
    }
}

// Shared by "ctd", "38157420" and "vesk-ctd": both families must arrive at the same six channels,
// three measured ones followed by three calculated from them.
const std::vector<std::string> kCtdChannels = {"PRESSURE",       "TEMPERATURE",   "CONDUCTIVITY",
                                               "Calc. SALINITY", "Calc. DENSITY", "Calc. SOUND VELOCITY"};

// Direct-reading presets are named by their code and are expected to leave the instrument name
// empty.
INSTANTIATE_TEST_SUITE_P(
    Presets, PresetRead,
    ::testing::Values(
        PresetCase{"ctd", 0, "3815610", "KORVA CTD", 0, kCtdChannels},
        PresetCase{"svp", 0, "3815540", "KORVA SVP", 0, {"SOUND VELOCITY", "PRESSURE", "TEMPERATURE"}},
        PresetCase{"ecm",
                   0,
                   "3815650",
                   "RUNDA ECM",
                   0,
                   {"PRESSURE", "HEADING", "EM X", "EM Y", "Calc. SPEED", "Calc. DIRECTION"}},
        PresetCase{"3815520", 0, "3815520", "", 1, {"SOUND VELOCITY", "PRESSURE"}},
        PresetCase{"38157420", 0, "38157420", "", 1, kCtdChannels},
        PresetCase{"38157440", 0, "38157440", "", 1, {"SOUND VELOCITY", "PRESSURE", "TEMPERATURE"}},
        PresetCase{"vesk-svp", 1, "3816510", "VeskSVP", 0, {"PRESSURE", "TEMPERATURE", "SOUND VELOCITY"}},
        PresetCase{"vesk-ctd", 1, "3816630", "VeskCTD", 0, kCtdChannels},
        PresetCase{"vesk-tide", 1, "3816620", "VeskTide", 0, {"PRESSURE"}}),
    [](const auto& info) {
        std::string name = info.param.preset;
        // gtest does not accept a hyphen in a test name, so "vesk-svp" becomes "vesk_svp".
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

// Slots are found through the store's index members, so this test checks units apart from channel
// order. Speed is calculated from the two EM channels and has to carry their unit, CM/S.
TEST(ModelRead, CurrentMeterUnitsAndHeadDirection) {
    ModelFixture f(Preset("ecm"));
    ASSERT_TRUE(f.session.Communicate().Connected());
    const ChannelStore& s = f.state.Store;
    EXPECT_EQ(s.ChannelUnit(s.PressureIndex), "DBAR");
    EXPECT_EQ(s.ChannelUnit(s.HeadingIndex), "DEG");
    EXPECT_EQ(s.ChannelUnit(s.EmXIndex), "CM/S");
    EXPECT_EQ(s.ChannelUnit(s.SpeedIndex), "CM/S");
    EXPECT_EQ(f.state.Config.EmHeadDirection, 0);
    EXPECT_EQ(f.state.Config.EmPolarOption, "OFF");
}

TEST(ModelRead, NonStandardInstrumentIsRestoredByTheNextWrite) {
    // A family-A code whose RS485 comms mode the write restores too; for other codes an
    // instrument reporting anything but "1" asks for a restore at every read.
    for (const char* preset : {"ctd", "vesk-svp"}) {
        sim::InstrumentRecipe recipe = Preset(preset);
        if (std::string(preset) == "ctd") {
            recipe.code = "3815720";
        }
        recipe.nonStandard = true;
        ModelFixture f(recipe);
        ASSERT_TRUE(f.session.Communicate().Connected()) << preset;
        EXPECT_EQ(f.state.Config.RestoreDefaults, 1) << preset;

        // The test raises no write request of its own: the flag left by the read must be enough to
        // make the write restore the instrument.
        const SequenceResult write = f.engine.WriteConfig();
        EXPECT_TRUE(write.Succeeded()) << preset;
        // Reads afresh, so that the cleared flag reflects what the instrument now reports.
        ASSERT_TRUE(f.session.Communicate().Connected()) << preset;
        EXPECT_EQ(f.state.Config.RestoreDefaults, 0) << preset;
    }
}

TEST(ModelWrite, FamilyASetupIsReadBack) {
    ModelFixture f(Preset("ctd"));
    ASSERT_TRUE(f.session.Communicate().Connected());
    TInstrumentConfig& c = f.state.Config;
    c.SamplingMode = "BURST";
    c.SampleRate = "4";
    c.BurstSamples = "20";
    c.BurstIntervalMinutes = "15";
    c.AverageMode = "FIXED";
    c.SiteInfo = "Outer Buoy";
    // The values alone request nothing; these flags select which groups the write sends.
    c.SetSamplingRegime = c.SetSiteInfo = c.SetClock = 1;
    // Forget what was read, so the read-back has to bring it.
    c.SiteInfo = "Outer Buoy";
    SequenceResult write;
    const SequenceResult read = f.session.FinishSetup(&write);
    EXPECT_TRUE(write.Succeeded());
    EXPECT_TRUE(read.Succeeded());
    EXPECT_EQ(f.state.Link.ReadScope, 1);

    // Overwrites the fields with values the instrument would not send, so the matches below can
    // only come from the next read. The offset of 123456789 ms is about 34 hours, far outside the
    // two minutes allowed.
    c.SamplingMode = c.BurstSamples = c.BurstIntervalMinutes = c.SiteInfo = "?";
    c.ClockOffsetMs = 123456789;
    f.engine.ReadConfigA();
    EXPECT_EQ(c.SamplingMode, "BURST");
    EXPECT_EQ(c.SampleRate, "4");
    EXPECT_EQ(c.BurstSamples, "20");
    EXPECT_EQ(c.BurstIntervalMinutes, "15");
    EXPECT_EQ(c.AverageMode, "FIXED");
    EXPECT_EQ(c.SiteInfo, "Outer Buoy");
    // The instrument clock was set from the PC clock a moment ago.
    EXPECT_LT(std::abs(c.ClockOffsetMs), 120'000);
    const std::vector<std::string> sent = f.Sent(); // a copy: one vector for both iterators
    // The interval is kept in minutes but sent in seconds: "15" becomes 15 × 60 = 900.
    EXPECT_NE(std::find(sent.begin(), sent.end(), "#003;BURST;4;20;900;FIXED;1"), sent.end());
}

TEST(ModelWrite, VeskSetupIsReadBackByTheNextFullRead) {
    ModelFixture f(Preset("vesk-svp"));
    ASSERT_TRUE(f.session.Communicate().Connected());
    TInstrumentConfig& c = f.state.Config;
    c.SamplingMode = "BURST";
    c.BurstSamples = "3";
    // 57.25 has an exact binary form, so a round trip through the instrument's text loses nothing.
    c.LocalLatitude = 57.25;
    c.SiteInfo = "Pier Head";
    c.SetLatitude = c.SetSiteInfo = c.SetClock = 1;
    SequenceResult write;
    f.session.FinishSetup(&write);
    EXPECT_TRUE(write.Succeeded());
    // Drops the requests already carried out, so the following Communicate starts with none
    // pending.
    c.ClearWriteRequests();

    ASSERT_TRUE(f.session.Communicate().Connected());
    EXPECT_EQ(c.SamplingMode, "BURST");
    EXPECT_EQ(c.BurstSamples, "3");
    EXPECT_DOUBLE_EQ(c.LocalLatitude, 57.25);
    EXPECT_EQ(c.SiteInfo, "Pier Head");
    EXPECT_LT(std::abs(c.ClockOffsetMs), 120'000);
}

// The count must be above zero before the erase, or a zero afterwards would prove nothing. The
// request flag has to be back at 0 as well, so that the erase is not left pending.
TEST(ModelWrite, EraseMemoryEmptiesTheFileTable) {
    for (const char* preset : {"ctd", "vesk-ctd"}) {
        ModelFixture f(Preset(preset));
        ASSERT_TRUE(f.session.Communicate().Connected());
        ASSERT_GT(f.state.Config.FileCount, 0) << preset;
        f.session.EraseMemory();
        EXPECT_EQ(f.state.Config.FileCount, 0) << preset;
        EXPECT_EQ(f.state.Config.EraseMemory, 0);
    }
}

TEST(ModelRun, DataLinesFlowUntilTheNextInterrupt) {
    for (const char* preset : {"ctd", "vesk-ctd"}) {
        ModelFixture f(Preset(preset));
        ASSERT_TRUE(f.session.Communicate().Connected());
        const RunResult run = f.session.Run();
        // Run interrupts the instrument before it sends the start command, and both outcomes are
        // reported separately.
        EXPECT_EQ(run.interrupt, InterruptOutcome::Acknowledged) << preset;
        EXPECT_TRUE(run.commandSent);
        // Data lines arrive only while virtual time passes and messages are handled; without this
        // wait the handler would have nothing to show.
        f.clock.WaitWithMessages(10'000);
        EXPECT_GE(f.data.lines.size(), 5u) << preset;
        EXPECT_TRUE(f.Instrument().IsRunning());

        // Back to command mode: the comms wizard interrupts and reads again.
        ASSERT_TRUE(f.session.Communicate().Connected()) << preset;
        EXPECT_FALSE(f.Instrument().IsRunning());
    }
}

TEST(ModelBaud, SearchFindsAnInstrumentAt38400) {
    sim::InstrumentRecipe recipe = Preset("ctd");
    recipe.baudRate = 38400;
    ModelFixture f(recipe);
    // The fixture starts the PC at the instrument's own rate, so this choice is what forces a
    // search: it begins at 115200, passes 57600 and finds 38400 as the third rate, hence index 3.
    ASSERT_TRUE(f.session.ChooseBaud("Dont Know"));
    const ConnectResult result = f.session.Communicate();
    ASSERT_TRUE(result.Connected());
    EXPECT_EQ(f.state.Link.BaudSearchIndex, 3);
    EXPECT_EQ(f.state.Config.BaudRate, 38400);
    EXPECT_TRUE(result.read.Succeeded());
}

// Both ends must move together, since a change at one end alone would cut the link. Comparing the
// two rates is not enough, so a full read at the new rate follows.
TEST(ModelBaud, ChangeMovesBothEndsAndTheInstrumentStillAnswers) {
    for (const auto& [preset, rate] :
         std::vector<std::pair<std::string, int>>{{"vesk-svp", 57600}, {"svp", 38400}}) {
        ModelFixture f(Preset(preset));
        ASSERT_TRUE(f.session.Communicate().Connected());
        EXPECT_TRUE(f.session.ChangeBaud(rate)) << preset;
        EXPECT_EQ(f.Instrument().BaudRate(), rate);
        EXPECT_EQ(f.link.BaudRate(), rate);
        EXPECT_TRUE(f.session.Communicate().read.Succeeded()) << preset;
    }
}

TEST(ModelFaults, SilentInstrumentFailsTheConnection) {
    sim::InstrumentRecipe recipe = Preset("ctd");
    recipe.options.faults.silent = true;
    ModelFixture f(recipe);
    EXPECT_EQ(f.session.Communicate().interrupt, InterruptOutcome::NoAnswer);
}

// An instrument that is still starting up is told apart from a silent one by its own outcome.
TEST(ModelFaults, PowerOnMessageIsReported) {
    sim::InstrumentRecipe recipe = Preset("vesk-svp");
    recipe.options.faults.powerOnMessage = true;
    ModelFixture f(recipe);
    EXPECT_EQ(f.session.Communicate().interrupt, InterruptOutcome::Initialising);
}

TEST(ModelFaults, InstrumentThatFallsSilentMidReadEndsTheReadAsALostLink) {
    for (const char* preset : {"ctd", "vesk-ctd"}) {
        sim::InstrumentRecipe recipe = Preset(preset);
        // Twelve commands are enough to get past the interrupt and into the read. The step reached
        // depends on the family, so the test asks only that it is above zero.
        recipe.options.faults.silentAfterCommands = 12;
        ModelFixture f(recipe);
        const ConnectResult result = f.session.Communicate();
        EXPECT_TRUE(result.Interrupted()) << preset;
        EXPECT_TRUE(result.LinkLost()) << preset;
        EXPECT_FALSE(result.Connected());
        EXPECT_FALSE(result.read.completed);
        EXPECT_GT(result.read.lastAnsweredStep, 0);
        EXPECT_LE(f.clock.NowMs() - f.state.Link.LastByteTickMs, kLinkLostSilenceMs + 3'000) << preset;
    }
}

// The fixed seed makes the same damage come back at every run. Whether the connection succeeds is
// left open; the test asks that the call returns, that a connected result has a completed read,
// and that garbled channel definitions never push the store past its limit.
TEST(ModelFaults, GarbledAndRefusingInstrumentNeverHangsTheRead) {
    sim::InstrumentRecipe recipe = Preset("vesk-ctd");
    recipe.options.faults.garbleRate = 0.02;
    recipe.options.faults.errorRate = 0.2;
    recipe.options.seed = 7;
    ModelFixture f(recipe);
    const ConnectResult result = f.session.Communicate();
    if (result.Connected()) {
        EXPECT_TRUE(result.read.completed);
    }
    EXPECT_LE(f.state.Store.ChannelCount(), MaxChannels);
}

} // namespace
} // namespace halvane::test
