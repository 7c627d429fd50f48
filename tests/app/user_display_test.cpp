/*
 * Checks how the program's settings file stores and reopens the display windows, and how its first
 * read fills in the instrument's keys. The fixture joins the settings object, the window state and
 * a fake host, so a test sets up the host's windows, saves them to a real file in a temporary
 * folder, clears the host and loads them again. The state carries the requests: the user display
 * index picks the section, and a pending flag, set before the read, makes that read reopen
 * windows. Writes report failure through a returned text, which is empty on success.
 */
#include "app/user_display.h"

#include <gtest/gtest.h>

#include "app/program_settings.h"
#include "fake_display_host.h"
#include "support/file_bytes.h"
#include "support/temp_folder.h"

namespace halvane::app {
namespace {

// Fills the fields that decide which window reopens and where; colour and font keep the defaults
// of the restore buffer unless a test sets them. The mask has one bit per channel.
ChildWindowInfo Display(DisplayKind kind, int top, int left, int width, int height, std::uint32_t mask) {
    ChildWindowInfo child;
    child.FormName = std::string(FormName(kind));
    child.Kind = kind;
    child.Values.Top = top;
    child.Values.Left = left;
    child.Values.Width = width;
    child.Values.Height = height;
    child.Values.ChannelMask = mask;
    return child;
}

// The member order matters: the settings object is built from the file path, state, config and
// counter declared above it, and the host from the state.
class UserDisplays : public ::testing::Test {
protected:
    halvane::test::TempFolder dir{"halvane-app"};
    std::filesystem::path file = dir / "HALVANE.INI";
    MainWindowState state;
    TInstrumentConfig config;
    int storeEmptied = 0;
    ProgramSettings settings{file, state, config, [this] { ++storeEmptied; }};
    halvane::test::FakeDisplayHost host{state};

