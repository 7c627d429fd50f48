/*
 * Checks the rules that depend on an instrument's software code, and the small conversions and
 * limits around its configuration. The code rules are plain functions of text, tested through a
 * table and a few single cases. The rest covers burst intervals, error flags, file table fields
 * and link speed, and each test builds what it needs.
 */
#include "core/instrument_config.h"

#include <gtest/gtest.h>

namespace halvane {
namespace {

TEST(SoftwareCodeRules, DecideFamilyMemoryAndCommandForms) {
    struct Case {
        const char* code;
        bool familyA, directOnly, outputFormat, shortTare, rs485Restore;
    };
    // The columns vary independently: 3815610 has an output format but no short tare commands, and
    // 3815520 the reverse. A code that fits no family, such as 1234567, answers false throughout.
    const Case cases[] = {
        {"38157440", true, true, true, true, true},     {"3815610", true, false, true, false, false},
        {"3815520", true, true, false, true, false},    {"3815730", true, false, false, false, true},
        {"3816630", false, false, false, false, false}, {"1234567", false, false, false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsFamilyACode(c.code), c.familyA) << c.code;
        EXPECT_EQ(IsDirectReadingOnlyCode(c.code), c.directOnly) << c.code;
        EXPECT_EQ(HasOutputFormat(c.code), c.outputFormat) << c.code;
        EXPECT_EQ(UsesShortTareCommands(c.code), c.shortTare) << c.code;
        EXPECT_EQ(RestoresRs485CommsMode(c.code), c.rs485Restore) << c.code;
    }
    EXPECT_TRUE(IsVeskTideGauge("LOGGER 3816620 V1.2"));
    EXPECT_TRUE(IsVeskSoundVelocityCode("3816530"));
    EXPECT_TRUE(IsVeskCtdCode("3816630"));
}

// The oldest accepted letter depends on the code: J is enough for 3815520 but too old for 3815610,
// which needs K, while 3815720 passes even with A.
TEST(SoftwareCodeRules, TooOldByRevisionLetter) {
    EXPECT_TRUE(IsTooOld("3815520", "H"));
    EXPECT_FALSE(IsTooOld("3815520", "J"));
    EXPECT_TRUE(IsTooOld("3815610", "J"));
    EXPECT_FALSE(IsTooOld("3815610", "K"));
    EXPECT_FALSE(IsTooOld("3815720", "A"));
}

TEST(InstrumentConfig, BurstIntervalConvertsMinutesAndSecondsWithIntegers) {
    EXPECT_EQ(BurstIntervalSecondsText("60"), "3600");
    // Whole minutes only: 90 / 60 gives 1 and the half minute is dropped. Text that is no number
    // gives an empty text, not zero.
    EXPECT_EQ(BurstIntervalMinutesText("90"), "1");
    EXPECT_EQ(BurstIntervalMinutesText("abc"), "");
}

TEST(InstrumentConfig, ErrorTextsFollowBitOrder) {
    const auto texts = InstrumentErrorTexts(kErrorInstrumentTime | kErrorAlarmTime);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], " Instrument Time Incorrect");
    EXPECT_EQ(texts[1], " Instrument Alarm Time Incorrect");
    // 127 has the seven lowest bits set, one for each error text.
    EXPECT_EQ(InstrumentErrorTexts(127).size(), 7u);
}

TEST(InstrumentConfig, FileTableFieldsAreCutToSixtyCharacters) {
    FileTableEntry entry;
    // Fields are addressed by number: 1 sets the file name and 5 the file size.
    entry.SetField(1, std::string(80, 'A'));
    entry.SetField(5, "1024");
    EXPECT_EQ(entry.FileName.size(), 60u);
    EXPECT_EQ(entry.FileSize, "1024");
}

TEST(InstrumentConfig, SlowLinksAreFskAndRs485) {
    TInstrumentConfig config;
    EXPECT_FALSE(config.IsSlowLink());
    config.CommsMode = "FSK(Not VESK)";
    EXPECT_TRUE(config.IsSlowLink());
    config.CommsMode = "RS485";
    EXPECT_TRUE(config.IsSlowLink());
    // RS422 differs from RS485 by one digit and must not be taken for a slow link.
    config.CommsMode = "RS422(Not VESK)";
    EXPECT_FALSE(config.IsSlowLink());
}

} // namespace
} // namespace halvane
