// The reply texts of both families turned into values, case by case.

#include <gtest/gtest.h>

#include "protocol/family_a_replies.h"
#include "protocol/family_b_replies.h"
#include "protocol/family_b_write.h"
#include "protocol/reply_text.h"

namespace halvane {
namespace {

TEST(ReplyText, TrimRemovesBlanksAndControlCharactersAtBothEnds) {
    EXPECT_EQ(TrimReply("\r\n\t 12.3\tA \r\n"), "12.3\tA");
    EXPECT_EQ(TrimReply("\t"), "");
    EXPECT_EQ(TrimReply(std::string("\x03Vesk\x03", 6)), "Vesk");
}

TEST(SoftwareIdentity, SevenOrEightDigitCodes) {
    struct Case {
        const char* reply;
        const char* code;
        const char* revision;
        const char* sub;
    };
    for (const Case& c :
         {Case{"3815720K1", "3815720", "K", "1"}, Case{"38157440k2", "38157440", "K", "2"},
          Case{"3815520J", "3815520", "J", ""}, Case{"38", "38", "", ""}, Case{"", "", "", ""}}) {
        const SoftwareIdentity id = ParseSoftwareIdentity(c.reply);
        EXPECT_EQ(id.code, c.code) << c.reply;
        EXPECT_EQ(id.revision, c.revision) << c.reply;
        EXPECT_EQ(id.subRevision, c.sub) << c.reply;
    }
}

TEST(DevicesFitted, ModulesBecomeChannelsInInstrumentOrder) {
    ChannelStore store;
    ApplyDevicesFitted(ParseDevicesFitted("11;PAA;1;3;extra\n"
                                          "90;XYZ;0;1;x\n"
                                          "11;STP/THT;2;0004;x\n"
                                          "21;EMXY;2;7;x\n"
                                          "49;COND;1;5"),
                       store);
    EXPECT_EQ(store.ChannelNames(),
              (std::vector<std::string>{"PRESSURE", "PRESSURE", "TEMPERATURE", "EM X", "EM Y", "CONDUCTIVITY",
                                        "Calc. SALINITY", "Calc. DENSITY", "Calc. SOUND VELOCITY",
                                        "Calc. SPEED", "Calc. DIRECTION", ""}));
    EXPECT_EQ(store.MeasuredChannelCount, 6);
    EXPECT_EQ(store.ChannelCalType(0), 3u);
    EXPECT_EQ(store.ChannelCalType(1), 4u);
    EXPECT_EQ(store.ChannelSubIndex(2), 2);
    EXPECT_EQ(store.ChannelModuleAddress(2), 11);
    EXPECT_EQ(store.EmXIndex, 3);
    EXPECT_EQ(store.EmYIndex, 4);
    EXPECT_EQ(store.SpeedIndex, 9);
    EXPECT_EQ(store.TemperatureIndex, 2);
    EXPECT_EQ(store.Address49Fitted, 1);
}

TEST(DevicesFitted, UnconvertibleFieldsFail) {
    for (const char* reply : {"x;PAA;1;3", "11;PAA;one;3", "11;PAA;1;F", "11;PAA;1;", "11;PAA"}) {
        EXPECT_THROW(ParseDevicesFitted(reply), ReplyFormatError) << reply;
    }
    EXPECT_TRUE(ParseDevicesFitted("no modules").empty());
}

TEST(SamplingRegime, FieldsAndIntervalInMinutes) {
    const SamplingRegime r = ParseSamplingRegime("BURST;4;20;90;FIXED;1;2");
    EXPECT_EQ(r.mode, "BURST");
    EXPECT_EQ(r.rate, "4");
    EXPECT_EQ(r.burst, "20");
    EXPECT_EQ(r.minutes, "1");
    EXPECT_EQ(r.average, "FIXED");
    EXPECT_EQ(r.tail, "1;2");
    EXPECT_EQ(ParseSamplingRegime("BURST;1;1;3600;NONE;1").minutes, "60");
}

struct MergeCase {
    const char* name;
    bool logger;
    const char* factory;
    const char* user;
    std::vector<std::string> channels; // names defined before the merge
    std::vector<std::string> units;    // expected, slot by slot
    int imperial, depth;
};

class UnitMerge : public ::testing::TestWithParam<MergeCase> {};

TEST_P(UnitMerge, FactoryUnitsOverriddenByUserUnits) {
    const MergeCase& c = GetParam();
    ChannelStore store;
    for (const auto& name : c.channels) {
        store.DefineChannel(name);
    }
    TInstrumentConfig config;
    MergeUnits(c.factory, c.user, c.logger, store, config);
    for (std::size_t slot = 0; slot < c.units.size(); ++slot) {
        EXPECT_EQ(store.ChannelUnit(static_cast<int>(slot)), c.units[slot]) << "slot " << slot;
    }
    EXPECT_EQ(config.ImperialUnits, c.imperial);
    EXPECT_EQ(config.DepthOutput, c.depth);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnitMerge,
    ::testing::Values(
        // A single blank is no unit: it neither sets a unit nor takes a slot.
        MergeCase{"LoggerBlankSecondUnits",
                  true,
                  "PAA;DBAR; ;THT;C; ;SVP;M/SEC; ;",
                  "PAA;M; ;THT; ; ;SVP; ; ;",
                  {"PRESSURE", "TEMPERATURE", "SOUND VELOCITY"},
                  {"M", "C", "M/SEC", ""},
                  0,
                  1},
        MergeCase{"LoggerTwoChannelModule",
                  true,
                  "STP/THT;DBAR;C;COND;MS/CM; ;",
                  "STP/THT;FEET;F;COND; ; ;",
                  {"PRESSURE", "TEMPERATURE", "CONDUCTIVITY"},
                  {"FEET", "F", "MS/CM", "", "", ""},
                  1,
                  1},
        MergeCase{"LoggerCurrentMeterCopiesComponentUnits",
                  true,
                  "EMXY;M/SEC;M/SEC;CMP;DEG; ;",
                  "EMXY; ; ;CMP; ; ;",
                  {"EM X", "EM Y", "HEADING", "Calc. SPEED", "Calc. DIRECTION"},
                  {"M/SEC", "M/SEC", "DEG", "M/SEC", "DEG"},
                  0,
                  0},
        MergeCase{"DirectReadingLines",
                  false,
                  "PAA;DBAR;\r\nTHT;C;\r\nSVP;M/SEC;",
                  "PAA; ;\r\nTHT;F;\r\nSVP; ;",
                  {"PRESSURE", "TEMPERATURE", "SOUND VELOCITY"},
                  {"DBAR", "F", "M/SEC"},
                  0,
                  0},
        MergeCase{"DirectReadingLastSecondUnit",
                  false,
                  "STP/THT;DBAR;C",
                  "STP/THT;M;F",
                  {"PRESSURE", "TEMPERATURE"},
                  {"M", "F"},
                  1,
                  0},
        MergeCase{"GarbageLeavesUnitsAlone", true, "no separators", "", {"PRESSURE"}, {""}, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UnitMerge, HugeLabelRepliesStayInsideTheStore) {
    ChannelStore store;
    store.DefineChannel("EM X");
    store.DefineChannel("CONDUCTIVITY");
    TInstrumentConfig config;
    const std::string labels(100'000, ';');
    MergeUnits(labels, labels, true, store, config);
    MergeUnits(labels, "", false, store, config);
    EXPECT_EQ(store.ChannelCount(), 2);
}

TEST(SmallReplies, TareTripVoltsAndMemory) {
    EXPECT_EQ(PressureTareFromReply("0.123ABC;x"), "0.123;x");
    EXPECT_EQ(PressureTareFromReply("AB;x"), ";x");
    EXPECT_EQ(PressureTareFromReply("no semicolon"), "no semicolon");
    const TripParameters trip = ParseTripParameters("2.5;1.0");
    EXPECT_DOUBLE_EQ(trip.start, 2.5);
    EXPECT_DOUBLE_EQ(trip.interval, 1.0);
    EXPECT_THROW(ParseTripParameters("2.5"), ReplyFormatError);
    EXPECT_EQ(LithiumVoltsFromReply("LITHIUM= 3.05V"), "3.05");
    EXPECT_EQ(LithiumVoltsFromReply("LITHIUM=3.05V"), ".05");
    EXPECT_EQ(PsuVoltsFromReply("PSU;12.6"), "12.6");
    EXPECT_EQ(PsuVoltsFromVoltReply("V\tBAT= 12.1"), "12.1");
    EXPECT_EQ(PsuVoltsFromVoltReply("12.1"), "12.1");
    EXPECT_EQ(BlankSeparatedNumber("1024 USED TOTAL 512226304 BYTES", 4), 512226304);
    EXPECT_THROW(BlankSeparatedNumber("1024 USED TOTAL 512226304", 4), ReplyFormatError);
    EXPECT_THROW(BlankSeparatedNumber("", 1), ReplyFormatError);
}

TEST(FileTables, LastLineWithoutLineBreakIsAnEntry) {
    const auto entries =
        ParseFileTableA("A.DAT\tsite\t01/02/2027 10:00:00\t12\r\nB.DAT\t\t02/02/2027 11:00:00\t34");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].FileSize, "12");
    EXPECT_EQ(entries[1].FileName, "B.DAT");
    EXPECT_EQ(entries[1].SiteInfo, "");
    EXPECT_EQ(entries[1].FileTime, "11:00:00");
    EXPECT_EQ(entries[1].FileSize, "34");

    const auto dir = ParseDirListing("heading\r\n1)\tV1.DAT\t01/02/2027 10:00:00\t[99] bytes)");
    ASSERT_EQ(dir.size(), 1u);
    EXPECT_EQ(dir[0].FileName, "V1.DAT");
    EXPECT_EQ(dir[0].FileDate, "01/02/2027");
    EXPECT_EQ(dir[0].FileTime, "10:00:00");
    EXPECT_EQ(dir[0].FileSize, "99");
    EXPECT_TRUE(ParseDirListing("heading only").empty());
}

TEST(FileTables, LongFieldsAreCutAndTablesBounded) {
    const std::string longName(100, 'N');
    const auto entries = ParseFileTableA(longName + "\ts\td t\t1");
    EXPECT_EQ(entries[0].FileName, std::string(60, 'N'));

    std::string many;
    for (int i = 0; i < 70'000; ++i) {
        many += "F\t\td t\t1\n";
    }
    EXPECT_EQ(ParseFileTableA(many).size(), kMaxFileTableEntries);
}

TEST(VeskChannels, FromSoftwareCodeAndFittedSensors) {
    struct Case {
        const char* code;
        const char* pressure;
        const char* temperature;
        std::vector<std::string> names;
        int mask, measured;
    };
    const Case cases[] = {
        {"3816510", "0", "ON", {"TEMPERATURE", "SOUND VELOCITY"}, 5, 2},
        {"3816530", "1", "OFF", {"PRESSURE", "SOUND VELOCITY"}, 3, 2},
        {"3816630",
         "1",
         "ON",
         {"PRESSURE", "TEMPERATURE", "CONDUCTIVITY", "Calc. SALINITY", "Calc. DENSITY",
          "Calc. SOUND VELOCITY"},
         7,
         5},
        {"3816999", "1", "ON", {}, 0, 0},
    };
    for (const Case& c : cases) {
        ChannelStore store;
        TInstrumentConfig config;
        config.SoftwareCode = c.code;
        config.PressureFitted = c.pressure;
        config.TemperatureFitted = c.temperature;
        ApplyChannelSetup(store, config);
        EXPECT_EQ(store.ChannelNames(), c.names) << c.code;
        EXPECT_EQ(config.CompactDisplayMask, c.mask) << c.code;
        EXPECT_EQ(store.MeasuredChannelCount, c.measured) << c.code;
    }
}

TEST(VeskOperatingMode, ProfileThenPlainEndsContinuousAtOneHertz) {
    TInstrumentConfig config;
    SessionFlags flags;
    ApplyOperatingModeFirstForm("Profile", config, flags);
    EXPECT_EQ(config.SamplingMode, "TRIP");
    EXPECT_FALSE(flags.TimeSeriesDisplaysEnabled);
    ApplyOperatingModeSecondForm("X", config, flags);
    EXPECT_EQ(config.SamplingMode, "CONT");
    EXPECT_EQ(config.SampleRate, "1");
    EXPECT_TRUE(flags.TimeSeriesDisplaysEnabled);

    ApplyOperatingModeSecondForm("P0.25", config, flags);
    EXPECT_EQ(config.SamplingMode, "TRIP");
    EXPECT_DOUBLE_EQ(config.ProfileInterval, 0.25);
    EXPECT_EQ(config.SampleRate, "8");
    ApplyOperatingModeFirstForm("Run:B5", config, flags);
    EXPECT_EQ(config.SamplingMode, "BURST");
    EXPECT_EQ(config.BurstSamples, "5");
    EXPECT_THROW(ApplyOperatingModeSecondForm("Pfast", config, flags), ReplyFormatError);
}

TEST(VeskWriteTexts, ClockModeAndPressureUnit) {
    EXPECT_EQ(VeskClockText(EncodeDateTime({2027, 3, 5, 14, 7, 9, 0})), "05;03;20;27;14;07;09");
    TInstrumentConfig config;
    config.SampleRate = "4";
    EXPECT_EQ(VeskModeArgument(config), "M4");
    config.SamplingMode = "BURST";
    config.BurstSamples = "20";
    EXPECT_EQ(VeskModeArgument(config), "B20");
    config.SamplingMode = "TRIP";
    config.ProfileInterval = 0.1;
    EXPECT_EQ(VeskModeArgument(config), "P0.1");
    config.SamplingMode = "DEPTH";
    EXPECT_EQ(VeskModeArgument(config), "");
    for (const auto& [unit, code] : std::vector<std::pair<std::string, std::string>>{{"dBar", "0"},
                                                                                     {"DBAR", "0"},
                                                                                     {"Metres", "1"},
                                                                                     {"M", "1"},
                                                                                     {"m", "1"},
                                                                                     {"Feet", "2"},
                                                                                     {"FEET", "2"},
                                                                                     {"PSI", ""}}) {
        EXPECT_EQ(PressureUnitCode(unit), code) << unit;
    }
}

} // namespace
} // namespace halvane
