// What the program shows is the running instrument's and current: leaving file display
// brings back the connected instrument's channels before its next line is stored, a
// recording has its data columns, "Save File" without an instrument is refused, the
// display windows open again from the store, closing keeps the saved layout, and the
// rules for stale data and the status bar texts.

#include <gtest/gtest.h>

#include <stdexcept>

#include "acquisition/data_file_reader.h"
#include "app/data_watch.h"
#include "app/file_menu.h"
#include "app/instrument_operations.h"
#include "app/status_bar_texts.h"
#include "fake_display_host.h"
#include "protocol/virtual_clock.h"
#include "settings/settings_file.h"
#include "sim/instrument_factory.h"
#include "support/file_bytes.h"
#include "support/model_link.h"
#include "support/recording_ui.h"
#include "support/temp_folder.h"

namespace halvane::test {
namespace {

using app::ConnectScope;
using app::DataUse;

// Throws with the factory's own message when the preset cannot be built. Program calls this from
// its initializer list, where a fatal gtest assertion cannot be used, and going on would
// dereference an empty result.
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

// A short Vesk sound-velocity cast: other channels than the CTD's, another family.
std::string VeskSvpFile() {
    // Header lines first, then two tab-separated data rows. The tests count on exactly two samples
    // from this file.
    return "Now: 15/03/2024 10:00:00\r\nBattery Level: 12.5V\r\nVeskSVP: S/N 4321\r\nSite info: Quay\r\n"
           "Calibrated: 01/02/2023\r\nLatitude: 51.5\r\nMode: M1\r\nTare: 0.12\r\nPressure units: dBar\r\n"
           "1.000\t10.000\t1490.000\r\n2.000\t10.100\t1490.500\r\n";
}

// The program on the virtual clock: a simulated CTD on the model link, its operations,
// settings, file menu and a main window without widgets.
struct Program {
    // Runs the start-up steps in order: settings file, link settings, then the choice of port. The
    // baud rate is asked of the simulated instrument, so both ends of the link agree on it
    // whatever the preset.
    explicit Program(const std::string& preset = "ctd") : built(Build(preset)) {
        settings.ReadIniFile(host); // start-up
        ops.LoadLinkSettings();
        EXPECT_TRUE(ops.UseLink("/dev/ttySIM", std::nullopt, "RS232", false,
                                std::to_string(built.instrument->BaudRate())));
    }

