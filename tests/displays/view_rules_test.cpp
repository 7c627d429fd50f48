/*
 * Checks the rules behind the charts and tables directly, without opening a display: series
 * styles, axis direction, scale input, profile points, the row limit of the scroll table, the
 * column widths file and the colour and font conversions. Most checks pass plain values in and
 * compare what comes back. The profile and row tests build up state step by step, so their order
 * of calls matters.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "app/chart_view_rules.h"
#include "app/column_widths_file.h"
#include "app/table_view_rules.h"
#include "halvane/displays/display_style.h"
#include "support/temp_folder.h"

namespace halvane::app {
namespace {

// Titles are matched by the text they contain. "Calc. SOUND VELOCITY;M/S" matches the red "SOUND
// VELOCITY" rule as well as its own, and the later one wins with grey and dotted. An empty colour
// means that no rule set one.
TEST(ChartViewRules, SeriesStyleByTitleLaterMatchesOverride) {
    struct Case {
        const char* title;
        std::optional<Rgb> colour;
        bool dotted;
    };
    const Case cases[] = {
        {"PRESSURE;DBAR", Rgb{0, 255, 0}, false},
        {"CONDUCTIVITY;mS/cm", Rgb{128, 255, 255}, false},
        {"SOUND VELOCITY;M/S", Rgb{255, 0, 0}, false},
        {"TEMPERATURE;C", Rgb{255, 255, 128}, false},
        {"Calc. SALINITY;PSU", Rgb{255, 0, 255}, true},
        {"Calc. DENSITY;KG/M3", Rgb{0, 128, 0}, true},
        {"Calc. SOUND VELOCITY;M/S", Rgb{128, 128, 128}, true}, // also contains "SOUND VELOCITY"
        {"Calc. SPEED;M/S", Rgb{255, 128, 255}, false},
        {"Calc. DIRECTION;DEG", Rgb{255, 255, 255}, false},
        {"pressure;dbar", std::nullopt, false}, // case-sensitive
        {"TURBIDITY;FTU", std::nullopt, false},
    };
    for (const Case& c : cases) {
        const SeriesStyle style = StyleForTitle(c.title);
        EXPECT_EQ(style.Colour, c.colour) << c.title;
        EXPECT_EQ(style.Dotted, c.dotted) << c.title;
    }
}

TEST(ChartViewRules, ValueAxisRunsDownwardsOnlyForMetresAndDecibars) {
    EXPECT_TRUE(ValueAxisInverted("DEPTH, m"));
    EXPECT_TRUE(ValueAxisInverted("PRESSURE, dBar"));
    // A channel title as the store's channels are written here does not turn the axis, although it
    // names decibars.
    EXPECT_FALSE(ValueAxisInverted("PRESSURE;DBAR"));
    EXPECT_FALSE(ValueAxisInverted("TEMPERATURE;C"));
}

TEST(ChartViewRules, ScaleDialogTakesOnlyWholeNumbersWithinItsLimits) {
    EXPECT_EQ(ReadScaleNumber("-10"), -10);
    EXPECT_EQ(ReadScaleNumber(" 40 "), 40);
    EXPECT_EQ(ReadScaleNumber("9999"), 9999);
    // Refused input gives nullopt rather than 0, which is itself a valid scale number. "4e2" would
    // be 400, but only plain digits with a sign are taken.
    for (const char* refused : {"1.5", "", "abc", "10000", "-10000", "4e2"}) {
        EXPECT_EQ(ReadScaleNumber(refused), std::nullopt) << refused;
    }
}

TEST(ChartViewRules, ProfilePointsNeedPressureAndPlotUnreadableTextsAtTheOrigin) {
    ChannelStore store;
    store.DefineChannel("TEMPERATURE", "C");
    store.SetStagingValue(0, "12.5");
    store.CommitSample();
    // The arguments are the store, the channel and the sample. Sample 0 was committed before
    // PRESSURE was defined.
    EXPECT_EQ(ProfilePoint(store, 0, 0), std::nullopt); // no pressure channel

    store.DefineChannel("PRESSURE", "DBAR");
    ASSERT_EQ(store.PressureIndex, 1);
    store.SetStagingValue(0, "12.5");
    store.SetStagingValue(1, "30.25");
    store.CommitSample();
    // Only the temperature is staged for sample 2. Its unreadable text still yields a point, at
    // 0,0, instead of nullopt.
    store.SetStagingValue(0, "abc");
    store.CommitSample();
    const auto good = ProfilePoint(store, 0, 1);
    ASSERT_TRUE(good);
    EXPECT_DOUBLE_EQ(good->X, 12.5);
    EXPECT_DOUBLE_EQ(good->Y, 30.25);
    const auto bad = ProfilePoint(store, 0, 2);
    ASSERT_TRUE(bad);
    EXPECT_DOUBLE_EQ(bad->X, 0);
    EXPECT_DOUBLE_EQ(bad->Y, 0);
    EXPECT_EQ(DepthAxisTitle(store), "DEPTH, DBAR");
    // The title takes the unit from the store at each call, so a changed unit shows at once.
    store.SetChannelUnit(1, "M");
    EXPECT_EQ(DepthAxisTitle(store), "DEPTH, M");
}

TEST(TableViewRules, ScrollRowsKeepAtMost1439NewestFirst) {
    ScrollRows rows;
    EXPECT_EQ(rows.RowCount(), 1); // the empty row the first sample fills
    EXPECT_EQ(rows.Write({"0"}), ScrollRows::Change::FilledFirstRow);
    // One filled row and kMaxRows - 1 inserted ones make exactly 1439; the next write is the first
    // that drops a row, the one holding "0".
    for (int i = 1; i < ScrollRows::kMaxRows; ++i) {
        EXPECT_EQ(rows.Write({std::to_string(i)}), ScrollRows::Change::Inserted);
    }
    EXPECT_EQ(rows.RowCount(), 1439);
    EXPECT_EQ(rows.Write({"1439"}), ScrollRows::Change::InsertedAndDroppedOldest);
    EXPECT_EQ(rows.RowCount(), 1439);
    EXPECT_EQ(rows.Row(0).front(), "1439");
    EXPECT_EQ(rows.Row(1438).front(), "1");
}

TEST(ColumnWidthsFile, KeepsOtherSectionsAndIgnoresWidthsItCannotUse) {
    test::TempFolder folder;
    const auto file = folder / "colsizes.ini";
    {
        std::ofstream out(file);
        out << "[Other]\nCol0=5\n[Time Scroll]\nCol0=90\nCol1=abc\nCol2=-4\nCol3=99999\nCol4=70\n";
    }
    // Text, negative and far too large widths are skipped one by one; the valid Col4 after them is
    // still read.
    EXPECT_EQ(ReadColumnWidths(file, "Time Scroll"), (std::map<int, int>{{0, 90}, {4, 70}}));
    EXPECT_EQ(WriteColumnWidths(file, "Time Scroll", {{0, 120}, {1, 64}}), "");
    // Writing replaces the whole section: Col4=70 is gone because it was not among the widths
    // written.
    EXPECT_EQ(ReadColumnWidths(file, "Time Scroll"), (std::map<int, int>{{0, 120}, {1, 64}}));
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("[Other]"), std::string::npos);
    EXPECT_NE(text.find("Col0=120"), std::string::npos); // no blanks around "="
    EXPECT_TRUE(ReadColumnWidths(folder / "missing.ini", "Time Scroll").empty());
}

TEST(DisplayStyle, WindowsColourIntegersAreBlueGreenRed) {
    EXPECT_EQ(gui::WindowsFromColor(QColor(255, 255, 255)), 16777215U);
    // Red sits in the lowest byte: 0x12, 0x34, 0x56 becomes 0x563412.
    EXPECT_EQ(gui::WindowsFromColor(QColor(0x12, 0x34, 0x56)), 0x00563412U);
    EXPECT_EQ(gui::ColorFromWindows(0x00563412U), QColor(0x12, 0x34, 0x56));
    QFont font(QStringLiteral("Arial"));
    font.setBold(true);
    font.setStrikeOut(true);
    EXPECT_EQ(gui::FontStyleBits(font), 9);
    font.setPixelSize(64);
    // 64 pixels at 96 to the inch are 64 * 72 / 96 = 48 points.
    EXPECT_EQ(gui::FontPointSize(font), 48);
}

} // namespace
} // namespace halvane::app
