/*
 * Checks the rules for opening display windows on plain state, without creating a window. An
 * opening takes its geometry and channel mask either from the menu defaults or from the restore
 * buffer, as OpenedFromMenu decides. TakeScreenNumber has to come before the window's mask entry
 * is used, and FinishOpening ends the opening by clearing the buffered mask. Channel masks hold
 * one bit per slot, with slot 0 in the lowest bit.
 */
#include "app/display_opening.h"

#include <tuple>

#include <gtest/gtest.h>

namespace halvane::app {
namespace {

// The whole form name is searched for inside the stored style, prefix included. MDIBathyGraph
// therefore opens only a profile: it contains Graph but not MDIGraph.
TEST(DisplayKinds, StoredFormStyleOpensEveryKindItContains) {
    struct Case {
        const char* style;
        std::vector<DisplayKind> kinds;
    };
    const Case cases[] = {
        {"MDIGraph", {DisplayKind::Graph}},
        {"MDIGraph_1", {DisplayKind::Graph}}, // a second instance keeps the first name inside
        {"MDIBathyGraph", {DisplayKind::Profile}},
        {"MDIScroll_2", {DisplayKind::Scroll}},
        {"MDILast", {DisplayKind::LastData}},
        {"MDIFont", {DisplayKind::Simple}},
        {"mdigraph", {}}, // case-sensitive
        {"UploadScreen", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KindsNamedBy(c.style), c.kinds) << c.style;
    }
}

// The four buffer values all differ, so a mix-up of two fields would show.
TEST(DisplayOpening, MenuOpensTopLeftAndRestoreTakesTheBuffer) {
    MainWindowState state;
    state.RestoreBuffer.Top = 40;
    state.RestoreBuffer.Left = 50;
    state.RestoreBuffer.Width = 600;
    state.RestoreBuffer.Height = 300;
    state.OpenedFromMenu = 1;
    const WindowGeometry simple = GeometryForOpening(state, DisplayKind::Simple);
    EXPECT_EQ(std::tie(simple.Top, simple.Left, simple.Width, simple.Height),
              std::make_tuple(0, 0, 320, 120));
    const WindowGeometry graph = GeometryForOpening(state, DisplayKind::Graph);
    EXPECT_EQ(std::tie(graph.Width, graph.Height), std::make_tuple(320, 240));
    state.OpenedFromMenu = 0;
    const WindowGeometry restored = GeometryForOpening(state, DisplayKind::Simple);
    EXPECT_EQ(std::tie(restored.Top, restored.Left, restored.Width, restored.Height),
              std::make_tuple(40, 50, 600, 300));
}

// Screen numbers start at 1 and the mask list at 0, so window n owns entry n - 1. The size is
// asserted before each access because indexing past the end of a vector is undefined.
TEST(DisplayOpening, ScreenNumbersAreNeverReusedAndEachHasAMaskEntryBeforeChannelsRun) {
    MainWindowState state;
    const int first = TakeScreenNumber(state);
    ASSERT_EQ(first, 1);
    ASSERT_GE(state.WindowChannelMasks.size(), 1U);
    state.WindowChannelMasks[first - 1] = 0b101;
    FinishOpening(state);
    const int second = TakeScreenNumber(state);
    EXPECT_EQ(second, 2);
    ASSERT_GE(state.WindowChannelMasks.size(), 2U);
    EXPECT_EQ(state.WindowChannelMasks[1], 0U);
    EXPECT_EQ(state.WindowChannelMasks[0], 0b101U) << "a closed or earlier window keeps its entry";
}

// Outside the compact family the buffered mask is replayed, or nothing when the window came from
// the menu. Inside it, scroll and last-data windows take the compact mask, while a restored graph
// keeps the buffered one.
TEST(DisplayOpening, ReplayedMaskByKindFamilyAndOrigin) {
    MainWindowState state;
    state.RestoreBuffer.ChannelMask = 0b1010;
    const std::uint32_t compactMask = 0b111;
    EXPECT_EQ(MaskToReplay(state, DisplayKind::Graph, false, compactMask), 0b1010U);
    EXPECT_EQ(MaskToReplay(state, DisplayKind::Scroll, true, compactMask), compactMask);
    EXPECT_EQ(MaskToReplay(state, DisplayKind::Graph, true, compactMask), 0b1010U);
    state.OpenedFromMenu = 1;
    EXPECT_EQ(MaskToReplay(state, DisplayKind::Graph, false, compactMask), 0U);
    EXPECT_EQ(MaskToReplay(state, DisplayKind::LastData, true, compactMask), compactMask)
        << "the Vesk series chooses its standard channels even from the menu";
    // Clearing the mask keeps one window's channels from being replayed into the next.
    FinishOpening(state);
    EXPECT_EQ(state.RestoreBuffer.ChannelMask, 0U);
}

TEST(DisplayOpening, SavedChannelsThatNoLongerExistAreIgnored) {
    const std::uint32_t savedWithTwelve = (1U << 0) | (1U << 4) | (1U << 7) | (1U << 11);
    // With five channels the valid slots are 0 to 4, so bits 7 and 11 are dropped and bits 0 and 4
    // remain.
    EXPECT_EQ(SlotsToChoose(savedWithTwelve, 5), (std::vector<int>{0, 4}));
    EXPECT_EQ(SlotsToChoose(savedWithTwelve, 12), (std::vector<int>{0, 4, 7, 11}));
    EXPECT_TRUE(SlotsToChoose(0xFFFFFFFFU, 0).empty());
    // Slots stop at 30 however many channels are claimed, so the two top bits of a full mask
    // select nothing.
    EXPECT_EQ(SlotsToChoose(0xFFFFFFFFU, 99).size(), 30U);
}

TEST(DisplayOpening, SimpleDisplayShowsOneChannelOtherKindsToggle) {
    EXPECT_EQ(MaskAfterChannelAction(DisplayKind::Simple, 0b1, 3), 0b1000U);
    EXPECT_EQ(MaskAfterChannelAction(DisplayKind::Graph, 0b1, 3), 0b1001U);
    EXPECT_EQ(MaskAfterChannelAction(DisplayKind::Graph, 0b1001, 3), 0b1U) << "choosing twice removes it";
    // Slot 30 is the first beyond the range 0 to 29, and choosing it leaves the mask as it was.
    EXPECT_EQ(MaskAfterChannelAction(DisplayKind::Scroll, 0b1, 30), 0b1U);
}

TEST(DisplayOpening, MenuEntriesForTwelveChannels) {
    EXPECT_EQ(ChannelActionCaption("PRESSURE", "DBAR"), "PRESSURE ;DBAR");
    // Ten channels still fit the first list, twelve need the second and twenty-one the third.
    EXPECT_EQ(SensorListsShown(12), (std::array<bool, 3>{true, true, false}));
    EXPECT_EQ(SensorListsShown(10), (std::array<bool, 3>{true, false, false}));
    EXPECT_EQ(SensorListsShown(21), (std::array<bool, 3>{true, true, true}));
}

TEST(DisplayOpening, WindowsOutOfReachAreBroughtIntoTheArea) {
    // Top 5000 is pulled back to 768 - 240 = 528, where the lower edge just fits, and the negative
    // left becomes 0.
    const WindowGeometry far = FitIntoArea({5000, -900, 320, 240}, 1024, 768);
    EXPECT_EQ(std::tie(far.Top, far.Left), std::make_tuple(768 - 240, 0));
    // A window larger than the area is cut to its size, which leaves no room for an offset, so the
    // position 10, 10 becomes 0, 0.
    const WindowGeometry huge = FitIntoArea({10, 10, 9000, 9000}, 1024, 768);
    EXPECT_EQ(std::tie(huge.Top, huge.Left, huge.Width, huge.Height), std::make_tuple(0, 0, 1024, 768));
    const WindowGeometry inside = FitIntoArea({10, 20, 300, 200}, 1024, 768);
    EXPECT_EQ(std::tie(inside.Top, inside.Left, inside.Width, inside.Height),
              std::make_tuple(10, 20, 300, 200));
}

} // namespace
} // namespace halvane::app
