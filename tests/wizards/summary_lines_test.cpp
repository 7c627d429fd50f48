// The lines of "Communications Established!": texts, visibility and the button states
// for each kind of instrument and sampling regime.
#include <gtest/gtest.h>

#include "app/summary_lines.h"

namespace halvane::app {
namespace {

// Builds the baseline that the tests copy and then change field by field. What it leaves unset
// keeps the struct's defaults, and the tests lean on them: "Units : Metric", "Output : Pressure"
// and "Not Synchronised to PC" all come from fields not assigned here.
TInstrumentConfig FamilyA() {
    TInstrumentConfig c;
    c.CompactFamily = InstrumentFamily::KorvaRunda;
    c.InstrumentName = "KORVA CTD";
    c.SerialNo = "41237";
    c.CommsMode = "RS232";
    c.BaudRate = 115200;
    c.SamplingMode = "CONT";
    c.SampleRate = "4";
    c.PressureTare = "10.123";
    c.PsuVolts = "12.34";
    // Given with five decimals so that the expected "3.612 V" proves the line cuts the text to
    // three places. The value fits both rounding and truncation.
    c.LithiumVolts = "3.61234";
    c.MemoryTotal = 8000000;
    c.MemoryFree = 1234567;
    return c;
}

// Keeps the rest of the family A values, the lithium voltage included, so a line missing for this
// instrument is hidden because of its family and not because its value is empty.
TInstrumentConfig Vesk() {
    TInstrumentConfig c = FamilyA();
    c.CompactFamily = InstrumentFamily::Vesk;
    c.InstrumentName = "VeskSVP";
    return c;
}

// Keeps the order of the view's lines, so a comparison with a list checks their sequence as well
// as their visibility.
std::vector<std::string> VisibleNames(const SummaryView& view) {
    std::vector<std::string> names;
    for (const SummaryLine& line : view.Lines) {
        if (line.Visible) {
            names.push_back(line.Name);
        }
    }
    return names;
}

TEST(SummaryLines, FamilyAContinuousShowsNoBurstLines) {
    const SummaryView view = BuildSummaryView(FamilyA(), 0);
    EXPECT_EQ(VisibleNames(view),
              (std::vector<std::string>{"instrument", "link", "rate", "mode", "tare", "supply",
                                        "backupBattery", "memory", "units", "output", "clock"}));
    EXPECT_EQ(view.Line("instrument").Text, "KORVA CTD S/N 41237.");
    EXPECT_EQ(view.Line("link").Text, "RS232 @ 115200 baud.");
    // The ',' has to be passed to reach the fourth argument, which puts ", readings verified"
    // before the closing full stop.
    EXPECT_EQ(BuildSummaryView(FamilyA(), 0, ',', true).Line("link").Text,
              "RS232 @ 115200 baud, readings verified.");
    EXPECT_EQ(view.Line("rate").Text, "Sampling Rate : 4 Hz");
    EXPECT_EQ(view.Line("mode").Text, "Sampling Mode : CONT");
    EXPECT_EQ(view.Line("tare").Text, "Pressure Tare : 10.123 dBar");
    EXPECT_EQ(view.Line("supply").Text, "PSU Volts : 12.34 V");
    EXPECT_EQ(view.Line("backupBattery").Text, "Lithium Volts : 3.612 V");
    EXPECT_EQ(view.Line("memory").Text, "Memory Free : 1,234,567 bytes of 8Mb");
    EXPECT_EQ(view.Line("units").Text, "Units : Metric");
    EXPECT_EQ(view.Line("output").Text, "Output : Pressure");
    EXPECT_EQ(view.Line("clock").Text, "Time Setup : Not Synchronised to PC");
    EXPECT_TRUE(view.UploadEnabled);
    EXPECT_TRUE(view.ChangeBaudEnabled);
    EXPECT_TRUE(view.ChangeBaudVisible);
}

TEST(SummaryLines, FamilyABurstWithMovingAverageShowsEveryBurstLine) {
    TInstrumentConfig c = FamilyA();
    c.SamplingMode = "BURST";
    c.BurstSamples = "20";
    c.BurstIntervalMinutes = "15";
    c.AverageMode = "MOVING";
    // This field supplies the moving average length, hence "5 samples" below.
    c.SamplingRegimeTail = "5";
    c.ImperialUnits = 1;
    c.DepthOutput = 1;
    c.SetClock = 1;
    SummaryView view = BuildSummaryView(c, 0);
    EXPECT_EQ(view.Line("burstPeriod").Text, "Burst Period : 20 samples");
    EXPECT_EQ(view.Line("burstInterval").Text, "Burst Interval : 15 minutes");
    EXPECT_EQ(view.Line("averaging").Text, "Average Mode : MOVING");
    EXPECT_EQ(view.Line("movingAverage").Text, "Moving Average Length : 5 samples");
    for (const char* name : {"burstPeriod", "burstInterval", "averaging", "movingAverage"}) {
        EXPECT_TRUE(view.Line(name).Visible) << name;
    }
    EXPECT_EQ(view.Line("units").Text, "Units : Imperial");
    EXPECT_EQ(view.Line("output").Text, "Output : Depth");
    EXPECT_EQ(view.Line("clock").Text, "Time Setup : Synchronised to PC");

    // The length is still "5" here, so the line disappears because of the average mode alone.
    c.AverageMode = "FIXED";
    view = BuildSummaryView(c, 0);
    EXPECT_TRUE(view.Line("averaging").Visible);
    EXPECT_FALSE(view.Line("movingAverage").Visible);
}

TEST(SummaryLines, VeskBurstSelectionsNameTheirPeriodAndInterval) {
    // Row 0 belongs to selection 1, hence the "selection - 1" in the loop.
    const std::pair<const char*, const char*> expected[] = {
        {"Burst Period : 30 seconds", "Burst Interval : 1 minute"},
        {"Burst Period : 40 seconds", "Burst Interval : 5 minutes"},
        {"Burst Period : 40 seconds", "Burst Interval : 10 minutes"},
        {"Burst Period : 40 seconds", "Burst Interval : 15 minutes"},
        {"Burst Period : 60 seconds", "Burst Interval : 30 minutes"},
    };
    TInstrumentConfig c = Vesk();
    c.SamplingMode = "BURST";
    for (int selection = 1; selection <= 5; ++selection) {
        // For this family the field holds the number of a preset, not a sample count: "3" picks
        // expected[2], 40 seconds and 10 minutes. BurstIntervalMinutes stays unset, so the
        // interval text has to come from the selection too.
        c.BurstSamples = std::to_string(selection);
        const SummaryView view = BuildSummaryView(c, 0);
        EXPECT_EQ(view.Line("burstPeriod").Text, expected[selection - 1].first);
        EXPECT_EQ(view.Line("burstInterval").Text, expected[selection - 1].second);
    }
}

TEST(SummaryLines, ProfileModeReusesTheBurstLinesAndVeskHidesTheStart) {
    TInstrumentConfig c = FamilyA();
    c.SamplingMode = "DEPTH";
    c.ProfileStart = 2.5;
    // 0.1 has no exact binary form, so the expected text also checks that the number is printed in
    // its short form.
    c.ProfileInterval = 0.1;
    SummaryView view = BuildSummaryView(c, 0);
    EXPECT_EQ(view.Line("mode").Text, "Sampling Mode : PROFILE");
    EXPECT_EQ(view.Line("burstPeriod").Text, "Profile Start : 2.5");
    EXPECT_TRUE(view.Line("burstPeriod").Visible);
    EXPECT_EQ(view.Line("burstInterval").Text, "Profile Increment : 0.1");
    EXPECT_FALSE(view.Line("averaging").Visible);

    // Starts from a new config, so no profile value of the first half carries over.
    c = Vesk();
    c.SamplingMode = "TRIP";
    c.ProfileInterval = 0.5;
    view = BuildSummaryView(c, 0);
    EXPECT_EQ(view.Line("mode").Text, "Sampling Mode : PROFILE");
    EXPECT_FALSE(view.Line("burstPeriod").Visible);
    EXPECT_EQ(view.Line("burstInterval").Text, "Profile Increment : 0.5");
    EXPECT_TRUE(view.Line("burstInterval").Visible);
    // The same PsuVolts value as for family A, under another caption.
    EXPECT_EQ(view.Line("supply").Text, "Battery Volts : 12.34 V");
    EXPECT_FALSE(view.Line("backupBattery").Visible);
}

TEST(SummaryLines, TareShowsTheNumberWithItsUnitWithoutTheReplysSemicolon) {
    // The number stays text: "0.000" keeps its three zeros and " -0.250 ;" loses its blanks and
    // semicolon. The unit goes to numbers alone, so "NOTARE" and an empty value stay without
    // "dBar".
    const std::pair<const char*, const char*> cases[] = {
        {"0.000;", "0.000 dBar"},
        {"10.123", "10.123 dBar"},
        {" -0.250 ;", "-0.250 dBar"},
        {"NOTARE", "NOTARE"},
        {"", ""},
    };
    for (const auto& [stored, shown] : cases) {
        EXPECT_EQ(TareValueText(stored), shown) << stored;
    }
}

TEST(SummaryLines, MemoryLineBySizeAndVeskPercentage) {
    struct Case {
        int family;
        std::int64_t total, used, free;
        const char* text;
    };
    // The size classes change at decimal limits: 15,999,999 bytes still count as 8Mb and
    // 32,000,000 already as 32Mb. The number is right-aligned in eight characters, so 1,000 gets
    // three extra blanks while longer numbers simply run on. The last large size is divided by
    // 1,048,576: 268,435,456 gives 256 MB. The Vesk rows leave the free count at 0, so their
    // percentage must come from the used count: (4000 - 1000) / 4000 is 75 %.
    const Case cases[] = {
        {0, 15999999, 0, 1000, "Memory Free :    1,000 bytes of 8Mb"},
        {0, 31999999, 0, 1000, "Memory Free :    1,000 bytes of 16Mb"},
        {0, 32000000, 0, 1000, "Memory Free :    1,000 bytes of 32Mb"},
        {0, 63999999, 0, 1000, "Memory Free :    1,000 bytes of 32Mb"},
        {0, 64000000, 0, 1000, "Memory Free :    1,000 bytes of 64Mb"},
        {0, 127999999, 0, 1000, "Memory Free :    1,000 bytes of 64Mb"},
        // A larger memory names its own size rather than a size it exceeds.
        {0, 268435456, 8598, 268426858, "Memory Free : 268,426,858 bytes of 256 MB"},
        {1, 4000, 1000, 0, "Memory Free :       75 %"},
        {1, 4000, 0, 0, "Memory Free : 100%"},
        {1, 4000, 5000, 0, "Memory Free :        0 %"}, // more used than there is: none free
    };
    for (const Case& k : cases) {
        TInstrumentConfig c = FamilyA();
        c.CompactFamily = FamilyFromCompact(k.family == 1);
        c.MemoryTotal = k.total;
        c.MemoryUsed = k.used;
        c.MemoryFree = k.free;
        EXPECT_EQ(MemoryLineText(c), k.text) << k.total << " " << k.used;
    }
}

TEST(SummaryLines, ButtonsFollowTheLinkAndTheKindOfInstrument) {
    TInstrumentConfig c = FamilyA();
    c.CommsMode = "FSK(Not VESK)";
    SummaryView view = BuildSummaryView(c, 0);
    // FSK greys the button out but leaves it in view, whereas a Vesk over Bluetooth loses it
    // altogether.
    EXPECT_FALSE(view.ChangeBaudEnabled);
    EXPECT_TRUE(view.ChangeBaudVisible);

    c = Vesk();
    c.CommsMode = "Bluetooth";
    view = BuildSummaryView(c, 0);
    EXPECT_FALSE(view.ChangeBaudVisible);
    c.CommsMode = "RS232";
    EXPECT_TRUE(BuildSummaryView(c, 0).ChangeBaudVisible);

    c = FamilyA();
    c.DirectReadingOnly = 1;
    // Two inputs differ from the earlier cases, the flag and the second argument, so this case
    // alone does not tell which of them replaces the tare text. The stored tare "10.123" is still
    // there and is not shown.
    view = BuildSummaryView(c, 30);
    EXPECT_FALSE(view.UploadEnabled);
    for (const char* name : {"supply", "backupBattery", "memory"}) {
        EXPECT_FALSE(view.Line(name).Visible) << name;
    }
    EXPECT_EQ(view.Line("tare").Text, "No Pressure Fitted");
}

TEST(SummaryLines, InstrumentErrorTextsFollowTheBitOrder) {
    // 10 is 2 + 8, so two texts are joined, the lower bit first. Each text brings its own leading
    // blank, which is why the result begins with one. 65 is 1 + 64 in the same way.
    EXPECT_EQ(InstrumentErrorLabel(10), " Bad User Calibration Instrument Time Incorrect");
    EXPECT_EQ(InstrumentErrorLabel(0), "");
    EXPECT_EQ(InstrumentErrorLabel(65), " Instrument too old to run with Halvane Memory Battery Flat");
}

} // namespace
} // namespace halvane::app