    // "Load" of a user display; the program has always read the file once at start-up.
    void Load(int index) {
        // The first read must come before the pending flag is set, so that the load under test is
        // a separate, later read, as it is in the running program.
        if (!settings.InstrumentKeysRead()) {
            settings.ReadIniFile(host);
        }
        state.UserDisplayIndex = index;
        state.LoadUserDisplayPending = 1;
        settings.ReadIniFile(host);
    }
};

TEST_F(UserDisplays, FirstStartWithoutFileTakesTheDefaultsAndOpensNothing) {
    // The family is set before the read because the defaults below are those expected with it in
    // place.
    config.CompactFamily = InstrumentFamily::Vesk;
    const IniReadResult read = settings.ReadIniFile(host);
    EXPECT_TRUE(read.Error.empty());
    EXPECT_EQ(storeEmptied, 1);
    EXPECT_EQ(state.UserDisplayIndex, 1);
    EXPECT_EQ(config.ComPort, 1);
    EXPECT_EQ(config.BaudRate, 115200);
    EXPECT_EQ(config.CommsMode, "RS232");
    EXPECT_EQ(state.HalvaneReady, 1);
    EXPECT_TRUE(host.children.empty());
    EXPECT_FALSE(std::filesystem::exists(file)) << "reading never creates the file";
}

TEST_F(UserDisplays, InstrumentKeysAreReadOnTheFirstCallOnly) {
    halvane::test::WriteFileBytes(
        file, "[Display]\nIndex=2\n[Instrument]\nSerialNo=41237\nComPort=3\nBaudRate=38400\n"
              "CommsMode=RS485\nHalvaneReady=0\n");
    settings.ReadIniFile(host);
    EXPECT_EQ(state.UserDisplayIndex, 2);
    EXPECT_EQ(config.SerialNo, "41237");
    EXPECT_EQ(config.BaudRate, 38400);
    EXPECT_EQ(state.HalvaneReady, 0);
    // The file still says 38400. If a later read took the instrument keys again, it would
    // overwrite this value and the check for 9600 would fail.
    config.BaudRate = 9600; // changed by a connection since
    // The first read emptied the store once; with no reset pending, the read inside Load must
    // leave the counter at 1.
    state.ResetStorePending = 0;
    Load(1);
    EXPECT_EQ(config.BaudRate, 9600);
    EXPECT_EQ(storeEmptied, 1) << "the store is emptied only while a reset is pending";
    // A load uses up its request, so a test that wants another one has to set the flag again.
    EXPECT_EQ(state.LoadUserDisplayPending, 0);
}

// The host lists its windows from back to front, and the numbered entries follow that order: the
// graph becomes entry 1 and the simple display entry 2. Opening them in the same order puts the
// simple display in front again.
TEST_F(UserDisplays, SaveWritesBackToFrontAndLoadReopensInStackingOrder) {
    ChildWindowInfo simple = Display(DisplayKind::Simple, 10, 20, 320, 120, 1U << 2);
    simple.Values.Color = 0x00FF00;
    simple.Values.FontName = "Courier New";
    simple.Values.FontSize = 24;
    simple.Values.FontStyle = 1 | 2;
    host.children = {Display(DisplayKind::Graph, 100, 200, 640, 480, 0b11), simple};
    // Captions count from 0 while user displays count from 1, so this is the name of user display
    // 2.
    host.captions[1] = "Deck Survey";
    state.UserDisplayIndex = 2;
    ASSERT_EQ(settings.WriteIniFile(host), "");

    const std::string written = halvane::test::ReadFileBytes(file);
    EXPECT_NE(written.find("[Display 2]"), std::string::npos);
    EXPECT_NE(written.find("Form Screens=2"), std::string::npos);
    EXPECT_NE(written.find("Form Style 1=MDIGraph"), std::string::npos);
    EXPECT_NE(written.find("Form Style 2=MDIFont"), std::string::npos);
    EXPECT_NE(written.find("Form Name=Deck Survey"), std::string::npos);

    host.children.clear();
    // The caption is put back to its default, so the saved name can only return through the file.
    host.captions[1] = "User Display 2";
    Load(2);
    ASSERT_EQ(host.children.size(), 2U);
    EXPECT_EQ(*host.children[0].Kind, DisplayKind::Graph);
    EXPECT_EQ(host.children[0].Values.ChannelMask, 0b11U);
    EXPECT_EQ(host.children[0].Values.Width, 640);
    const DisplayRestoreBuffer& front = host.children[1].Values;
    EXPECT_EQ(*host.children[1].Kind, DisplayKind::Simple);
    EXPECT_EQ(std::tie(front.Top, front.Left, front.Height), std::make_tuple(10, 20, 120));
    EXPECT_EQ(front.Color, 0x00FF00U);
    EXPECT_EQ(front.FontName, "Courier New");
    EXPECT_EQ(std::tie(front.FontSize, front.FontStyle), std::make_tuple(24, 3));
    EXPECT_EQ(host.captions[1], "Deck Survey") << "the menu shows the saved name after a Load";
}

// Each user display has its own section, and a write replaces only the one the index selects. The
// two saves differ in kind and number of windows, so a mix-up would show.
TEST_F(UserDisplays, SavingOneUserDisplayKeepsTheOther) {
    host.children = {Display(DisplayKind::Scroll, 0, 0, 320, 240, 1)};
    state.UserDisplayIndex = 1;
    ASSERT_EQ(settings.WriteIniFile(host), "");
    host.children = {Display(DisplayKind::Graph, 0, 0, 320, 240, 2),
                     Display(DisplayKind::Profile, 0, 0, 320, 240, 4)};
    state.UserDisplayIndex = 2;
    ASSERT_EQ(settings.WriteIniFile(host), "");
    host.children.clear();
    Load(1);
    ASSERT_EQ(host.children.size(), 1U);
    EXPECT_EQ(*host.children[0].Kind, DisplayKind::Scroll);
}

TEST_F(UserDisplays, ClosingWithNoWindowsEmptiesThatUserDisplay) {
    host.children = {Display(DisplayKind::Graph, 0, 0, 320, 240, 1)};
    ASSERT_EQ(settings.WriteIniFile(host), "");
    host.children.clear();
    ASSERT_EQ(settings.WriteIniFile(host), "");
    Load(1);
    EXPECT_TRUE(host.children.empty());
    // Only the read with a load pending closes windows; an ordinary start-up read does not add to
    // this count.
    EXPECT_EQ(host.closeCalls, 1);
}

// The upload window has no kind, only a form name and geometry. It still takes up entry 2, and its
// mask and font are carried over from the graph: bits 0b110 are written as 6.
TEST_F(UserDisplays, WindowsThatAreNoDisplayAreCountedWithTheirOwnGeometry) {
    ChildWindowInfo upload;
    upload.FormName = "UploadScreen";
    upload.Values.Top = 33;
    upload.Values.Width = 700;
    ChildWindowInfo graph = Display(DisplayKind::Graph, 0, 0, 320, 240, 0b110);
    graph.Values.FontName = "Tahoma";
    host.children = {graph, upload};
    ASSERT_EQ(settings.WriteIniFile(host), "");
    const std::string written = halvane::test::ReadFileBytes(file);
    EXPECT_NE(written.find("Form Screens=2"), std::string::npos);
    EXPECT_NE(written.find("Form Style 2=UploadScreen"), std::string::npos);
    EXPECT_NE(written.find("Form Top 2=33"), std::string::npos);
    EXPECT_NE(written.find("Form Width 2=700"), std::string::npos);
    EXPECT_NE(written.find("Action Flag 2=6"), std::string::npos) << "repeats the entry before it";
    EXPECT_NE(written.find("Font Name 2=Tahoma"), std::string::npos);
    host.children.clear();
    Load(1);
    // Two entries were counted in the file, but a form style that names no display is skipped, so
    // only the graph comes back.
    EXPECT_EQ(host.children.size(), 1U) << "the upload entry opens nothing";
}

TEST_F(UserDisplays, MissingSectionOpensNothingAndKeepsDefaultNames) {
    halvane::test::WriteFileBytes(file, "[Instrument]\nSerialNo=7\n");
    // Neither this caption nor the window below is in the file, so a load has to replace the one
    // and close the other.
    host.captions[0] = "Renamed but never saved";
    host.children = {Display(DisplayKind::Graph, 0, 0, 320, 240, 1)};
    Load(1);
    EXPECT_TRUE(host.children.empty()) << "the open display windows are closed";
    EXPECT_EQ(host.captions[0], "User Display 1");
    EXPECT_EQ(host.captions[1], "User Display 2");
}

// An empty user display and one that was never saved both open nothing; NeverSaved is what tells
// them apart. The flag is set again before each read because a load clears it.
TEST_F(UserDisplays, AUserDisplayIsNeverSavedUntilASaveOrAnEmptyOneIsSavedOnPurpose) {
    Load(1);
    EXPECT_TRUE(host.children.empty());
    state.LoadUserDisplayPending = 1;
    EXPECT_TRUE(settings.ReadIniFile(host).Restore.NeverSaved) << "no file yet";

    // Closing the program with no display window keeps it unsaved.
    ASSERT_EQ(settings.WriteIniFile(host, UserDisplayWrite::AtClose), "");
    state.LoadUserDisplayPending = 1;
    EXPECT_TRUE(settings.ReadIniFile(host).Restore.NeverSaved);

    // "Save" with no window open stores an empty user display, which stays empty.
    ASSERT_EQ(settings.WriteIniFile(host), "");
    state.LoadUserDisplayPending = 1;
    const IniReadResult saved = settings.ReadIniFile(host);
    EXPECT_FALSE(saved.Restore.NeverSaved);
    EXPECT_EQ(saved.Restore.WindowsOpened, 0);
    state.UserDisplayIndex = 2;
    state.LoadUserDisplayPending = 1;
    EXPECT_TRUE(settings.ReadIniFile(host).Restore.NeverSaved) << "the other one is still unsaved";
}

// Each bad value falls back by itself: a negative height, a width that is no number, an oversized
// font. The count of 100000 is capped at kMaxRestoredWindows, the mask of -1 becomes no channels,
// and an empty font name becomes Arial.
TEST_F(UserDisplays, AbsurdEntriesGiveDefaultsAndABoundedNumberOfWindows) {
    halvane::test::WriteFileBytes(
        file, "[Display 1]\nForm Screens=100000\nForm Style 1=MDIGraph\nForm Height 1=-50\n"
              "Form Width 1=abc\nForm Color 1=-16777201\nFont Size 1=99999\nFont Style 1=255\n"
              "Action Flag 1=-1\nForm Top 1=5000000\nFont Name 1=\n");
    Load(1);
    ASSERT_LE(host.children.size(), static_cast<std::size_t>(kMaxRestoredWindows));
    ASSERT_FALSE(host.children.empty());
    const DisplayRestoreBuffer& b = host.children[0].Values;
    // A fresh buffer holds the defaults, so the checks follow them if they change.
    const DisplayRestoreBuffer d;
    EXPECT_EQ(b.Height, d.Height);
    EXPECT_EQ(b.Width, d.Width);
    EXPECT_EQ(b.Color, d.Color);
    EXPECT_EQ(b.FontSize, d.FontSize);
    EXPECT_EQ(b.FontStyle, d.FontStyle);
    EXPECT_EQ(b.ChannelMask, 0U);
    EXPECT_EQ(b.Top, d.Top);
    EXPECT_EQ(b.FontName, "Arial");
}

TEST_F(UserDisplays, FileThatCannotBeWrittenIsNamedAndKeptWhole) {
    host.children = {Display(DisplayKind::Graph, 0, 0, 320, 240, 1)};
    ASSERT_EQ(settings.WriteIniFile(host), "");
    const std::string before = halvane::test::ReadFileBytes(file);
    // A directory of that name stops the temporary file from being created, so the write fails
    // before the real file is touched.
    std::filesystem::create_directory(file.string() + ".tmp"); // the temporary name is taken
    // With the window gone, a write that went through would have changed the bytes, so equal bytes
    // prove that the old content was kept.
    host.children.clear();
    const std::string error = settings.WriteIniFile(host);
    EXPECT_NE(error.find(file.string()), std::string::npos) << error;
    EXPECT_EQ(test::ReadFileBytes(file), before);
}

} // namespace
} // namespace halvane::app
