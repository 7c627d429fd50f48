/*
 * Checks the small rules a translation is built from: time stamp bytes to text and date-time, code
 * and revision to layout flags, calibration type to value width, numbers to mode names and flags,
 * calibration lines to polynomials, and input paths to output names. The functions are called
 * directly with literal input and no file is touched, so the tests need no set-up and no order
 * among themselves.
 */
#include "translate/logged_file_format.h"

#include <gtest/gtest.h>

#include "translate/output_names.h"

namespace halvane {
namespace {

// The bytes stand in the order day, month, year within the century, hour, minute, second. The text
// is made without a range check, so 99 seconds are printed as they are.
TEST(TimeStamp, ShowsEachByteAsTwoDigitsWithTheCentury) {
    EXPECT_EQ(TimeStampText({3, 7, 26, 9, 5, 0}), "03/07/2026 09:05:00");
    // A byte above 99 keeps the first two digits of its number.
    EXPECT_EQ(TimeStampText({123, 12, 255, 10, 200, 99}), "12/12/2025 10:20:99");
}

TEST(TimeStamp, MissingOrInvalidStampsGiveNoDateTime) {
    struct Case {
        TimeStampBytes bytes;
        bool valid;
    };
    // A day of 120 prints as "12/01/2026", which reads like a real date, so validity has to come
    // from the bytes and not from the text. A year byte of 0 counts as missing, and 29 February
    // passes for 2028 because that is a leap year.
    const Case cases[] = {
        {{13, 12, 26, 10, 30, 5}, true},  {{99, 12, 26, 10, 30, 5}, false}, {{13, 12, 0, 10, 30, 5}, false},
        {{0, 12, 26, 10, 30, 5}, false},  {{13, 13, 26, 10, 30, 5}, false}, {{13, 12, 26, 24, 0, 0}, false},
        {{13, 12, 26, 10, 60, 0}, false}, {{30, 2, 26, 0, 0, 0}, false},    {{120, 1, 26, 0, 0, 0}, false},
        {{29, 2, 28, 23, 59, 59}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TimeStampDateTime(c.bytes).has_value(), c.valid) << TimeStampText(c.bytes);
    }
    // has_value() alone would not show a wrong century or time, so one stamp is compared in full.
    EXPECT_EQ(*TimeStampDateTime({13, 12, 26, 10, 30, 5}), EncodeDate(2026, 12, 13) + EncodeTime(10, 30, 5));
}

TEST(LayoutRules, GainControlAndSingleRateFollowCodeAndRevision) {
    struct Case {
        const char* code;
        const char* revision;
        bool gainControl;
        bool singleRate;
    };
    // The pairs sit on both sides of a change: 3815520 gains the block from F to G, and 3815710
    // turns to a single rate from U to V. A late revision alone is not enough, as 3815999 with Z
    // shows.
    const Case cases[] = {
        {"3815520", "F", false, false}, {"3815520", "G", true, false},  {"3815610", "Z", true, false},
        {"3815710", "A", true, false},  {"3815710", "U", true, false},  {"3815710", "V", true, true},
        {"38157610", "W", true, true},  {"3815999", "Z", false, false}, {"381552", "G", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HasGainControlBlock(c.code, c.revision), c.gainControl) << c.code << " " << c.revision;
        EXPECT_EQ(HasSingleSampleRate(c.code, c.revision), c.singleRate) << c.code << " " << c.revision;
    }
}

TEST(LayoutRules, ValueBytesByCalibrationType) {
    EXPECT_EQ(ValueBytesForCalType(1), 2);
    EXPECT_EQ(ValueBytesForCalType(4), 2);
    EXPECT_EQ(ValueBytesForCalType(2), 4);
    EXPECT_EQ(ValueBytesForCalType(5), 4);
    EXPECT_EQ(ValueBytesForCalType(6), 4);
    // Types without a known width give 0 bytes instead of an error, so callers must be ready for a
    // zero width.
    EXPECT_EQ(ValueBytesForCalType(0), 0);
    EXPECT_EQ(ValueBytesForCalType(3), 0);
    EXPECT_EQ(ValueBytesForCalType(-1), 0);
}

TEST(LayoutRules, ModeNamesAndSecondaryCalibrationFlags) {
    EXPECT_EQ(SampleModeName(0), "HOLD");
    EXPECT_EQ(SampleModeName(4), "BURST");
    // A number without a name is shown as its digits.
    EXPECT_EQ(SampleModeName(9), "9");
    EXPECT_EQ(AverageModeName(2), "MOVING");
    EXPECT_EQ(AverageModeName(3), "3");
    using Flags = std::array<bool, 3>;
    // Bit 0 sets the first flag, bit 1 the second and bit 2 the third: 5 is 1 + 4, so the first
    // and third are set.
    EXPECT_EQ(SecondaryCalFlags(0), (Flags{false, false, false}));
    EXPECT_EQ(SecondaryCalFlags(3), (Flags{true, true, false}));
    EXPECT_EQ(SecondaryCalFlags(5), (Flags{true, false, true}));
    EXPECT_EQ(SecondaryCalFlags(7), (Flags{true, true, true}));
    EXPECT_EQ(SecondaryCalFlags(8), (Flags{false, false, false}));
    // Values above 7 switch off all three flags rather than being masked; masking 255 would give
    // three times true.
    EXPECT_EQ(SecondaryCalFlags(255), (Flags{false, false, false}));
}

TEST(UserCalibration, EmptyLineIsIdentityAndSevenFieldsGiveCoefficients) {
    // An empty line is accepted and leaves values unchanged, unlike a line that has a name but too
    // few fields.
    const auto identity = ParseUserCalibration("");
    ASSERT_TRUE(identity);
    EXPECT_DOUBLE_EQ(identity->Apply(12.5), 12.5);

    const auto poly = ParseUserCalibration("TEMP;0;0;0;0.5;2;-1\r");
    ASSERT_TRUE(poly);
    // The six numbers after the name run from the fifth power down to the constant, so the value
    // at 2 is 2 + 4 - 1 = 5. The trailing carriage return does not spoil the last field.
    EXPECT_DOUBLE_EQ(poly->Apply(2.0), 0.5 * 4 + 2 * 2 - 1);
    const auto fifth = ParseUserCalibration("X;1;0;0;0;0;0;ignored");
    ASSERT_TRUE(fifth);
    EXPECT_DOUBLE_EQ(fifth->Apply(2.0), 32.0);
}

TEST(UserCalibration, ShortOrNonNumericLinesAreRejected) {
    EXPECT_FALSE(ParseUserCalibration("TEMP;0;0;0;0;1"));
    EXPECT_FALSE(ParseUserCalibration("TEMP"));
    EXPECT_FALSE(ParseUserCalibration("TEMP;0;0;x;0;1;0"));
    // The last separator gives a seventh field, but it is empty, and an empty coefficient is not
    // read as 0.
    EXPECT_FALSE(ParseUserCalibration("TEMP;0;0;0;0;1;"));
}

TEST(OutputNames, ReplaceEverythingAfterTheFirstDotOfTheFileNameOnly) {
    namespace fs = std::filesystem;
    EXPECT_EQ(ReplaceExtensionAfterFirstDot(fs::path("data") / "FILE0001.bin", "000"),
              fs::path("data") / "FILE0001.000");
    // Both ".A" and ".bin" go, while the dot in the folder name stays.
    EXPECT_EQ(ReplaceExtensionAfterFirstDot(fs::path("run.v2") / "SITE.A.bin", "HDR"),
              fs::path("run.v2") / "SITE.HDR");
    // Without a dot in the file name the extension is appended, even though both folders have one.
    EXPECT_EQ(ReplaceExtensionAfterFirstDot(fs::path("a.b") / "c.d" / "NAME", "log"),
              fs::path("a.b") / "c.d" / "NAME.log");
}

TEST(OutputNames, PartExtensionsKeepThreeDigitsUntilTheyNeedMore) {
    EXPECT_EQ(PartExtension(1), "001");
    EXPECT_EQ(PartExtension(9), "009");
    EXPECT_EQ(PartExtension(10), "010");
    EXPECT_EQ(PartExtension(99), "099");
    EXPECT_EQ(PartExtension(100), "100");
    EXPECT_EQ(PartExtension(1000), "1000");
    // The question names the file without its folder.
    EXPECT_EQ(OverwriteQuestion(std::filesystem::path("x.y") / "FILE.000"),
              "Do you really want to overwrite FILE.000?");
}

} // namespace
} // namespace halvane
