// The instrument operations on the virtual clock against the simulated instruments of
// both families: connect, setup with read-back, run and record; an abort in every phase
// ends the operation within seconds and leaves the instrument answering; a port that goes
// away and a continuously sampling instrument that falls silent end the run; one
// operation at a time; a deadline bounds a whole connection.

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "acquisition/data_file_reader.h"
#include "acquisition/realtime_line_check.h"
#include "app/instrument_operations.h"
#include "app/protocol_bound_choices.h"
#include "protocol/virtual_clock.h"
#include "settings/settings_file.h"
#include "sim/instrument_factory.h"
#include "support/model_link.h"
#include "support/operations_probe.h"
#include "support/recording_ui.h"
#include "support/temp_folder.h"

namespace halvane::test {
namespace {

using app::ConnectScope;
using app::DataUse;
using app::OperationStatus;
using app::RunEnd;

// Passes everything to a recording Ui and runs `trigger` the first time a status panel
// shows a text that starts with `prefix`: the way to act in the middle of an operation.
class TriggeringUi final : public Ui {
public:
    void SetStatus(int panel, const std::string& text) override {
        // Logged before the action runs, so the record shows this status ahead of the statuses the
        // action itself brings about.
        log.SetStatus(panel, text);
        if (trigger && text.rfind(prefix, 0) == 0) {
            // The action is moved out and the member cleared before the call, because an action
            // that starts a nested operation can bring further statuses through this same method.
            // With the trigger still set, a matching one would run it again. The explicit nullptr
            // is needed because a moved-from std::function is left in an unspecified state.
            auto once = std::move(trigger);
            trigger = nullptr;
            once();
        }
    }
    void SetBusy(bool busy) override { log.SetBusy(busy); }
    Answer Ask(const std::string& c, const std::string& t, Buttons b) override { return log.Ask(c, t, b); }
    void ShowError(const std::string& text) override { log.ShowError(text); }
    void ShowMessage(const std::string& c, const std::string& t) override { log.ShowMessage(c, t); }

    // Holds one pending action: a second call replaces the first. The prefix is compared with the
    // texts of every panel, and an empty prefix would match the very next status.
    void When(std::string statusPrefix, std::function<void()> action) {
        prefix = std::move(statusPrefix);
        trigger = std::move(action);
    }

    RecordingUi log;
    std::string prefix;
    std::function<void()> trigger;
};

// Throws on failure rather than using an ASSERT, which GoogleTest allows only in functions
// returning void. The exception carries the factory's error text and fails the test that asked for
// the preset.
sim::BuiltInstrument Build(const std::string& preset) {
    sim::InstrumentRecipe recipe;
    recipe.preset = preset;
    std::string error;
    auto built = sim::BuildInstrument(recipe, error);
    if (!built) {
        throw std::runtime_error(error);
    }
    return std::move(*built);
}

// A complete program around one simulated instrument, ready to connect. The member order matters:
// the link is built on the clock and on the instrument, and the operations on all the others, so
// they come last and are destroyed first.
struct Operations {
    explicit Operations(const std::string& preset, std::string baudItem = {}, ProtocolBounds waits = {})
        : built(Build(preset)), bounds(waits) {
        // The link is chosen after the stored settings are loaded, so the port and rate given here
        // are the ones the test connects with. An empty baudItem stands for the instrument's own
        // rate; a text such as "Dont Know" is passed through unchanged.
        ops.LoadLinkSettings();
        const std::string rate = std::to_string(built.instrument->BaudRate());
        EXPECT_TRUE(
            ops.UseLink("/dev/ttySIM", std::nullopt, "RS232", false, baudItem.empty() ? rate : baudItem));
    }

    // Virtual time `action` took.
    std::int64_t Timed(const std::function<void()>& action) {
        // The clock is virtual, so time moves only as the code under test waits on it; bounds
        // checked against this result do not depend on how fast the machine is.
        const std::int64_t start = clock.NowMs();
        action();
        return clock.NowMs() - start;
    }
    // Looks for the whole command, value included, among everything written over this link since
    // it was made, not just during the latest operation.
    bool Sent(const std::string& command) const {
        const auto commands = link.WrittenCommands();
        return std::find(commands.begin(), commands.end(), command) != commands.end();
    }

