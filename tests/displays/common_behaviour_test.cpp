/*
 * Checks behaviour shared by the simple, scroll, last-data, graph and profile windows: channel
 * menus, screen numbers, channel masks, restoring and saving. Tests define channels in the
 * fixture's store, open windows through OpenKind or the fixture's Open, then act on them and read
 * back widgets, StoredValues or the masks in state. Both openers set OpenedFromMenu before the
 * window is built and call FinishOpening before the window is used. For a restored window the
 * values must already be in state.RestoreBuffer, and its channel mask must be filled again before
 * the next restore.
 */
#include <QTest>

#include "app/user_display.h"
#include "display_fixture.h"
#include "halvane/displays/display_style.h"
#include "halvane/displays/graph_display.h"
#include "halvane/displays/last_data_display.h"
#include "halvane/displays/profile_display.h"
#include "halvane/displays/scroll_display.h"
#include "halvane/displays/simple_display.h"

namespace halvane::test {
namespace {

using app::DisplayKind;
using gui::DisplayWindowBase;

QStringList VisibleTexts(const QMenu& menu) {
    QStringList texts;
    for (const QAction* action : menu.actions()) {
        // An action's visibility is a property of its own, so this works on a menu that was never
        // shown. A visible separator would come out as an empty string.
        if (action->isVisible()) {
            texts << action->text();
        }
    }
    return texts;
}

class CommonBehaviour : public DisplayFixture {
protected:
    // Builds a window of a kind known at run time through the factory, where the fixture's Open
    // needs the concrete class. The caller owns the result. The cast to the base is unchecked, and
    // tests that need the concrete window cast once more, so the kind passed here must match that
    // later cast. With fromMenu false the window takes its values from state.RestoreBuffer.
    std::unique_ptr<DisplayWindowBase> OpenKind(DisplayKind kind, bool fromMenu = true) {
        state.OpenedFromMenu = fromMenu ? 1 : 0;
        std::unique_ptr<DisplayWindowBase> window(
            static_cast<DisplayWindowBase*>(gui::MakeDisplayWindow(kind, Context())));
        app::FinishOpening(state);
        // Back to 0 so that the flag doesn't carry over to whatever the test does next with the
        // same state.
        state.OpenedFromMenu = 0;
        return window;
    }
};

const DisplayKind kAllKinds[] = {DisplayKind::Simple, DisplayKind::Scroll, DisplayKind::LastData,
                                 DisplayKind::Graph, DisplayKind::Profile};

TEST_F(CommonBehaviour, TwelveChannelsFillTenAndTwoEntriesAndHideTheThirdList) {
    Define({{"PRESSURE", "DBAR"}, {"TEMPERATURE", "C"}});
    // Slots count from 0 and the two named channels take 0 and 1, so CHANNEL 1 is slot 2 and
    // CHANNEL 10 is slot 11. The first list holds slots 0 to 9, ending with CHANNEL 8; CHANNEL 9
    // and CHANNEL 10 go to the second.
    DefineNumbered(10);
    for (DisplayKind kind : kAllKinds) {
        auto window = OpenKind(kind);
        const QStringList top = VisibleTexts(*window->PopupMenu());
        const QStringList expectedTop =
            app::HasOwnColourAndFont(kind)
                ? QStringList{"Sensor List 1", "Sensor List 2", "Background", "Font"}
                : QStringList{"Sensor List 1", "Sensor List 2", "Chart"};
        EXPECT_EQ(top, expectedTop) << app::FormName(kind);
        const QStringList first = VisibleTexts(*window->SensorList(0));
        // Stops the test here on a wrong size, because the next lines index into the list.
        ASSERT_EQ(first.size(), 10);
        EXPECT_EQ(first[0], "PRESSURE ;DBAR");
        EXPECT_EQ(first[1], "TEMPERATURE ;C");
        EXPECT_EQ(VisibleTexts(*window->SensorList(1)), (QStringList{"CHANNEL 9 ;U", "CHANNEL 10 ;U"}));
        EXPECT_FALSE(window->SensorList(2)->menuAction()->isVisible());
        // Slot 12 is the first one past the twelve defined channels.
        EXPECT_FALSE(window->ChannelAction(12)->isEnabled());
        // After an opening the counter holds the number just given out, not the one that follows.
        EXPECT_EQ(window->ScreenNumber(), state.NextScreenNumber);
    }
    auto graph = OpenKind(DisplayKind::Graph);
    QMenu* chart = nullptr;
    for (QAction* a : graph->PopupMenu()->actions()) {
        if (a->text() == "Chart") {
            chart = a->menu();
        }
    }
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(VisibleTexts(*chart), (QStringList{"&Copy", "&Save..."}));
    EXPECT_EQ(static_cast<gui::TMDIGraph*>(graph.get())->Chart()->toolTip(), "Right Click for sensor list.");
}

TEST_F(CommonBehaviour, ContextMenuKeyOrShiftF10OpensTheChannelMenuFromTheKeyboard) {
    DefineNumbered(3);
    for (DisplayKind kind : kAllKinds) {
        SCOPED_TRACE(std::string(app::FormName(kind)));
        auto window = OpenKind(kind);
        window->resize(320, 240);
        window->show();
        window->activateWindow();
        // Keyboard focus is given to widgets of the active window, so without this wait the
        // hasFocus check below could fail by timing alone.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QWidget* view = nullptr;
        for (QWidget* child : window->findChildren<QWidget*>()) {
            // The kinds use different widget classes for their view, so it is found by its hint
            // text.
            if (child->toolTip() == QLatin1String(gui::kViewHint)) {
                view = child;
            }
        }
        ASSERT_NE(view, nullptr);
        view->setFocus();
        for (const auto& [key, modifiers] : {std::pair{Qt::Key_F10, Qt::KeyboardModifiers(Qt::ShiftModifier)},
                                             std::pair{Qt::Key_Menu, Qt::KeyboardModifiers()}}) {
            ASSERT_TRUE(view->hasFocus());
            // The menu has to open without an event loop of its own: keyClick would otherwise not
            // return, and the checks below would never run.
            QTest::keyClick(view, key, modifiers);
            ASSERT_TRUE(window->PopupMenu()->isVisible()) << key;
            // The first entry is active: the arrows and Return work at once.
            EXPECT_EQ(window->PopupMenu()->activeAction(), window->SensorList(0)->menuAction());
            window->PopupMenu()->hide();
            // Hands the focus back so that the second key starts from the same situation as the
            // first.
            view->setFocus();
        }
    }
}

TEST_F(CommonBehaviour, ScreenNumbersCountUpAndEachWindowKeepsItsOwnMask) {
    DefineNumbered(5);
    auto graph = Open<gui::TMDIGraph>();
    auto scroll = Open<gui::TMDIScroll>();
    EXPECT_EQ(graph->ScreenNumber(), 1);
    EXPECT_EQ(scroll->ScreenNumber(), 2);
    graph->ChooseChannel(3);
    graph->ChooseChannel(1);
    scroll->ChooseChannel(4);
    // Masks are indexed by screen number minus one, with bit n standing for slot n: slots 3 and 1
    // give 8 + 2 = 0b01010 for window 1, and slot 4 gives 0b10000 for window 2.
    EXPECT_EQ(state.WindowChannelMasks[0], 0b01010U);
    EXPECT_EQ(state.WindowChannelMasks[1], 0b10000U);
    graph->ChooseChannel(3); // the same channel again takes it away
    EXPECT_EQ(state.WindowChannelMasks[0], 0b00010U);
    EXPECT_FALSE(graph->ChannelAction(3)->isChecked());
    EXPECT_TRUE(graph->ChannelAction(1)->isChecked());
    graph->ChooseChannel(7); // no such channel: nothing happens
    EXPECT_EQ(state.WindowChannelMasks[0], 0b00010U);
}

TEST_F(CommonBehaviour, SimpleDisplayShowsOneChannelsStoredTextUnchanged) {
    Define({{"PRESSURE", "DBAR"}, {"TEMPERATURE", "C"}, {"CONDUCTIVITY", "mS/cm"}});
    auto simple = Open<gui::TMDIFont>();
    EXPECT_EQ(simple->Label()->text(), "-0000.000");
    AddSample({"1.000", "2.000", "3.000"});
    simple->DataUpdate(); // no channel chosen: nothing changes
    EXPECT_EQ(simple->Label()->text(), "-0000.000");

    simple->ChooseChannel(2);
    simple->ChooseChannel(1);
    EXPECT_EQ(simple->DataNumber(), 1);
    // The second choice replaced the first: bit 2 is gone and bit 1 alone is left. A graph would
    // have kept both.
    EXPECT_EQ(state.WindowChannelMasks[0], 0b10U);
    EXPECT_EQ(simple->windowTitle(), "TEMPERATURE ;C");
    EXPECT_EQ(simple->Label()->text(), "-0000.000"); // until the next data line
    // The two leading spaces and the trailing zero show whether the text was trimmed or formatted
    // anew on its way to the label.
    AddSample({"1.000", "  12.30", "3.000"});
    simple->DataUpdate();
    EXPECT_EQ(simple->Label()->text(), "  12.30");
    EXPECT_EQ(simple->Label()->font().pixelSize(), 64);
}

// A new reading only repaints: a window laid out again at every reading takes its
// subwindow and the workspace with it, ten times a second.
TEST_F(CommonBehaviour, SimpleDisplayShowsANewReadingWithoutLayingOutItsWindowAgain) {
    Define({{"PRESSURE", "DBAR"}});
    auto simple = Open<gui::TMDIFont>();
    simple->ChooseChannel(0);
    simple->resize(320, 120);
    simple->show();
    QCoreApplication::processEvents();
    struct LayoutRequests : QObject {
        int Count = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            Count += event->type() == QEvent::LayoutRequest ? 1 : 0;
            // Returning false lets the event go on to the window, so counting doesn't change what
            // is measured.
            return false;
        }
    } requests;
    // Installed after the first showing has been processed, so the layout requests of opening and
    // resizing aren't counted.
    simple->installEventFilter(&requests);
    const QImage before = simple->Label()->grab().toImage();
    for (const char* value : {"1.5", "-1234.567", "7"}) {
        AddSample({value});
        simple->DataUpdate();
        QCoreApplication::processEvents();
        EXPECT_EQ(simple->Label()->text(), value);
    }
    EXPECT_EQ(requests.Count, 0);
    EXPECT_NE(simple->Label()->grab().toImage(), before); // the reading is drawn
    // A larger font asks for more room.
    const QSize room = simple->Label()->sizeHint();
    QFont larger = simple->Label()->font();
    larger.setPixelSize(128);
    simple->ApplyFont(larger);
    EXPECT_GT(simple->Label()->sizeHint().width(), room.width());
}

TEST_F(CommonBehaviour, SimpleDisplayWithAnEmptiedStoreShowsZero) {
    Define({{"PRESSURE", "DBAR"}});
    auto simple = Open<gui::TMDIFont>();
    simple->ChooseChannel(0);
    store.Empty(EncodeDate(2026, 3, 15), 0);
    simple->DataUpdate();
    // Differs from the "-0000.000" of a window that has had no update: with a channel chosen and
    // no sample stored, an update writes a plain zero.
    EXPECT_EQ(simple->Label()->text(), "0.000");
}

TEST_F(CommonBehaviour, RestoredWindowsTakeTheBufferAndStoreTheSameValuesAgain) {
    DefineNumbered(12);
    // Colours are stored with red in the lowest byte, then green, then blue: 0x0000FFFF is red
    // 255, green 255, blue 0.
    state.RestoreBuffer.Color = 0x0000FFFFU; // yellow
    state.RestoreBuffer.FontName = "Courier New";
    state.RestoreBuffer.FontCharSet = 0;
    state.RestoreBuffer.FontColor = 0x00800000U;
    state.RestoreBuffer.FontSize = 14;
    // A set of flags: 3 is bold and italic together, while underline alone is 4.
    state.RestoreBuffer.FontStyle = 3;
    state.RestoreBuffer.ChannelMask = (1U << 2) | (1U << 9) | (1U << 25); // slot 25 no longer exists

    auto simple = OpenKind(DisplayKind::Simple, false);
    EXPECT_EQ(state.RestoreBuffer.ChannelMask, 0U); // used up by the opening
    auto& label = *static_cast<gui::TMDIFont*>(simple.get())->Label();
    // Slots 0 to 11 exist, so bit 25 is dropped; of bits 2 and 9 a one-channel window keeps 9.
    EXPECT_EQ(static_cast<gui::TMDIFont*>(simple.get())->DataNumber(), 9); // highest bit wins
    EXPECT_EQ(label.palette().color(QPalette::Window), QColor(255, 255, 0));
    EXPECT_EQ(label.font().family(), "Courier New");
    EXPECT_TRUE(label.font().bold());
    EXPECT_TRUE(label.font().italic());

    const app::DisplayRestoreBuffer stored = simple->StoredValues();
    EXPECT_EQ(stored.ChannelMask, 1U << 9);
    EXPECT_EQ(stored.Color, 0x0000FFFFU);
    EXPECT_EQ(stored.FontName, "Courier New");
    EXPECT_EQ(stored.FontCharSet, 0);
    EXPECT_EQ(stored.FontColor, 0x00800000U);
    EXPECT_EQ(stored.FontSize, 14);
    EXPECT_EQ(stored.FontStyle, 3);

    // The first opening cleared the mask, so it is set again; a graph keeps both existing slots, 4
    // + 512 = 516.
    state.RestoreBuffer.ChannelMask = (1U << 2) | (1U << 9) | (1U << 25);
    auto graph = OpenKind(DisplayKind::Graph, false);
    const app::DisplayRestoreBuffer graphStored = graph->StoredValues();
    EXPECT_EQ(graphStored.ChannelMask, (1U << 2) | (1U << 9));
    EXPECT_EQ(graphStored.Color, 0U); // charts store no colour of their own
}

TEST_F(CommonBehaviour, VeskInstrumentsOpenScrollAndLastDataWithTheirStandardChannels) {
    DefineNumbered(4);
    config.CompactFamily = InstrumentFamily::Vesk;
    config.CompactDisplayMask = 0b101;
    state.RestoreBuffer.ChannelMask = 0b010;
    for (DisplayKind kind : kAllKinds) {
        // Scroll is opened from the menu and the other kinds from the buffer, so the standard mask
        // is checked for both ways in: scroll and last data get slots 0 and 2, the rest the
        // buffer's slot 1.
        auto window = OpenKind(kind, kind == DisplayKind::Scroll);
        const std::uint32_t expected = app::UsesCompactDisplayMask(kind) ? 0b101U : 0b010U;
        EXPECT_EQ(window->ChannelMask(), expected) << app::FormName(kind);
        // Refilled for the next kind, since an opening uses the mask up.
        state.RestoreBuffer.ChannelMask = 0b010;
    }
}

TEST_F(CommonBehaviour, ColourAndFontChoicesReachTheViewAndTheStoredValues) {
    DefineNumbered(2);
    auto scroll = Open<gui::TMDIScroll>();
    QFont chosen(QStringLiteral("Times New Roman"));
    chosen.setPointSize(20);
    chosen.setUnderline(true);
    scroll->ApplyColour(QColor(200, 230, 255));
    scroll->ApplyFont(chosen);
    EXPECT_EQ(scroll->Grid()->palette().color(QPalette::Base), QColor(200, 230, 255));
    EXPECT_EQ(scroll->Grid()->font().pointSize(), 20);
    // The chosen colours stop at the cells; the header text stays black.
    EXPECT_EQ(scroll->Grid()->horizontalHeader()->palette().color(QPalette::ButtonText), QColor(Qt::black));
    // Rows must grow with the font, or a 20 point reading would be cut off.
    EXPECT_GE(scroll->Grid()->verticalHeader()->defaultSectionSize(), QFontMetrics(chosen).height());
    const app::DisplayRestoreBuffer stored = scroll->StoredValues();
    EXPECT_EQ(stored.Color, gui::WindowsFromColor(QColor(200, 230, 255)));
    EXPECT_EQ(stored.FontSize, 20);
    EXPECT_EQ(stored.FontStyle, 4);
}

} // namespace
} // namespace halvane::test

