// Where display windows open: cascading from the menu, the size they open at, and the
// default layout of a first entry into the display screens.
#include <gtest/gtest.h>

#include "app/window_placement.h"

namespace halvane::app {
namespace {

// A new window takes the first free corner on the diagonal, a fixed step right and down each time.
// Only open corners count, not overlap, so the place is found afresh from the windows that are
// open now.
TEST(CascadePlacement, StepsPastEachOpenCornerAndStartsAgainWhenTheWindowNoLongerFits) {
    const WindowSize size{400, 300};
    EXPECT_EQ(CascadePlacement({}, size, 1000, 700).Left, 0);

    std::vector<WindowGeometry> open;
    for (int i = 0; i < 3; ++i) {
        const WindowGeometry placed = CascadePlacement(open, size, 1000, 700);
        EXPECT_EQ(placed.Left, i * kCascadeStep);
        EXPECT_EQ(placed.Top, i * kCascadeStep);
        EXPECT_EQ(placed.Width, 400);
        open.push_back(placed);
    }
    // A window moved away frees its corner for the next one.
    open[0].Left = 500;
    EXPECT_EQ(CascadePlacement(open, size, 1000, 700).Top, 0);

    // Down to the bottom of the area: the next one goes back to the top-left.
    std::vector<WindowGeometry> full;
    // Fills every corner at which a window 300 high still fits in an area 400 high, so tops up to
    // 100. The next step would pass the bottom, and the search returns to 0, 0 even though that
    // corner is taken.
    for (int top = 0; top + 300 <= 400; top += kCascadeStep) {
        full.push_back({top, top, 400, 300});
    }
    const WindowGeometry wrapped = CascadePlacement(full, size, 1000, 400);
    EXPECT_EQ(wrapped.Left, 0);
    EXPECT_EQ(wrapped.Top, 0);
}

// The kind's standard size is the least, larger content widens it, and the area caps the result.
// Content of 452 by 180 gives 452 by 240, because only the width exceeds the standard; 1400 by 900
// is cut to 1000 by 700.
TEST(OpeningSize, TakesWhatTheContentNeedsWithinTheStandardSizeAndTheArea) {
    struct Case {
        DisplayKind kind;
        WindowSize content;
        int areaWidth, areaHeight;
        int width, height;
    };
    const Case cases[] = {
        {DisplayKind::Simple, {}, 1000, 700, 320, 120},
        {DisplayKind::Graph, {}, 1000, 700, 320, 240},
        {DisplayKind::LastData, {452, 180}, 1000, 700, 452, 240},
        {DisplayKind::Graph, {520, 360}, 1000, 700, 520, 360},
        {DisplayKind::Scroll, {1400, 900}, 1000, 700, 1000, 700},
    };
    for (const Case& c : cases) {
        const WindowSize s = OpeningSize(c.kind, c.content, c.areaWidth, c.areaHeight);
        EXPECT_EQ(s.Width, c.width) << FormName(c.kind);
        EXPECT_EQ(s.Height, c.height) << FormName(c.kind);
    }
}

// The order of definition sets the mask bits: pressure is bit 0, temperature bit 1, conductivity
// bit 2 and salinity bit 3.
ChannelStore Ctd() {
    ChannelStore store;
    store.DefineChannel("PRESSURE", "DBAR");
    store.DefineChannel("TEMPERATURE", "C");
    store.DefineChannel("CONDUCTIVITY", "MS/CM");
    store.DefineChannel("Calc. SALINITY", "PSU");
    return store;
}

TEST(DefaultLayout, TilesLastDataScrollAndAPressureAndTemperatureGraph) {
    const ChannelStore store = Ctd();
    const std::vector<LayoutWindow> layout = DefaultLayout(store, {380, 150}, 1200, 800);
    ASSERT_EQ(layout.size(), 3U);
    const LayoutWindow& last = layout[0];
    const LayoutWindow& scroll = layout[1];
    const LayoutWindow& graph = layout[2];
    EXPECT_EQ(last.Kind, DisplayKind::LastData);
    EXPECT_EQ(scroll.Kind, DisplayKind::Scroll);
    EXPECT_EQ(graph.Kind, DisplayKind::Graph);
    EXPECT_EQ(last.ChannelMask, 0b1111U);
    EXPECT_EQ(scroll.ChannelMask, 0b1111U);
    // Bits 0 and 1 are pressure and temperature.
    EXPECT_EQ(graph.ChannelMask, 0b0011U);

    // The last-data window at its own width; the three cover the area without overlap.
    EXPECT_EQ(last.Geometry.Width, 380);
    EXPECT_EQ(last.Geometry.Height, 160); // no lower than a readable minimum
    EXPECT_EQ(scroll.Geometry.Left, 380);
    // The scroll window takes the width left over, 1200 - 380 = 820, and the graph below takes the
    // height left over, 800 - 160 = 640.
    EXPECT_EQ(scroll.Geometry.Left + scroll.Geometry.Width, 1200);
    EXPECT_EQ(scroll.Geometry.Height, last.Geometry.Height);
    EXPECT_EQ(graph.Geometry.Top, last.Geometry.Height);
    EXPECT_EQ(graph.Geometry.Top + graph.Geometry.Height, 800);
    EXPECT_EQ(graph.Geometry.Width, 1200);
}

TEST(DefaultLayout, KeepsAWideLastDataWindowWithinTheAreaAndGraphsTheFirstChannelsWithoutPressure) {
    ChannelStore store;
    store.DefineChannel("SOUND VELOCITY", "M/SEC");
    store.DefineChannel("BATTERY", "V");
    store.DefineChannel("HEADING", "DEG");
    const std::vector<LayoutWindow> layout = DefaultLayout(store, {2000, 900}, 900, 600);
    ASSERT_EQ(layout.size(), 3U);
    // Content of 2000 by 900 is held to 600 of the 900 wide and 300 of the 600 high, which leaves
    // 300 for the scroll window and the lower half for the graph.
    EXPECT_EQ(layout[0].Geometry.Width, 600);
    EXPECT_EQ(layout[0].Geometry.Height, 300);
    EXPECT_EQ(layout[1].Geometry.Width, 300);
    // With no pressure channel the graph takes the first two channels defined, bits 0 and 1.
    EXPECT_EQ(layout[2].ChannelMask, 0b011U);

    // A store without channels gives no layout at all, not three empty windows.
    EXPECT_TRUE(DefaultLayout(ChannelStore{}, {300, 200}, 900, 600).empty());
}

} // namespace
} // namespace halvane::app
