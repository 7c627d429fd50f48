/*
 * Stages readings as text in a channel store, computes the derived channels and compares the texts
 * left in the result channels. A test first defines the channels it needs, then stages values
 * through the store's index members, and only then runs the computation, since the indexes are of
 * use only once the channels exist. The computation reports trouble through its return value and
 * the recorded status panel, and the tests check both.
 */
#include "core/derived_channels.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/number_format.h"
#include "seawater/seawater.h"
#include "support/recording_status.h"

namespace halvane {
namespace {

class DerivedChannels : public ::testing::Test {
protected:
    void SetUp() override { store.Empty(EncodeDate(2026, 1, 1), 0.0); }

    void DefineCtd() {
        store.DefineChannel("CONDUCTIVITY", "MS/CM");
        store.DefineChannel("TEMPERATURE", "DEGC");
        store.DefineChannel("PRESSURE", "DBAR");
        store.DefineChannel("Calc. SALINITY", "PSU");
        store.DefineChannel("Calc. DENSITY", "KG/M3");
        store.DefineChannel("Calc. SOUND VELOCITY", "M/SEC");
    }
    void DefineCurrentMeter() {
        store.DefineChannel("EM X");
        store.DefineChannel("EM Y");
        store.DefineChannel("HEADING");
        store.DefineChannel("Calc. SPEED");
        store.DefineChannel("Calc. DIRECTION");
    }
    // Takes pointers to the index members, not the indexes themselves, so each index is looked up
    // in the store at the time of the call, after the channels have been defined.
    void Stage(std::initializer_list<std::pair<int ChannelStore::*, const char*>> values) {
        for (const auto& [index, text] : values) {
            store.SetStagingValue(store.*index, text);
        }
    }

    ChannelStore store;
    TInstrumentConfig config;
    test::RecordingStatus status;
};

TEST_F(DerivedChannels, ConductivityGivesSalinitySoundVelocityAndDensity) {
    DefineCtd();
    // 42.914 mS/cm is the conductivity of sea water of practical salinity 35 at 15 degrees on the
    // 1968 temperature scale and no pressure; 14.996 is that temperature on ITS-90, hence "35.000"
    // below.
    Stage({{&ChannelStore::ConductivityIndex, "42.914"},
           {&ChannelStore::TemperatureIndex, "14.996"},
           {&ChannelStore::PressureIndex, "0.000"}});
    ASSERT_TRUE(ComputeDerivedChannels(store, config, status));
    const double s = PracticalSalinity(14.996, 0, 42.914);
    EXPECT_EQ(store.StagingValue(store.SalinityIndex), FormatPicture(s, "##0.000"));
    EXPECT_EQ(store.StagingValue(store.SalinityIndex), "35.000");
    // Sound velocity and density are expected from the unrounded salinity s, not from the
    // three-decimal text in the salinity channel.
    EXPECT_EQ(store.StagingValue(store.CalcSoundVelocityIndex),
              FormatPicture(SoundVelocity(14.996, 0, s, config.LocalLatitude), "##0.000"));
    EXPECT_EQ(store.StagingValue(store.DensityIndex), FormatPicture(DensityAnomaly(14.996, 0, s), "##0.000"));
    EXPECT_TRUE(status.panel0.empty());
}

// The current readings are valid and would give a speed of 1.000, so the "0.000" left in the speed
// channel shows that the failure stopped the whole computation and not just the salinity part.
TEST_F(DerivedChannels, EmptyPressureStopsWithCalculationErrorAndWritesNothing) {
    DefineCtd();
    DefineCurrentMeter();
    Stage({{&ChannelStore::ConductivityIndex, "42.914"},
           {&ChannelStore::TemperatureIndex, "15"},
           {&ChannelStore::PressureIndex, ""},
           {&ChannelStore::EmXIndex, "1"},
           {&ChannelStore::EmYIndex, "0"},
           {&ChannelStore::HeadingIndex, "0"}});
    EXPECT_FALSE(ComputeDerivedChannels(store, config, status));
    EXPECT_EQ(status.panel0, std::vector<std::string>{"Calculation Error"});
    EXPECT_EQ(store.StagingValue(store.SalinityIndex), "0.000");
    EXPECT_EQ(store.StagingValue(store.SpeedIndex), "0.000"); // group 2 skipped too
}

TEST_F(DerivedChannels, CurrentMeterGivesSpeedAndDirection) {
    DefineCurrentMeter();
    struct Case {
        const char *x, *y, *heading;
        int headDirection;
        const char *speed, *direction;
    };
    // With head direction 0 the expected direction is atan2(x, y) + 180 + heading, brought into
    // one turn: for 3, 4 and heading 10 that is 36.870 + 180 + 10 = 226.870. Head direction 1
    // turns the result by half a circle, from 270 to 90. Due north reads 360.000, while 0.000 is
    // kept for no current at all, whatever the heading.
    const Case cases[] = {
        {"0", "0", "123", 0, "0.000", "0.000"},    {"0", "1", "0", 0, "1.000", "180.000"},
        {"1", "0", "0", 0, "1.000", "270.000"},    {"1", "0", "0", 1, "1.000", "90.000"},
        {"0", "-1", "180", 0, "1.000", "180.000"}, {"0", "-1", "0", 0, "1.000", "360.000"},
        {"3", "4", "10", 0, "5.000", "226.870"},
    };
    for (const auto& c : cases) {
        config.EmHeadDirection = c.headDirection;
        Stage({{&ChannelStore::EmXIndex, c.x},
               {&ChannelStore::EmYIndex, c.y},
               {&ChannelStore::HeadingIndex, c.heading}});
        ASSERT_TRUE(ComputeDerivedChannels(store, config, status));
        EXPECT_EQ(store.StagingValue(store.SpeedIndex), c.speed) << c.x << "," << c.y;
        EXPECT_EQ(store.StagingValue(store.DirectionIndex), c.direction)
            << c.x << "," << c.y << "," << c.heading;
    }
    // Confirms that the current results came without any conductivity channel being defined.
    EXPECT_EQ(store.ConductivityIndex, NoChannel);
}

TEST_F(DerivedChannels, NothingToDoWithoutConductivityOrCurrent) {
    store.DefineChannel("PRESSURE");
    // Channel 0 is the pressure just defined. Its unreadable text must raise no error, as no
    // result depends on it here.
    store.SetStagingValue(0, "garbage");
    EXPECT_TRUE(ComputeDerivedChannels(store, config, status));
    EXPECT_TRUE(status.panel0.empty());
}

} // namespace
} // namespace halvane