namespace halvane::test {
namespace {

// Windows saved as a user display in the settings file open again with the same channels,
// colour and font, back to front.
TEST_F(CommonBehaviour, UserDisplayRoundTripThroughTheSettingsFileKeepsEveryWindowsValues) {
    DefineNumbered(6);
    const DisplayKind kinds[] = {DisplayKind::Graph, DisplayKind::Scroll, DisplayKind::Simple};
    std::vector<std::unique_ptr<DisplayWindowBase>> windows;
    for (DisplayKind kind : kinds) {
        windows.push_back(OpenKind(kind));
    }
    windows[0]->ChooseChannel(1);
    windows[0]->ChooseChannel(4);
    windows[1]->ChooseChannel(5);
    windows[1]->ApplyColour(QColor(10, 20, 30));
    QFont font(QStringLiteral("Courier New"));
    font.setPointSize(11);
    font.setItalic(true);
    windows[2]->ApplyFont(font);
    windows[2]->ChooseChannel(3);

    std::vector<app::ChildWindowInfo> children;
    for (const auto& w : windows) {
        app::ChildWindowInfo child;
        child.FormName = std::string(app::FormName(w->Kind()));
        child.Kind = w->Kind();
        // Taken while the windows are open, after all choices: masks 18 for the graph (slots 1 and
        // 4), 32 for scroll (slot 5) and 8 for simple (slot 3).
        child.Values = w->StoredValues();
        children.push_back(child);
    }
    HalvaneSettings settings;
    settings.Displays[0] = app::UserDisplayFromChildren("Survey", children);
    const auto file = home.Path() / "HALVANE.INI";
    // The writer returns an error text, empty on success.
    ASSERT_EQ(WriteSettingsFile(file, settings), "");
    const SettingsReadResult read = ReadSettingsFile(file, false);
    // Guards the indexing in the loop below.
    ASSERT_EQ(read.Settings.Displays[0].Entries.size(), 3U);

    for (std::size_t k = 0; k < 3; ++k) {
        // Replaces the whole buffer before each opening, so nothing from the previous window is
        // left in it. Entry k belongs to window k, so the order of the children must survive the
        // file.
        state.RestoreBuffer = app::RestoreBufferFromEntry(read.Settings.Displays[0].Entries[k]);
        auto reopened = OpenKind(kinds[k], false);
        const app::DisplayRestoreBuffer before = windows[k]->StoredValues();
        const app::DisplayRestoreBuffer after = reopened->StoredValues();
        EXPECT_EQ(after.ChannelMask, before.ChannelMask) << k;
        EXPECT_EQ(after.Color, before.Color) << k;
        EXPECT_EQ(after.FontName, before.FontName) << k;
        EXPECT_EQ(after.FontSize, before.FontSize) << k;
        EXPECT_EQ(after.FontStyle, before.FontStyle) << k;
    }
}

} // namespace
} // namespace halvane::test