    TempFolder home;
    VirtualClock clock;
    sim::BuiltInstrument built;
    ModelLink link{clock, *built.instrument};
    app::ProgramState state;
    TriggeringUi ui;
    ProtocolBounds bounds;
    app::InstrumentOperations ops{
        state, {link, clock, clock, clock, ui}, ProgramFolders{home.Path()}, bounds};
};

// One row for each instrument family. The site command is only the prefix: the test appends the
// text to be written, giving for example "#060;PIER 9".
struct FamilyCase {
    const char* preset;
    const char* siteCommand; // the write command of the site information
};

class EachFamily : public ::testing::TestWithParam<FamilyCase> {};

// The steps build on each other: setup needs the connection, the second connection checks what
// setup wrote, and the run needs the instrument idle again. The ASSERTs stop the test where a
// later step would have nothing to work on.
TEST_P(EachFamily, ConnectSetupAndRecordRunOnTheSimulatedInstrument) {
    Operations f(GetParam().preset);
    const app::ConnectOutcome connected = f.ops.Connect(ConnectScope::FullRead);
    ASSERT_EQ(connected.status, OperationStatus::Done);
    // A reference to the live state, not a copy, so the later expectations on it see what setup
    // and the second connection change.
    const TInstrumentConfig& config = f.state.Instrument.Config;
    EXPECT_NE(config.SerialNo, "0");
    EXPECT_GT(f.state.Instrument.Store.ChannelCount(), 0);
    EXPECT_EQ(f.state.Instrument.Link.Phase, LinkPhase::Idle);
    // The link settings are stored after a successful connection.
    const SettingsReadResult stored = ReadSettingsFile(f.ops.Folders().SettingsFile());
    EXPECT_TRUE(stored.FileFound);
    EXPECT_EQ(stored.Settings.SerialNo, config.SerialNo);
    EXPECT_EQ(stored.Settings.PortName, "/dev/ttySIM");

    f.state.Instrument.Config.SiteInfo = "PIER 9";
    // The flag marks the field as one to write; setup is expected to reset it to 0 afterwards, so
    // every new write has to set it again.
    f.state.Instrument.Config.SetSiteInfo = 1;
    const app::SetupOutcome setup = f.ops.FinishSetup();
    ASSERT_EQ(setup.status, OperationStatus::Done);
    EXPECT_TRUE(setup.AllWritten());
    EXPECT_TRUE(f.Sent(std::string(GetParam().siteCommand) + "PIER 9"));
    EXPECT_EQ(config.SetSiteInfo, 0) << "the request flags are cleared after the write";
    // Emptied locally so that the text can only come back from the instrument. Otherwise the check
    // after the second connection would pass on the value left over from the edit above.
    f.state.Instrument.Config.SiteInfo.clear();
    ASSERT_TRUE(f.ops.Connect(ConnectScope::FullRead).Ok());
    EXPECT_EQ(config.SiteInfo, "PIER 9") << "the instrument keeps what was written";

    const auto path = f.home / "cast.000";
    // Recording is opened before the run starts, so the file takes the run's first sample and its
    // count can equal the run's own count of 3.
    ASSERT_TRUE(f.ops.Run().StartRecording(path).FileCreated);
    // The limits are a count and a duration in seconds: three samples, and no time limit.
    ASSERT_TRUE(f.ops.Run().StartRun(DataUse::Samples, {3, std::nullopt}).Ok());
    EXPECT_EQ(f.state.Instrument.Link.Phase, LinkPhase::Running);
    EXPECT_EQ(f.ops.Run().AwaitRunEnd(), RunEnd::LimitReached);
    EXPECT_FALSE(f.ops.Run().Recording()) << "stopped at the limit";
    // Reaching the limit ends the taking of data but not the operation. StopRun still has to
    // interrupt the instrument, and it is what gives the gate back, as checked at the end.
    EXPECT_EQ(f.ops.Run().StopRun().interrupt, InterruptOutcome::Acknowledged);
    EXPECT_EQ(f.ops.Run().SamplesTaken(), 3);
    ChannelStore store;
    TInstrumentConfig read;
    store.Empty(0, 0);
    const DataFileResult file = ReadDataFile(path, store, read, f.clock.Now());
    ASSERT_TRUE(file.Opened) << file.Error;
    EXPECT_EQ(file.SamplesRead, 3);
    EXPECT_FALSE(f.ops.Gate().Busy());
}

INSTANTIATE_TEST_SUITE_P(Families, EachFamily,
                         ::testing::Values(FamilyCase{"ctd", "#060;"}, FamilyCase{"vesk-svp", "#037;"}));

// An abort asked for while the operation shows `status`.
struct AbortCase {
    const char* name;
    const char* preset;
    const char* baudItem; // "" for the instrument's own rate
    const char* status;   // in panel 0, or "Trying Baud Rate" in panel 1
    std::function<OperationStatus(app::InstrumentOperations&)> operation;
    // From the abort to the end: the poll, and a family-B command already being sent
    // character by character is finished rather than left half-typed.
    std::int64_t boundMs;
};

OperationStatus ConnectFully(app::InstrumentOperations& ops) {
    return ops.Connect(ConnectScope::FullRead).status;
}

// Returns Refused when the connection itself does not finish. An abort that struck too early would
// thus not show up as Aborted, so the writing cases pass only if the abort lands in the setup.
OperationStatus WriteSite(app::InstrumentOperations& ops) {
    if (ops.Connect(ConnectScope::FullRead).status != OperationStatus::Done) {
        return OperationStatus::Refused;
    }
    ops.State().Instrument.Config.SiteInfo = "ABORTED";
    ops.State().Instrument.Config.SetSiteInfo = 1;
    return ops.FinishSetup().status;
}

class AbortInEachPhase : public ::testing::TestWithParam<AbortCase> {};

// The abort is requested from inside the status callback, while the operation is still on the call
// stack. That places it exactly in the phase named by the case, without guessing at times.
TEST_P(AbortInEachPhase, EndsWithinSecondsAndTheInstrumentStillAnswers) {
    const AbortCase& c = GetParam();
    Operations f(c.preset, c.baudItem);
    // Stays at -1 if the expected status never appears, which tells a phase that was never reached
    // from an abort that was ignored.
    std::int64_t abortedAt = -1;
    f.ui.When(c.status, [&] {
        abortedAt = f.clock.NowMs();
        f.ops.RequestAbort();
    });
    EXPECT_EQ(c.operation(f.ops), OperationStatus::Aborted);
    ASSERT_GE(abortedAt, 0) << "never showed " << c.status;
    EXPECT_LE(f.clock.NowMs() - abortedAt, c.boundMs);
    EXPECT_FALSE(f.ops.Gate().Busy());

    // Cleared, the next connection finds the instrument at its prompt.
    f.ops.ClearAbort();
    // The link is set again with the instrument's true rate, because the baud search case began
    // with "Dont Know" and was stopped before its search could finish.
    f.ops.UseLink("/dev/ttySIM", std::nullopt, "RS232", false,
                  std::to_string(f.built.instrument->BaudRate()));
    EXPECT_EQ(f.ops.Connect(ConnectScope::Identify).status, OperationStatus::Done);
}

INSTANTIATE_TEST_SUITE_P(
    Phases, AbortInEachPhase,
    ::testing::Values(
        AbortCase{"Interrupting", "ctd", "", "Attempting to Interrupt", ConnectFully, 3'000},
        AbortCase{"SearchingTheBaudRate", "ctd", "Dont Know", "Trying Baud Rate", ConnectFully, 3'000},
        AbortCase{"ReadingFamilyA", "ctd", "", "Getting Serial Number", ConnectFully, 3'000},
        AbortCase{"ReadingFamilyB", "vesk-svp", "", "Getting Serial Number", ConnectFully, 3'000},
        AbortCase{"WritingFamilyA", "ctd", "", "Setting Site Information", WriteSite, 3'000},
        AbortCase{"WritingFamilyB", "vesk-svp", "", "Setting Site Information", WriteSite, 6'000}),
    [](const auto& info) { return std::string(info.param.name); });

// The same instrument goes through two runs, the first ended by an abort and the second by the
// loss of the port. In both, StopRun must be called after the end has been reported.
TEST(RunningInstrument, AbortStopsItAndAPortThatGoesAwayEndsTheRun) {
    for (const char* preset : {"ctd", "vesk-ctd"}) {
        SCOPED_TRACE(preset);
        Operations f(preset);
        ASSERT_TRUE(f.ops.Connect(ConnectScope::FullRead).Ok());
        std::vector<std::string> lines;
        ASSERT_TRUE(
            f.ops.Run().StartRun(DataUse::Lines, {}, [&](const std::string& l) { lines.push_back(l); }).Ok());
        // Lines reach the handler only while the clock is pumping messages; StartRun returns at
        // once and delivers nothing by itself.
        f.clock.WaitWithMessages(5'000);
        EXPECT_FALSE(lines.empty());
        f.ops.RequestAbort();
        EXPECT_EQ(f.ops.Run().AwaitRunEnd(), RunEnd::Aborted);
        // The abort is still in force here, yet the stop must get its interrupt through; otherwise
        // the instrument would go on sending.
        EXPECT_EQ(f.ops.Run().StopRun().interrupt, InterruptOutcome::Acknowledged);
        const std::size_t stopped = lines.size();
        f.clock.WaitWithMessages(10'000);
        EXPECT_EQ(lines.size(), stopped) << "no data once stopped";

        // Running again, the adaptor is pulled out: the observer hears it and the run ends.
        std::string reason;
        f.ops.SetLinkLostObserver([&](const std::string& why) { reason = why; });
        // ClearAbort is not called in between, so this run has to start in spite of the earlier
        // abort.
        ASSERT_TRUE(f.ops.Run().StartRun(DataUse::Lines, {}).Ok());
        f.clock.WaitWithMessages(2'000);
        f.link.Unplug();
        const std::int64_t waited = f.Timed([&] { EXPECT_EQ(f.ops.Run().AwaitRunEnd(), RunEnd::PortLost); });
        // A lost port is noticed almost at once, well before the silence limit of a minute could
        // report it.
        EXPECT_LE(waited, 200);
        EXPECT_FALSE(reason.empty());
        // Stopping cannot reach the instrument any more and says so, but it must still release the
        // gate, or no later operation could start.
        EXPECT_EQ(f.ops.Run().StopRun().status, OperationStatus::LinkLost);
        EXPECT_FALSE(f.ops.Gate().Busy());
    }
}

TEST(RunningInstrument, OnlyDataLinesAreHandedOnAndCounted) {
    // A compact instrument starts its output with a blank line, its banner and its clock:
    // none of them is a sample, so none may be printed or count towards a line limit.
    Operations f("vesk-tide");
    ASSERT_TRUE(f.ops.Connect(ConnectScope::FullRead).Ok());
    std::vector<std::string> lines;
    app::RunLimits limits;
    limits.count = 3;
    ASSERT_TRUE(
        f.ops.Run().StartRun(DataUse::Lines, limits, [&](const std::string& l) { lines.push_back(l); }).Ok());
    EXPECT_EQ(f.ops.Run().AwaitRunEnd(), RunEnd::LimitReached);
    f.ops.Run().StopRun();
    ASSERT_EQ(lines.size(), 3u);
    for (const std::string& line : lines) {
        // Each line is judged against the channels and configuration read during the connection,
        // so this check relies on the full read above.
        EXPECT_EQ(CheckDataLine(line, f.state.Instrument.Store, f.state.Instrument.Config).verdict,
                  LineVerdict::Data)
            << line;
    }
}

TEST(LinkLost, APortThatGoesAwayDuringAReadEndsItAsALostLink) {
    Operations f("ctd");
    // The port goes away in the middle of the read, from inside the status callback, while the
    // connection still has replies to wait for.
    f.ui.When("Getting Serial Number", [&] { f.link.Unplug(); });
    const std::int64_t took = f.Timed([&] {
        const app::ConnectOutcome outcome = f.ops.Connect(ConnectScope::FullRead);
        EXPECT_EQ(outcome.status, OperationStatus::LinkLost);
        EXPECT_TRUE(outcome.detail.read.linkLost);
    });
    EXPECT_TRUE(f.ops.PortLost());
    EXPECT_EQ(f.state.Instrument.Link.Phase, LinkPhase::Stopped);
    EXPECT_LT(took, 60'000) << "the read ends at the loss, not after its own silence limit";
    EXPECT_EQ(f.ui.log.Current(0), "Communications Failed!");
}

TEST(OneOperationAtATime, ASecondOneIsRefusedWhileOneRuns) {
    Operations f("ctd");
    std::vector<app::Operation> seen;
    // Records each change of the gate's operation. Since refused calls must leave no trace here,
    // the list is expected to hold just the outer connection and its release.
    f.ops.Gate().SetObserver([&](app::Operation op) { seen.push_back(op); });
    app::ConnectOutcome nested;
    app::BaudOutcome baud;
    // Both calls are made while the outer connection is still running beneath them. They must
    // return Refused straight away instead of waiting, as the outer one cannot go on until they
    // return.
    f.ui.When("Getting Serial Number", [&] {
        nested = f.ops.Connect(ConnectScope::Identify);
        baud = f.ops.ChangeBaud(9600);
    });
    EXPECT_EQ(f.ops.Connect(ConnectScope::FullRead).status, OperationStatus::Done);
    EXPECT_EQ(nested.status, OperationStatus::Refused);
    EXPECT_EQ(baud.status, OperationStatus::Refused);
    EXPECT_EQ(f.state.Instrument.Config.BaudRate, f.built.instrument->BaudRate()) << "nothing was changed";
    EXPECT_EQ(seen, (std::vector<app::Operation>{app::Operation::Connect, app::Operation::None}));

    // A run holds the gate until it is stopped.
    ASSERT_TRUE(f.ops.Run().StartRun(DataUse::Lines, {}).Ok());
    EXPECT_EQ(f.ops.FinishSetup().status, OperationStatus::Refused);
    EXPECT_EQ(f.ops.Gate().Current(), app::Operation::Run);
    f.ops.Run().StopRun();
    EXPECT_EQ(f.ops.Connect(ConnectScope::Identify).status, OperationStatus::Done);
}

TEST(Deadline, EndsAConnectionThatTakesTooLongAsTimedOut) {
    // A Vesk read paces every character: it takes far longer than ten seconds.
    Operations f("vesk-svp");
    f.ops.SetDeadline(10'000);
    const std::int64_t took =
        f.Timed([&] { EXPECT_EQ(f.ops.Connect(ConnectScope::FullRead).status, OperationStatus::TimedOut); });
    EXPECT_GE(took, 10'000);
    // The three seconds above the deadline leave room for the step in progress to wind up; the
    // lower bound shows that the connection was not cut short for another reason.
    EXPECT_LE(took, 13'000);
    EXPECT_TRUE(f.ops.DeadlinePassed());
}

// In burst mode a pause between bursts is normal, so silence must not end the run and only the
// time limit may. The 300 s are far longer than the standard silence limit of 60 s, so the two
// endings cannot be confused.
TEST(SilenceAfterRun, EndsAContinuousRunButNotABurstOne) {
    struct Case {
        const char* preset;
        const char* mode;
        RunEnd expected;
    };
    for (const Case& c : {Case{"ctd", "CONT", RunEnd::Silent}, Case{"vesk-svp", "CONT", RunEnd::Silent},
                          Case{"ctd", "BURST", RunEnd::TimeUp}}) {
        SCOPED_TRACE(std::string(c.preset) + " " + c.mode);
        Operations f(c.preset);
        ASSERT_TRUE(f.ops.Connect(ConnectScope::FullRead).Ok());
        // Changed only in the program's state, with no setup sent: whether silence counts as an
        // end is decided from this setting, not from how the instrument really samples.
        f.state.Instrument.Config.SamplingMode = c.mode;
        ASSERT_TRUE(f.ops.Run().StartRun(DataUse::Lines, {std::nullopt, 300.0}).Ok());
        f.clock.WaitWithMessages(3'000);
        f.link.CutInstrumentOutput();
        const std::int64_t cutAt = f.clock.NowMs();
        EXPECT_EQ(f.ops.Run().AwaitRunEnd(), c.expected);
        if (c.expected == RunEnd::Silent) {
            // The limit is read through a dereference, so it is used only in the continuous cases,
            // where one is expected to exist. The extra second allows for the interval between
            // checks.
            EXPECT_LE(f.clock.NowMs() - cutAt, *f.ops.Run().RunSilenceLimitMs() + 1'000);
        }
        f.ops.Run().StopRun();
    }
}

// The waits a user leaves alone are the program's standard ones: a reply is waited for
// 20 s, an interrupt (each rate of a baud search) 15 s, and a minute without a byte is a
// lost link.
TEST(ProtocolWaits, TheStandardOnesAreKeptUnlessSet) {
    std::string error;
    const std::optional<ProtocolBounds> unset = app::ChooseProtocolBounds({}, error);
    ASSERT_TRUE(unset.has_value()) << error;
    // The order is reply, interrupt, silence, in milliseconds, whereas the choices are given in
    // seconds.
    EXPECT_EQ(*unset, (ProtocolBounds{20'000, 15'000, 60'000}));

    Operations f("ctd");
    // The probe reads the intervals inside the engine itself, which shows that the defaults arrive
    // there and not just in the structure passed in.
    EXPECT_EQ(OperationsProbe::Engine(f.ops).ReplyGuard().Interval(), 20'000);
    EXPECT_EQ(OperationsProbe::Engine(f.ops).InterruptTick().Interval(), 15'000);
    EXPECT_EQ(OperationsProbe::Engine(f.ops).Bounds().linkLostSilenceMs, 60'000);
    f.state.Instrument.Config.SamplingMode = "CONT";
    f.state.Instrument.Config.SampleRate = "4";
    // At 4 samples a second, five periods last 5 / 4 = 1.25 s, so the 60 s limit is the longer one
    // and stands. No run is started: the limit follows the configuration as it is at the time of
    // the call.
    EXPECT_EQ(f.ops.Run().RunSilenceLimitMs(), 60'000);
    // A slow instrument is given five of its sample periods when that is longer.
    f.state.Instrument.Config.SampleRate = "0.05";
    // At 0.05 samples a second one period is 20 s, and five are 100 s, which exceeds 60 s and
    // gives 100,000 ms.
    EXPECT_EQ(f.ops.Run().RunSilenceLimitMs(), 100'000);
}

TEST(ProtocolWaits, ValuesOutsideTheirRangesAreRefusedByName) {
    struct Case {
        app::BoundSeconds seconds;
        const char* message;
    };
    // Each row sets a single wait and leaves the others unset, so the message can only be about
    // that one. The silence limit is tried on both sides of its range, with 0 below 1 and 1e9
    // above 86400.
    for (const Case& c : {Case{{0.1, {}, {}}, "--reply-timeout must be from 0.5 to 3600 seconds"},
                          Case{{{}, 1.0, {}}, "--interrupt-time must be from 3 to 3600 seconds"},
                          Case{{{}, {}, 0.0}, "--silence-limit must be from 1 to 86400 seconds"},
                          Case{{{}, {}, 1e9}, "--silence-limit must be from 1 to 86400 seconds"}}) {
        std::string error;
        EXPECT_FALSE(app::ChooseProtocolBounds(c.seconds, error).has_value()) << c.message;
        EXPECT_EQ(error, c.message);
    }
    std::string error;
    // Fractions of a second are kept in the conversion: 2.5 s becomes 2,500 ms.
    EXPECT_EQ(app::ChooseProtocolBounds({2.5, 4.0, 5.0}, error), (ProtocolBounds{2'500, 4'000, 5'000}));
}

// Waits the user set reach the engine: a silent instrument is given up on after them.
TEST(ProtocolWaits, SetOnesGovernTheGuardTheInterruptAndTheSilence) {
    Operations f("ctd", {}, ProtocolBounds{3'000, 5'000, 8'000});
    EXPECT_EQ(OperationsProbe::Engine(f.ops).ReplyGuard().Interval(), 3'000);
    EXPECT_EQ(OperationsProbe::Engine(f.ops).InterruptTick().Interval(), 5'000);
    ASSERT_TRUE(f.ops.Connect(ConnectScope::FullRead).Ok());
    f.state.Instrument.Config.SamplingMode = "CONT";
    ASSERT_TRUE(f.ops.Run().StartRun(DataUse::Lines, {std::nullopt, 300.0}).Ok());
    f.clock.WaitWithMessages(3'000);
    f.link.CutInstrumentOutput();
    const std::int64_t cutAt = f.clock.NowMs();
    EXPECT_EQ(f.ops.Run().AwaitRunEnd(), RunEnd::Silent);
    // The limit is 8,000 ms. The silence is counted from the last byte received, which may have
    // come shortly before the cut, hence 7,000 as the lower bound; the upper one allows a second
    // for noticing it.
    EXPECT_GE(f.clock.NowMs() - cutAt, 7'000);
    EXPECT_LE(f.clock.NowMs() - cutAt, 9'000);
    // The stop meets silence: its interrupt gives up after the interrupt time.
    const std::int64_t took = f.Timed([&] { f.ops.Run().StopRun(); });
    // The 5,000 ms are the interrupt time set above, with 3,000 ms to spare. Under the standard
    // 15,000 ms interrupt time the stop could overrun this bound.
    EXPECT_LE(took, 5'000 + 3'000);
}

// Bytes keep arriving here, so the link is never silent; what runs out is the supply of usable
// lines. The count of a million is far out of reach, so without this ending the run would wait for
// it for as long as damaged lines came in.
TEST(SilenceAfterRun, OnlyDamagedLinesEndAContinuousRunWithALineLimit) {
    for (const DataUse use : {DataUse::Lines, DataUse::Samples}) {
        Operations f("ctd");
        ASSERT_TRUE(f.ops.Connect(ConnectScope::FullRead).Ok());
        f.state.Instrument.Config.SamplingMode = "CONT";
        ASSERT_TRUE(f.ops.Run().StartRun(use, {1'000'000, std::nullopt}).Ok());
        f.clock.WaitWithMessages(3'000);
        // Read immediately before the damage, with no virtual time passing in between, so the
        // equality checked at the end means that no damaged line was counted.
        const long long taken = f.ops.Run().SamplesTaken();
        EXPECT_GT(taken, 0);
        f.link.DamageInstrumentDigits();
        const std::int64_t damagedAt = f.clock.NowMs();
        EXPECT_EQ(f.ops.Run().AwaitRunEnd(), RunEnd::NoUsableData);
        EXPECT_LE(f.clock.NowMs() - damagedAt, *f.ops.Run().RunSilenceLimitMs() + 1'000);
        EXPECT_EQ(f.ops.Run().SamplesTaken(), taken);
        f.ops.Run().StopRun();
    }
}

// Nothing here calls AwaitRunEnd: pumping the clock's messages plays the part of a window's event
// loop, and the observer alone must report the end.
TEST(SilenceAfterRun, AWindowThatKeepsItsOwnEventLoopIsToldOnce) {
    Operations f("vesk-ctd");
    std::vector<RunEnd> told;
    f.ops.Run().SetRunEndObserver([&](RunEnd end) { told.push_back(end); });
    ASSERT_TRUE(f.ops.Connect(ConnectScope::FullRead).Ok());
    ASSERT_TRUE(f.ops.Run().StartRun(DataUse::Samples, {}).Ok());
    f.clock.WaitWithMessages(5'000);
    EXPECT_TRUE(told.empty());
    EXPECT_GT(f.ops.Run().SamplesTaken(), 0);
    f.link.CutInstrumentOutput();
    // Waits for the whole silence limit plus two seconds, so the end is due within this one wait.
    f.clock.WaitWithMessages(static_cast<int>(*f.ops.Run().RunSilenceLimitMs()) + 2'000);
    EXPECT_EQ(told, std::vector<RunEnd>{RunEnd::Silent});
    // The run has ended but has not been stopped yet. The further wait shows that the observer is
    // not called again while it stays in that state.
    f.clock.WaitWithMessages(10'000);
    EXPECT_EQ(told.size(), 1u);
    f.ops.Run().StopRun();
}

TEST(RunningInstrument, ADisplayedRunOutlivesTheRecordingsMadeDuringIt) {
    // The windows record on demand: stopping the file leaves the samples coming, whereas
    // a recorded run (the command line's) takes no sample past its file.
    for (const DataUse use : {DataUse::Displayed, DataUse::Samples}) {
        Operations f("ctd");
        ASSERT_TRUE(f.ops.Connect(ConnectScope::FullRead).Ok());
        ASSERT_TRUE(f.ops.Run().StartRecording(f.home / "first.000").FileCreated);
        ASSERT_TRUE(f.ops.Run().StartRun(use, {}).Ok());
        f.clock.WaitWithMessages(3'000);
        // The file is closed while the instrument goes on sending. From here the two uses part:
        // Displayed keeps counting samples, Samples must stay at the number reached now.
        f.ops.Run().StopRecording();
        const long long recorded = f.ops.Run().SamplesTaken();
        ASSERT_GT(recorded, 0);
        f.clock.WaitWithMessages(3'000);
        if (use == DataUse::Displayed) {
            EXPECT_GT(f.ops.Run().SamplesTaken(), recorded);
            EXPECT_TRUE(f.ops.Run().StartRecording(f.home / "second.000").FileCreated);
            f.clock.WaitWithMessages(3'000);
            f.ops.Run().StopRecording();
            ChannelStore store;
            TInstrumentConfig read;
            store.Empty(0, 0);
            // The count comes from the store, which was emptied just before, so anything in it was
            // read from the second file.
            ReadDataFile(f.home / "second.000", store, read, f.clock.Now());
            EXPECT_GT(store.SampleCount(), 0);
        } else {
            EXPECT_EQ(f.ops.Run().SamplesTaken(), recorded) << "the file holds every sample taken";
        }
        // In both cases the instrument is still sending, even when its samples were no longer
        // being taken, so the stop must reach it and be acknowledged.
        EXPECT_EQ(f.ops.Run().StopRun().interrupt, InterruptOutcome::Acknowledged);
    }
}

TEST(Halt, EndsARunAtOnceWithoutAWordToTheInstrument) {
    Operations f("ctd");
    ASSERT_TRUE(f.ops.Connect(ConnectScope::FullRead).Ok());
    long long lines = 0;
    ASSERT_TRUE(f.ops.Run().StartRun(DataUse::Lines, {}, [&](const std::string&) { ++lines; }).Ok());
    f.clock.WaitWithMessages(3'000);
    ASSERT_GT(lines, 0);
    // The number of commands written so far. It must be unchanged after the halt and the long
    // wait, which proves that no interrupt or other command went out.
    const std::size_t sent = f.link.WrittenCommands().size();
    const std::int64_t took = f.Timed([&] { f.ops.Halt(); });
    // Exactly zero virtual time: Halt may not wait for anything, not even for one poll.
    EXPECT_EQ(took, 0);
    EXPECT_FALSE(f.ops.Run().Running());
    EXPECT_FALSE(f.ops.Gate().Busy());
    const long long halted = lines;
    f.clock.WaitWithMessages(30'000);
    EXPECT_EQ(lines, halted) << "nothing is handed on once halted";
    EXPECT_EQ(f.link.WrittenCommands().size(), sent) << "not even the keep-alive";

    // Cleared, the next connection interrupts the instrument that is still sending.
    f.ops.ClearAbort();
    EXPECT_EQ(f.ops.Connect(ConnectScope::Identify).status, OperationStatus::Done);
}

TEST(LinkSettings, AConnectionKeepsWhatWasWrittenToTheFileSinceTheyWereLoaded) {
    // The settings are loaded while this object is being built, so everything written to the file
    // below is unknown to the copy held in memory.
    Operations f("ctd");
    HalvaneSettings others = ReadSettingsFile(f.ops.Folders().SettingsFile()).Settings;
    // These values differ from what was loaded. If the connection saved its whole copy, they would
    // be lost; it must change only the link's own entries and keep the rest of the file.
    others.HalvaneReady = 0;
    others.Displays[1].FormName = "Deck";
    others.Displays[1].Entries.push_back({{"Form Style ", "MDIGraph"}, {"Action Flag ", "7"}});
    // The folder has to exist before the file can be written. Both calls report success with an
    // empty text, so a failure shows its message.
    ASSERT_EQ(f.ops.Folders().CreateMissing(), "");
    ASSERT_EQ(WriteSettingsFile(f.ops.Folders().SettingsFile(), others), "");

    ASSERT_TRUE(f.ops.Connect(ConnectScope::FullRead).Ok());
    const HalvaneSettings stored = ReadSettingsFile(f.ops.Folders().SettingsFile()).Settings;
    EXPECT_EQ(stored.SerialNo, f.state.Instrument.Config.SerialNo);
    EXPECT_EQ(stored.PortName, "/dev/ttySIM");
    EXPECT_EQ(stored.HalvaneReady, 0);
    EXPECT_EQ(stored.Displays[1].FormName, "Deck");
    // An ASSERT, because the next line indexes the first entry. The trailing space in the key is
    // part of it and has to survive writing and reading, as at() throws for a key that is not
    // found.
    ASSERT_EQ(stored.Displays[1].Entries.size(), 1u);
    EXPECT_EQ(stored.Displays[1].Entries[0].at("Form Style "), "MDIGraph");
}

} // namespace
} // namespace halvane::test
