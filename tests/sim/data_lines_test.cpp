// Running instruments stream data lines in the layouts the real-time parsers read: value
// and unit pairs (family A), value/SD triples for averaged bursts, compact lines with
// banners and clock lines the compact parser skips, and the tide gauge's extra field.

#include "model_harness.h"
#include "sim/family_a_instrument.h"
#include "sim/family_b_instrument.h"
#include "sim/text_fields.h"

#include "core/number_format.h"

#include <gtest/gtest.h>

#include <cmath>

namespace halvane::sim {
namespace {

using testing::AtBaud;
using testing::ModelHarness;

std::vector<std::string> Lines(const std::string& out) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        const auto end = out.find("\r\n", start);
        if (end == std::string::npos) {
            break;
        }
        lines.push_back(out.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

double Number(const std::string& field) {
    const auto value = ParseNumber(field);
    EXPECT_TRUE(value.has_value()) << field;
    return value.value_or(NAN);
}

struct ABench {
    explicit ABench(const std::string& preset)
        : instrument(*FamilyAPreset(preset), AtBaud(19200)), pc(instrument, 19200) {}
    std::string Run(std::int64_t ms) {
        pc.Send("#028\r\n");
        return pc.RunFor(ms);
    }
    FamilyAInstrument instrument;
    ModelHarness pc;
};

TEST(DataLines, FamilyAContinuousLinesPairEachValueWithItsUnit) {
    ABench b("ctd");
    const std::string out = b.Run(5500);
    ASSERT_EQ(out.substr(0, 1), ">"); // the prompt, then the first line without a break
    const auto lines = Lines(out.substr(1));
    ASSERT_EQ(lines.size(), 5u);
    for (const auto& line : lines) {
        const auto f = SplitFields(line, '\t');
        ASSERT_EQ(f.size(), 6u) << line;
        EXPECT_EQ(f[1], "DBAR");
        EXPECT_EQ(f[3], "C");
        EXPECT_EQ(f[5], "MS/CM");
        EXPECT_TRUE(f[0][0] == '+' || f[0][0] == '-') << line;
        EXPECT_NEAR(Number(f[0]), 0.3, 0.1); // at the surface before the cast
        EXPECT_NEAR(Number(f[2]), 17.9, 0.5);
        EXPECT_NEAR(Number(f[4]), 44.0, 3.0);
    }
    // One line a second from the first sample on.
    EXPECT_TRUE(b.instrument.IsRunning());
    EXPECT_EQ(*b.instrument.NextEventTime(), 6000);
}

TEST(DataLines, InterruptStopsTheRunAndTheInstrumentListensAgain) {
    ABench b("ctd");
    b.Run(3500);
    b.pc.Send("#");
    EXPECT_FALSE(b.instrument.IsRunning());
    EXPECT_EQ(b.pc.RunFor(5000), "");
    b.pc.Send("\r\n");
    EXPECT_EQ(b.pc.RunFor(1000), "\r\n\r\nERROR\r\n>");
    EXPECT_EQ(b.pc.Ask("#034"), "41237");
}

TEST(DataLines, DelayedStartHoldsTheFirstSampleUntilAlarmAndWarmUp) {
    ABench b("ctd");
    EXPECT_EQ(b.pc.Ask("#054;02;06;25;09;02;00;1"), "OK"); // two minutes after the clock's start
    EXPECT_EQ(b.Run(129000), ">");
    EXPECT_EQ(Lines(b.pc.RunFor(1500)).size(), 1u); // 09:02:10, after the warm-up
}

TEST(DataLines, CastGoesDownAndUpWithColderWaterBelow) {
    ABench b("ctd");
    const auto lines = Lines(b.Run(260000).substr(1));
    double deepest = 0.0;
    double coldest = 100.0;
    for (const auto& line : lines) {
        const auto f = SplitFields(line, '\t');
        deepest = std::max(deepest, Number(f[0]));
        coldest = std::min(coldest, Number(f[2]));
    }
    EXPECT_GT(deepest, 110.0);
    EXPECT_LT(coldest, 8.0);
    // Back near the surface at the end of the cycle.
    EXPECT_LT(Number(SplitFields(lines.back(), '\t')[0]), 15.0);
}

TEST(DataLines, FamilyAFixedAverageBurstsGiveValueUnitAndDeviation) {
    ABench b("ctd");
    EXPECT_EQ(b.pc.Ask("#003;BURST;2;4;10;FIXED;1"), "OK");
    auto lines = Lines(b.Run(22000).substr(1));
    ASSERT_EQ(lines.size(), 2u); // bursts start 1 s and 11 s in, each lasting 2 s
    for (const auto& line : lines) {
        const auto f = SplitFields(line, '\t');
        ASSERT_EQ(f.size(), 9u) << line;
        EXPECT_EQ(f[1], "DBAR");
        EXPECT_EQ(f[4], "C");
        EXPECT_EQ(f[7], "MS/CM");
    }
    // Still at the surface during the first burst; going down at 1 dbar/s in the second.
    EXPECT_LT(Number(SplitFields(lines[0], '\t')[2]), 0.1);
    EXPECT_NEAR(Number(SplitFields(lines[1], '\t')[2]), 0.65, 0.1);
    // Without SD output the averaged line carries values and units only.
    b.pc.Interrupt();
    EXPECT_EQ(b.pc.Ask("#119;OFF"), "OK");
    lines = Lines(b.Run(4000).substr(1));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(SplitFields(lines[0], '\t').size(), 6u);
}

TEST(DataLines, FamilyABurstsWithoutAveragingSendEverySample) {
    ABench b("ctd");
    EXPECT_EQ(b.pc.Ask("#003;BURST;4;3;5;NONE;1"), "OK");
    const auto lines = Lines(b.Run(11000).substr(1));
    EXPECT_EQ(lines.size(), 6u); // bursts at 1 s and 6 s, three samples each
}

TEST(DataLines, FamilyAProfileModeSendsALineEachIntervalOnTheWayDownOnly) {
    ABench b("ctd");
    EXPECT_EQ(b.pc.Ask("#003;TRIP;8;1;3600;NONE;1"), "OK");
    EXPECT_EQ(b.pc.Ask("#029;1;2"), "OK");
    const auto lines = Lines(b.Run(250000).substr(1));
    ASSERT_GT(lines.size(), 50u);
    ASSERT_LT(lines.size(), 65u);
    double last = -1.0;
    for (const auto& line : lines) {
        const double p = Number(SplitFields(line, '\t')[0]);
        EXPECT_GE(p, 1.0);
        EXPECT_GE(p, last + 1.9);
        last = p;
    }
}

TEST(DataLines, FamilyAUnitsSeparatorAndOperatingModeShapeTheLines) {
    ABench b("ctd");
    EXPECT_EQ(b.pc.Ask("#020;11;1;FEET"), "OK");
    EXPECT_EQ(b.pc.Ask("#020;11;2;F"), "OK");
    EXPECT_EQ(b.pc.Ask("#026;,"), "OK");
    auto lines = Lines(b.Run(1500).substr(1));
    ASSERT_EQ(lines.size(), 1u);
    const auto f = SplitFields(lines[0], ',');
    ASSERT_EQ(f.size(), 6u) << lines[0];
    EXPECT_EQ(f[1], "FEET");
    EXPECT_NEAR(Number(f[0]), 0.3 * 0.992 * 3.28084, 0.1);
    EXPECT_EQ(f[3], "F");
    EXPECT_NEAR(Number(f[2]), 17.9 * 9 / 5 + 32, 1.0);

    b.pc.Interrupt();
    EXPECT_EQ(b.pc.Ask("#041;LOG"), "OK");
    EXPECT_EQ(b.Run(5000), ">"); // logging only: nothing on the line
}

TEST(DataLines, CurrentMeterSendsHeadingAndCurrentComponents) {
    ABench b("ecm");
    const auto lines = Lines(b.Run(10500).substr(1));
    ASSERT_EQ(lines.size(), 10u);
    for (const auto& line : lines) {
        const auto f = SplitFields(line, '\t');
        ASSERT_EQ(f.size(), 8u);
        EXPECT_EQ(f[3], "DEG");
        const double heading = Number(f[2]);
        EXPECT_GE(heading, 0.0);
        EXPECT_LT(heading, 360.0);
        const double speed = std::hypot(Number(f[4]), Number(f[6]));
        EXPECT_GT(speed, 20.0);
        EXPECT_LT(speed, 45.0);
        EXPECT_NEAR(Number(f[0]), 26.6, 0.5); // moored, high water at model time 0
    }
}

TEST(DataLines, CompactLinesFollowABannerAndAClockLineThePcSkips) {
    FamilyBInstrument svp(*FamilyBPreset("vesk-svp"), AtBaud(115200));
    ModelHarness pc(svp, 115200);
    const std::string sent = pc.SendPaced("M2\r\n", 200);
    const auto lines = Lines(sent + pc.RunFor(3000));
    ASSERT_GE(lines.size(), 3u + 4u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1].rfind("VeskSVP 3816510D1", 0), 0u);
    EXPECT_NE(lines[2].find(':'), std::string::npos);
    for (std::size_t i = 3; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].find(':'), std::string::npos);
        const auto f = SplitFields(lines[i], '\t');
        ASSERT_EQ(f.size(), 3u) << lines[i];
        EXPECT_NEAR(Number(f[2]), 1512.0, 6.0) << lines[i];
    }
}

