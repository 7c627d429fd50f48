/*
 * Exercises ChannelStore as a table of channel slots and sample rows that drops its oldest row
 * once full. A sample is built in a staging row through the SetStaging calls and becomes the
 * newest row on CommitSample. Role indexes such as PressureIndex follow from the channel names
 * passed to DefineChannel. The tests cover emptying, roles, limits and wrapping, and check that
 * texts, numbers and timestamps stay together as rows move.
 */
#include "core/channel_store.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

namespace halvane {
namespace {

const DateTime kToday = EncodeDate(2026, 12, 15);
const DateTime kNoon = EncodeTime(12, 0, 0);

// Channel names that give a channel a role, with the index of that role.
const std::pair<const char*, int ChannelStore::*> kRoles[] = {
    {"PRESSURE", &ChannelStore::PressureIndex},
    {"TEMPERATURE", &ChannelStore::TemperatureIndex},
    {"SOUND VELOCITY", &ChannelStore::SoundVelocityIndex},
    {"CONDUCTIVITY", &ChannelStore::ConductivityIndex},
    {"HEADING", &ChannelStore::HeadingIndex},
    {"EM X", &ChannelStore::EmXIndex},
    {"EM Y", &ChannelStore::EmYIndex},
    {"Calc. SALINITY", &ChannelStore::SalinityIndex},
    {"Calc. DENSITY", &ChannelStore::DensityIndex},
    {"Calc. SOUND VELOCITY", &ChannelStore::CalcSoundVelocityIndex},
    {"Calc. SPEED", &ChannelStore::SpeedIndex},
    {"Calc. DIRECTION", &ChannelStore::DirectionIndex},
};

// Commits one sample whose texts encode where they belong: sample 7 writes "7.0" to slot 0 and
// "7.1" to slot 1. A later check can thus tell a wrong row from a wrong slot. Timestamp and values
// must be staged before the commit, which stores them.
void AppendSample(ChannelStore& store, int n) {
    // Times are fractions of a day, so n counts seconds after midnight: sample 90 lies at
    // 00:01:30.
    store.SetStagingTimestamp(kToday, EncodeTime(0, 0, 0) + n / 86400.0);
    for (int slot = 0; slot < store.ChannelCount(); ++slot) {
        store.SetStagingValue(slot, std::to_string(n) + "." + std::to_string(slot));
    }
    store.CommitSample();
}

TEST(ChannelStore, EmptyingLeavesNoChannelsDefaultFormatsAndZeroTexts) {
    ChannelStore store;
    store.DefineChannel("PRESSURE", "DBAR", 11, 2, 1);
    // Differs from the default on purpose, so the format check after emptying proves a reset.
    store.SetChannelFormat(0, "###0.0");
    AppendSample(store, 1);
    store.WindowChannelMasks.push_back(5);
    store.NextScreenNumber = 3;

    store.Empty(kToday, kNoon);

    EXPECT_EQ(store.ChannelCount(), 0);
    EXPECT_EQ(store.SampleCount(), 0);
    EXPECT_EQ(store.PressureIndex, NoChannel);
    // Goes through all slots although no channel is defined any more, because emptied slots must
    // still read as defaults.
    for (int slot = 0; slot < MaxChannels; ++slot) {
        EXPECT_EQ(store.ChannelFormat(slot), "##0.000");
        EXPECT_EQ(store.ChannelUnit(slot), "");
        EXPECT_EQ(store.ChannelModuleAddress(slot), 0);
        // First, middle and last row stand in for the whole capacity.
        for (int row : {0, 700, SampleCapacity - 1}) {
            EXPECT_EQ(store.Value(slot, row), "0.000");
            EXPECT_EQ(store.SD(slot, row), "0.000");
        }
    }
    EXPECT_EQ(store.SampleDate(1000), kToday);
    EXPECT_EQ(store.SampleTime(1000), kNoon);
    // Display bookkeeping survives.
    EXPECT_EQ(store.WindowChannelMasks.size(), 1u);
    EXPECT_EQ(store.NextScreenNumber, 3);
}

TEST(ChannelStore, DefiningChannelsSetsSlotsAndRoleIndexes) {
    ChannelStore store;
    store.Empty(kToday, kNoon);
    // A channel without a role takes slot 0 and shifts the others: PRESSURE lands in slot 1 and
    // "Calc. DIRECTION" in slot 12. An index that merely matched the position in kRoles would
    // fail.
    store.DefineChannel("TURBIDITY", "FTU", 30, 1, 1);
    for (const auto& [name, index] : kRoles) {
        const int slot = store.DefineChannel(name);
        EXPECT_EQ(store.*index, slot) << name;
    }
    EXPECT_EQ(store.ChannelName(0), "TURBIDITY");
    EXPECT_EQ(store.ChannelUnit(0), "FTU");
    EXPECT_EQ(store.ChannelModuleAddress(0), 30);
    EXPECT_EQ(store.ChannelCalType(0), 1u);
    EXPECT_EQ(store.ChannelSubIndex(0), 1);
}

TEST(ChannelStore, RoleIndexesAreCopiedFromAnotherStoreAndReset) {
    ChannelStore displayed;
    displayed.Empty(kToday, kNoon);
    for (const auto& [name, index] : kRoles) {
        displayed.DefineChannel(name);
    }
    ChannelStore copy;
    copy.Empty(kToday, kNoon);
    // The copy defines no channels itself, so its indexes can come from this call alone.
    copy.CopyRoleIndexesFrom(displayed);
    for (const auto& [name, index] : kRoles) {
        EXPECT_EQ(copy.*index, displayed.*index) << name;
        // Without this check, two stores with unset indexes would compare equal and pass.
        EXPECT_NE(copy.*index, NoChannel) << name;
    }
    copy.ResetRoleIndexes();
    for (const auto& [name, index] : kRoles) {
        EXPECT_EQ(copy.*index, NoChannel) << name;
    }
}

TEST(ChannelStore, ThirtyFirstChannelAndSlotThirtyAreIgnored) {
    ChannelStore store;
    store.Empty(kToday, kNoon);
    for (int i = 0; i < MaxChannels; ++i) {
        EXPECT_EQ(store.DefineChannel("CH" + std::to_string(i)), i);
    }
    // A refused channel must leave no trace: neither the count nor the role index may change, even
    // though the name carries a role.
    EXPECT_EQ(store.DefineChannel("PRESSURE"), NoChannel);
    EXPECT_EQ(store.ChannelCount(), MaxChannels);
    EXPECT_EQ(store.PressureIndex, NoChannel);

    // Writes to an invalid slot must be ignored, and reads outside the slots or rows return an
    // empty text. Callers can therefore pass on a role index that is not set.
    store.SetStagingValue(NoChannel, "1.000");
    store.SetChannelUnit(NoChannel, "X");
    EXPECT_EQ(store.Value(NoChannel, 0), "");
    EXPECT_EQ(store.ChannelUnit(NoChannel), "");
    EXPECT_EQ(store.ChannelName(NoChannel), "");
    EXPECT_EQ(store.Value(-1, 0), "");
    EXPECT_EQ(store.Value(0, SampleCapacity), "");
}

TEST(ChannelStore, FullStoreDropsOldestAndKeepsNewestAtRow1438) {
    ChannelStore store;
    store.Empty(kToday, kNoon);
    store.DefineChannel("PRESSURE");
    store.DefineChannel("TEMPERATURE");
    // The store holds one sample less than its capacity, 1439 here, which leaves a row for
    // staging. This loop fills it exactly, without dropping anything.
    for (int n = 0; n < SampleCapacity - 1; ++n) {
        AppendSample(store, n);
    }
    ASSERT_EQ(store.SampleCount(), 1439);
    EXPECT_EQ(store.Value(0, 0), "0.0");

    // From here each commit drops the oldest row. After sample 1439 the newest row, 1438, reads
    // "1439.1" and row 0 reads "1.0". The 2000 commits exceed the capacity, so the ring wraps
    // completely at least once.
    for (int n = 1439; n < 1439 + 2000; ++n) {
        AppendSample(store, n);
        ASSERT_EQ(store.SampleCount(), 1439);
        ASSERT_EQ(store.Value(1, 1438), std::to_string(n) + ".1");
        ASSERT_EQ(store.Value(0, 0), std::to_string(n - 1438) + ".0");
    }
    // Oldest first, in arrival order, with timestamps moving with their rows.
    for (int row = 0; row < 1439; ++row) {
        // The last sample was 3438, so the 1439 rows kept run from 2000 to 3438.
        ASSERT_EQ(store.Value(0, row), std::to_string(2000 + row) + ".0");
        ASSERT_DOUBLE_EQ(store.SampleTime(row), (2000 + row) / 86400.0);
    }
    // Like a shifted window, the staging row starts as a copy of the newest sample.
    EXPECT_EQ(store.StagingValue(0), store.Value(0, 1438));
}

// The store offers each value both as text and as a number. This test checks that the two agree
// after direct writes, after wrapping and after emptying.
TEST(ChannelStore, EachValueKeepsItsNumberThroughTheRingAndEmptying) {
    ChannelStore store;
    store.Empty(kToday, kNoon);
    EXPECT_EQ(store.Number(0, 0), 0.0); // "0.000" of an empty store
    store.DefineChannel("PRESSURE");
    store.DefineChannel("TEMPERATURE");
    // Texts as the writers leave them; the texts themselves stay as written.
    const std::pair<const char*, double> cases[] = {
        {"12.300", 12.3}, {"-0.5", -0.5}, {" 7 ", 7.0}, {"1E3", 1000.0},
        {"abc", NAN},     {"", NAN},      {"1,5", NAN},
    };
    for (const auto& [text, number] : cases) {
        store.SetStagingValue(0, text);
        EXPECT_EQ(store.StagingValue(0), text);
        // NaN compares unequal to itself, so texts that are not numbers need a check of their own.
        if (std::isnan(number)) {
            EXPECT_TRUE(std::isnan(store.StagingNumber(0))) << text;
        } else {
            EXPECT_EQ(store.StagingNumber(0), number) << text;
        }
    }
    // Outside the slots or rows the number is NaN, where the text would be empty; a 0 could be
    // mistaken for a measured value.
    EXPECT_TRUE(std::isnan(store.Number(NoChannel, 0)));
    EXPECT_TRUE(std::isnan(store.Number(0, SampleCapacity)));

    // Numbers move with their rows once the ring is full, and the staging row copies the
    // newest sample's numbers as it copies its texts.
    for (int n = 0; n < SampleCapacity + 500; ++n) {
        AppendSample(store, n);
    }
    for (int row = 0; row < store.SampleCount(); ++row) {
        // Parsing the stored text again shows that both forms moved together; row 0 holds "501.1"
        // in this slot after 1940 commits.
        ASSERT_DOUBLE_EQ(store.Number(1, row), std::stod(store.Value(1, row))) << row;
    }
    // The newest sample sits in row 1438, two below the capacity, because the last row is not
    // counted as a sample.
    EXPECT_EQ(store.StagingNumber(1), store.Number(1, SampleCapacity - 2));

    // Before this call, row 100 of slot 1 held 601.1, so the zero below shows that emptying resets
    // numbers as well as texts.
    store.Empty(kToday, kNoon);
    EXPECT_EQ(store.Number(1, 100), 0.0);
    EXPECT_EQ(store.Value(1, 100), "0.000");
}

} // namespace
} // namespace halvane