    // Members are built from top to bottom and destroyed in reverse, and each one may refer to
    // those above it: the link needs the clock and the instrument, the operations need the link,
    // and the file menu needs the settings, host and operations. Moving a declaration can leave a
    // reference to something not yet built.
    TempFolder home;
    VirtualClock clock;
    sim::BuiltInstrument built;
    ModelLink link{clock, *built.instrument};
    app::ProgramState state;
    RecordingUi ui;
    app::InstrumentOperations ops{state, {link, clock, clock, clock, ui}, ProgramFolders{home.Path()}};
    // The callback captures this, so a Program has to stay where it was built; a copy's callback
    // would empty the store of the original.
    app::ProgramSettings settings{ProgramFolders{home.Path()}.SettingsFile(), state.Window,
                                  state.Instrument.Config, [this] { state.Instrument.Store.Empty(0, 0); }};
    FakeDisplayHost host{state.Window};
    app::FileMenu files{state, settings, host, ops.Chain().Recording(), clock, ui};
};

TEST(LeavingFileDisplay, TheRunningInstrumentsChannelsComeBackBeforeItsNextLine) {
    Program p;
    ASSERT_TRUE(p.ops.Connect(ConnectScope::FullRead).Ok());
    // The store is held by reference and shows each later change, while the channel names are
    // copied now as the state to come back to.
    const ChannelStore& store = p.state.Instrument.Store;
    const std::vector<std::string> instrumentChannels = store.ChannelNames();
    // Makes sure the salinity index is a real channel number before the reads further down use it.
    ASSERT_LT(store.SalinityIndex, MaxChannels);
    ASSERT_TRUE(p.state.ConnectedInstrument.has_value());
    ASSERT_TRUE(p.ops.Run().StartRun(DataUse::Displayed, {}).Ok());
    p.clock.WaitWithMessages(3'000);
    ASSERT_GT(store.SampleCount(), 0);
    p.host.OpenDisplayWindow(app::DisplayKind::Scroll);

    // A file of another instrument is displayed while the CTD keeps running.
    const auto file = p.home / "svp.txt";
    WriteFileBytes(file, VeskSvpFile());
    ASSERT_FALSE(p.files.OpenFile(file).Refused);
    // The two file rows have replaced the samples gathered from the CTD; they are not added to
    // them.
    ASSERT_EQ(store.SampleCount(), 2);
    EXPECT_EQ(p.state.Instrument.Config.CompactFamily, InstrumentFamily::Vesk);
    p.clock.WaitWithMessages(3'000);
    EXPECT_EQ(store.SampleCount(), 2) << "lines are ignored while a file is displayed";

    p.host.OpenDisplayWindow(app::DisplayKind::Graph);
    // Earlier steps may have closed windows too, so the count is taken here and just the
    // difference made by RealTimeDisplay is checked.
    const int closesBefore = p.host.closeCalls;
    p.files.RealTimeDisplay();
    EXPECT_EQ(store.ChannelNames(), instrumentChannels);
    EXPECT_EQ(store.SampleCount(), 0) << "no file row stays";
    EXPECT_EQ(p.state.Instrument.Config.CompactFamily, InstrumentFamily::KorvaRunda);
    // The configuration is compared with the copy kept in ConnectedInstrument, which opening the
    // file has left alone. That copy lets the channels return without asking the instrument again.
    EXPECT_EQ(p.state.Instrument.Config.SerialNo, p.state.ConnectedInstrument->Config.SerialNo);
    EXPECT_EQ(p.host.closeCalls, closesBefore + 1) << "the windows open again from the store";
    ASSERT_EQ(p.host.children.size(), 1u);
    // The graph opened during file display is the one window that comes back; the scroll window
    // from before the file does not.
    EXPECT_EQ(p.host.children[0].Kind, app::DisplayKind::Graph);

    // The next lines fill the instrument's channels, derived ones included, and a
    // recording made now has a column per channel.
    const auto recorded = p.home / "live.000";
    ASSERT_TRUE(p.files.SaveFile(recorded).FileCreated);
    p.clock.WaitWithMessages(4'000);
    ASSERT_GT(store.SampleCount(), 1);
    const int newest = store.SampleCount() - 1;
    // Salinity and sound velocity are derived channels. A value of zero would mean that the names
    // came back but the calculation behind them did not, so the limits just tell a computed value
    // from an empty one.
    EXPECT_NE(store.Value(store.SalinityIndex, newest), "0.000");
    EXPECT_GT(store.Number(store.SalinityIndex, newest), 1.0);
    EXPECT_GT(store.Number(store.CalcSoundVelocityIndex, newest), 1300.0);
    // Recording and run both end before the file is read back, so it no longer grows while
    // ReadDataFile goes through it.
    p.files.StopSavingFile();
    p.ops.Run().StopRun();

    // A fresh store and configuration take the file's contents, so nothing left in the running
    // program can make the check pass.
    ChannelStore read;
    TInstrumentConfig readConfig;
    read.Empty(0, 0);
    const DataFileResult result = ReadDataFile(recorded, read, readConfig, p.clock.Now());
    ASSERT_TRUE(result.Opened) << result.Error;
    ASSERT_EQ(read.ChannelNames(), instrumentChannels);
    ASSERT_GT(read.SampleCount(), 0);
    // The live store's salinity index can be used on the other store because the channel names,
    // order included, were just found equal.
    EXPECT_GT(read.Number(store.SalinityIndex, read.SampleCount() - 1), 1.0);
}

TEST(SaveFile, IsRefusedUntilAnInstrumentHasBeenRead) {
    Program p;
    const auto path = p.home / "nothing.000";
    // Nothing has been read from an instrument yet. The refusal has to show in three places: in
    // the result, as one error to the user, and on disk, where no empty file may be left.
    const RecordingStart refused = p.files.SaveFile(path);
    EXPECT_FALSE(refused.FileCreated);
    EXPECT_NE(refused.Error.find("Comms Wizard"), std::string::npos) << refused.Error;
    ASSERT_EQ(p.ui.Errors().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(path));

    // A file and back: still nothing to record.
    const auto file = p.home / "svp.txt";
    WriteFileBytes(file, VeskSvpFile());
    p.files.OpenFile(file);
    EXPECT_TRUE(p.files.SaveRefusal().empty()) << "a displayed file can be saved";
    p.files.RealTimeDisplay();
    // No instrument was connected before the file, so there are no channels to bring back. The
    // store ends up empty and saving is refused again, although it was allowed while the file was
    // shown.
    EXPECT_EQ(p.state.Instrument.Store.ChannelCount(), 0);
    EXPECT_FALSE(p.files.SaveRefusal().empty());

    ASSERT_TRUE(p.ops.Connect(ConnectScope::FullRead).Ok());
    EXPECT_TRUE(p.files.SaveRefusal().empty());
}

TEST(ReopenDisplayWindows, KeepsOrderGeometryAndChannelsAndLeavesPagesAlone) {
    app::MainWindowState state;
    FakeDisplayHost host(state);
    ChildWindowInfo page;
    page.FormName = "Communicate3";
    host.children.push_back(page);
    // OpenDisplayWindow takes a new window's geometry and channels from the restore buffer, so the
    // buffer is filled before each opening.
    state.RestoreBuffer.Top = 40;
    state.RestoreBuffer.ChannelMask = 5;
    host.OpenDisplayWindow(app::DisplayKind::Scroll);
    state.RestoreBuffer.Top = 90;
    state.RestoreBuffer.ChannelMask = 2;
    host.OpenDisplayWindow(app::DisplayKind::Simple);

    // The result counts the reopened display windows and not the page. At this point the buffer
    // still holds 90 and 2 from the second window, so the first gets its 40 and 5 back only if
    // each window's own values are put in the buffer before it opens.
    EXPECT_EQ(app::ReopenDisplayWindows(state, host), 2);
    ASSERT_EQ(host.children.size(), 3u);
    EXPECT_EQ(host.children[0].FormName, "Communicate3");
    EXPECT_EQ(host.children[1].Kind, app::DisplayKind::Scroll);
    EXPECT_EQ(host.children[1].Values.Top, 40);
    EXPECT_EQ(host.children[1].Values.ChannelMask, 5u);
    EXPECT_EQ(host.children[2].Kind, app::DisplayKind::Simple);
    EXPECT_EQ(host.children[2].Values.ChannelMask, 2u);
}

TEST(ClosingTheProgram, StoresTheDisplayWindowsOnlyAndNeverEmptiesASavedLayout) {
    TempFolder home;
    const auto file = ProgramFolders{home.Path()}.SettingsFile();
    std::filesystem::create_directories(file.parent_path());
    app::MainWindowState state;
    TInstrumentConfig config;
    // The callback has nothing to do, as this test has no channel store.
    app::ProgramSettings settings(file, state, config, [] {});
    FakeDisplayHost host(state);
    for (const auto kind : {app::DisplayKind::Graph, app::DisplayKind::Scroll, app::DisplayKind::LastData,
                            app::DisplayKind::Simple, app::DisplayKind::Profile}) {
        host.OpenDisplayWindow(kind);
    }
    // WriteIniFile returns an error text, and an empty one means that the file was written.
    ASSERT_TRUE(settings.WriteIniFile(host).empty()); // "Save" of the five-window layout

    // Closed from a wizard page, with no display window open.
    host.CloseDisplayWindows();
    ChildWindowInfo page;
    page.FormName = "Communicate3";
    host.children.push_back(page);
    // Written at closing with no display window open, the layout on disk stays as it was: the five
    // entries are still there, with the graph first. An ordinary save goes without the AtClose
    // argument.
    ASSERT_TRUE(settings.WriteIniFile(host, app::UserDisplayWrite::AtClose).empty());
    SettingsReadResult read = ReadSettingsFile(file);
    ASSERT_EQ(read.Settings.Displays[0].Entries.size(), 5u);
    // The key ends in a space and has to be given exactly so, since at() throws for a key that is
    // not there.
    EXPECT_EQ(read.Settings.Displays[0].Entries[0].at("Form Style "), "MDIGraph");

    // Closed with a page in front of two display windows: the two, without the page.
    host.OpenDisplayWindow(app::DisplayKind::Profile);
    host.children.push_back(page);
    host.OpenDisplayWindow(app::DisplayKind::Simple);
    ASSERT_TRUE(settings.WriteIniFile(host, app::UserDisplayWrite::AtClose).empty());
    read = ReadSettingsFile(file);
    // Once display windows are open at closing, they replace the saved layout instead of joining
    // it: five entries become two. The page stood between them and leaves no gap in the numbering.
    ASSERT_EQ(read.Settings.Displays[0].Entries.size(), 2u);
    EXPECT_EQ(read.Settings.Displays[0].Entries[0].at("Form Style "), "MDIBathyGraph");
    EXPECT_EQ(read.Settings.Displays[0].Entries[1].at("Form Style "), "MDIFont");
}

TEST(StaleData, TheSamplingSettingsSayWhenDataAreOverdue) {
    struct Case {
        int family;
        const char* mode;
        const char* rate;
        const char* burstSamples;
        const char* burstMinutes;
        std::optional<std::int64_t> staleAfterMs;
    };
    // The limit is the expected pause between data plus a margin. At 2 readings a second three
    // periods make 1.5 s, so the floor of 3 s applies; at 0.2 they make 15 s. For family 0 in
    // burst mode the interval counts and not the samples: 15 minutes are 900 s, plus 3 s. For Vesk
    // the burstSamples field selects the period instead, and the 60 minutes beside it have no
    // effect. An empty result means that silence says nothing about the data.
    const Case cases[] = {
        {0, "CONT", "2", "1", "60", 3'000},         // three periods are less than 3 s
        {0, "CONT", "0.2", "1", "60", 15'000},      // three 5-second periods
        {0, "BURST", "4", "20", "15", 903'000},     // one burst interval, then 3 s
        {1, "BURST", "1", "2", "60", 303'000},      // Vesk: period 2 is five minutes
        {1, "BURST", "1", "9", "60", std::nullopt}, // no period known
        {1, "TRIP", "8", "1", "60", std::nullopt},  // profiles come when the depth changes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " rate " + c.rate);
        TInstrumentConfig config;
        config.CompactFamily = FamilyFromCompact(c.family == 1);
        config.SamplingMode = c.mode;
        config.SampleRate = c.rate;
        config.BurstSamples = c.burstSamples;
        config.BurstIntervalMinutes = c.burstMinutes;
        EXPECT_EQ(app::StaleAfterMs(config), c.staleAfterMs);
    }
}

TEST(StaleData, MarkedAfterTheSilentPeriodClearedByTheNextLineAndKeptWhenTheLinkIsLost) {
    TInstrumentConfig cont;
    cont.SamplingMode = "CONT";
    cont.SampleRate = "2";
    const DateTime start = EncodeDateTime({2024, 3, 15, 10, 0, 0, 0});
    // A DateTime counts in days, so a second is 1/86400. The watch takes two times: milliseconds
    // to measure the silence, and the date to name in its texts.
    const DateTime second = 1.0 / 86400.0;
    app::DataWatch watch;
    // Without a run there is nothing to miss, however long the silence.
    EXPECT_FALSE(watch.Check(100'000, cont));
    EXPECT_EQ(watch.State(), app::DataState::NoRun);

    watch.RunStarted(0, start);
    EXPECT_FALSE(watch.SampleTaken(500, start + 0.5 * second));
    // The last line came at 500 ms and the limit for this setting is 3,000 ms, so 3,499 is still
    // in time and 3,500 is the first stale moment. Check returns true at that change.
    EXPECT_FALSE(watch.Check(3'499, cont));
    EXPECT_EQ(app::StaleNotice(watch, false), "");
    EXPECT_TRUE(watch.Check(3'500, cont));
    EXPECT_EQ(watch.State(), app::DataState::Stale);
    // The line came half a second after ten; the text drops the fraction and does not round up.
    EXPECT_EQ(app::StaleNotice(watch, false), "No data since 10:00:00");
    EXPECT_EQ(app::StaleNotice(watch, true), "") << "a displayed file is not stale";
    EXPECT_TRUE(app::InstrumentField(watch, false).Warning);

    // True because this line ends a stale period; the ordinary line at 500 ms returned false.
    EXPECT_TRUE(watch.SampleTaken(9'000, start + 9 * second));
    EXPECT_EQ(watch.State(), app::DataState::Live);
    EXPECT_EQ(app::InstrumentField(watch, false).Text, "Live data");

    // A burst instrument between its bursts is not stale.
    TInstrumentConfig burst = cont;
    burst.SamplingMode = "BURST";
    burst.BurstIntervalMinutes = "1";
    // The configuration is handed over at each check, so a changed mode counts at once. After 59 s
    // of silence the burst limit of 60 + 3 s has not passed, while the continuous setting would
    // have gone stale after 3 s.
    EXPECT_FALSE(watch.Check(9'000 + 59'000, burst));
    EXPECT_EQ(watch.State(), app::DataState::Live);

    watch.RunEnded(app::RunEnd::PortLost, start + 70 * second);
    // After the run has ended, further silence changes nothing, but the notice still gives the
    // time of the last line, 9 s after the start.
    EXPECT_FALSE(watch.Check(200'000, cont));
    EXPECT_EQ(app::StaleNotice(watch, false), "No data since 10:00:09");
    EXPECT_EQ(app::InstrumentField(watch, false).Text, "Link lost at 10:01:10, last data line 10:00:09");
    const std::string ended = app::RunEndedText(app::RunEnd::PortLost, "/dev/ttyUSB0", "No such device",
                                                watch.LastData(), start + 70 * second);
    EXPECT_EQ(ended, "Link lost at 10:01:10: the serial port /dev/ttyUSB0 went away (No such device); "
                     "the last data line came at 10:00:09");
}

TEST(StatusBar, FileViewAndLiveViewAreNeverMixed) {
    EXPECT_EQ(app::FileViewText("/data/Halvane/cast.000", 180), "File: cast.000 (180 samples)");
    // A backslash ends a folder name as well as a slash does, whatever platform the test runs on.
    // One sample takes the singular.
    EXPECT_EQ(app::FileViewText("C:\\Data\\one.txt", 1), "File: one.txt (1 sample)");
    EXPECT_EQ(app::RecordingFieldText("/data/live.000", 42), "REC live.000: 42 samples");
    EXPECT_EQ(app::RecordingFieldText("", 0), "");
    EXPECT_EQ(app::MainWindowTitle(std::nullopt), "Halvane");
    EXPECT_EQ(app::MainWindowTitle("/data/live.000"), "Halvane - Recording live.000");

    using app::StatusTarget;
    struct Route {
        int panel;
        const char* text;
        bool file;
        bool running;
        StatusTarget target;
    };
    // A text goes to the instrument's own field when a file is displayed and the instrument is
    // running, and then just for data lines and the running notice. The format error stays in the
    // panel even then, and without a file or without a run the same kinds of text go to the panel
    // as usual.
    const Route routes[] = {
        {1, "+12.345\t20.1", true, true, StatusTarget::InstrumentField},
        {0, "Instrument Running", true, true, StatusTarget::InstrumentField},
        {0, "Invalid Data Format", true, true, StatusTarget::Panel},
        {1, "+12.345\t20.1", false, true, StatusTarget::Panel},
        {1, "Getting Serial Number", true, false, StatusTarget::Panel},
    };
    for (const Route& r : routes) {
        EXPECT_EQ(app::RouteStatus(r.panel, r.text, r.file, r.running), r.target) << r.text;
    }
}

} // namespace
} // namespace halvane::test