TEST(DataLines, SoundVelocityProfileFollowsTheWaterColumn) {
    FamilyBInstrument svp(*FamilyBPreset("vesk-svp"), AtBaud(115200));
    ModelHarness pc(svp, 115200);
    const std::string sent = pc.SendPaced("P1\r\n", 200);
    const auto lines = Lines(sent + pc.RunFor(140000));
    double topSv = 0.0;
    double bottomSv = 0.0;
    int dataLines = 0;
    for (const auto& line : lines) {
        const auto f = SplitFields(line, '\t');
        if (f.size() != 3 || line.find(':') != std::string::npos) {
            continue;
        }
        ++dataLines;
        (dataLines == 1 ? topSv : bottomSv) = Number(f[2]);
    }
    EXPECT_GT(dataLines, 100);
    EXPECT_GT(topSv - bottomSv, 20.0); // warm surface water carries sound faster
}

TEST(DataLines, TideGaugeAveragedBurstsCarryTheExtraFieldAndDeviation) {
    FamilyBConfig config = *FamilyBPreset("vesk-tide");
    config.settings.averageBursts = true;
    FamilyBInstrument tide(config, AtBaud(115200));
    ModelHarness pc(tide, 115200);
    const std::string sent = pc.SendPaced("B1\r\n", 200);
    const auto lines = Lines(sent + pc.RunFor(160000));
    std::vector<std::string> data;
    int etx = 0;
    for (const auto& line : lines) {
        if (line == "\x03") {
            ++etx;
        } else if (!line.empty() && line.find(':') == std::string::npos &&
                   line.find("Vesk") == std::string::npos) {
            data.push_back(line);
        }
    }
    ASSERT_EQ(data.size(), 3u); // bursts of 30 s every minute
    EXPECT_EQ(etx, 3);
    for (const auto& line : data) {
        const auto f = SplitFields(line, '\t');
        ASSERT_EQ(f.size(), 3u) << line;
        EXPECT_NEAR(Number(f[0]), 9.6, 0.3); // pressure at high water
        EXPECT_GT(Number(f[1]), 10.0);       // water temperature, skipped by the PC
        EXPECT_LT(Number(f[2]), 0.1);        // deviation over the burst
    }
}

} // namespace
} // namespace halvane::sim
