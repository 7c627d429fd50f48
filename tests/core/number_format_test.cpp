/*
 * Pins number formatting and parsing to literal texts and values, so a change in rounding, padding
 * or notation shows as a failed comparison. The tables sit at the edges: halves, values that round
 * to zero, carries into a new digit and the switch to exponent form. Each loop streams its input
 * into the failure message to identify the row.
 */
#include "core/number_format.h"

#include <gtest/gtest.h>

namespace halvane {
namespace {

struct FixedCase {
    double value;
    int precision;
    // Decimals after the point, while `precision` counts significant digits; whichever limit comes
    // first does the rounding.
    int digits;
    const char* expected;
};

// 12345.6789 keeps seven digits, 12345.68, and is then padded to three decimals. 9999999.6 has
// seven integer digits but rounds up to eight, so it turns to exponent form.
TEST(FormatFixed, CountsSignificantDigitsAndRoundsHalfAwayFromZero) {
    const FixedCase cases[] = {
        {12345.6789, 7, 3, "12345.680"},
        {42.914, 7, 3, "42.914"},
        {2.0005, 7, 3, "2.001"}, // just below the half in binary, rounded on the decimal form
        {-2.0005, 7, 3, "-2.001"},
        {0.0, 7, 3, "0.000"},
        {-1000.0, 7, 3, "-1000.000"},
        {-0.0001, 7, 3, "0.000"},
        {999.9996, 7, 3, "1000.000"},
        {1234567.4, 7, 3, "1234567.000"},
        {12345678.9, 7, 3, "1.234568E+007"},
        {-12345678.9, 7, 3, "-1.234568E+007"},
        {9999999.6, 7, 3, "1.000000E+007"},
        {0.5, 7, 0, "1"},
        {1.25, 7, 1, "1.3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatFixed(c.value, c.precision, c.digits), c.expected) << c.value;
    }
}

TEST(FormatPicture, ShowsZeroDigitsAlwaysAndHashDigitsWhenSignificant) {
    const std::pair<double, const char*> threeDecimals[] = {
        {12.3, "12.300"}, {0.0, "0.000"}, {-0.5, "-0.500"}, {2.0005, "2.001"}, {1234.5678, "1234.568"},
    };
    for (const auto& [v, expected] : threeDecimals) {
        EXPECT_EQ(FormatPicture(v, "##0.000"), expected) << v;
    }
    EXPECT_EQ(FormatPicture(5.25, "###0.0"), "5.3");
    EXPECT_EQ(FormatPicture(0.04, "###0.0"), "0.0");
    // The second decimal would be a trailing zero, which `#` drops and `0` would keep.
    EXPECT_EQ(FormatPicture(3.5, "#.##"), "3.5");
    EXPECT_EQ(FormatPicture(1234567.0, "#,##0"), "1,234,567");
}

// 0.0001 is the smallest power of ten still written plainly; 1e-5 already takes an exponent.
TEST(FormatGeneral, GivesShortestTextOfFifteenDigits) {
    const std::pair<double, const char*> cases[] = {
        {12.3, "12.3"},
        {0.1, "0.1"},
        {100.0, "100"},
        {-3.25, "-3.25"},
        {0.0, "0"},
        {1e-5, "1E-5"},
        {0.0001, "0.0001"},
        {1e20, "1E20"},
        {123456789012345.0, "123456789012345"},
        {1.0 / 3.0, "0.333333333333333"},
    };
    for (const auto& [v, expected] : cases) {
        EXPECT_EQ(FormatGeneral(v), expected) << v;
    }
}

TEST(FormatThousands, GroupsDigitsAndPadsToWidth) {
    // Eleven characters exceed the default width of eight, so nothing is padded or cut.
    EXPECT_EQ(FormatThousands(512226303.0), "512,226,303");
    EXPECT_EQ(FormatThousands(1234.0), "   1,234");
    EXPECT_EQ(FormatThousands(12.6), "      13");
}

TEST(ParseNumber, AcceptsPlainDecimalTextOnly) {
    EXPECT_EQ(ParseNumber("12.300"), 12.3);
    EXPECT_EQ(ParseNumber(" -2 "), -2.0);
    EXPECT_EQ(ParseNumber("+1.5e3"), 1500.0);
    EXPECT_EQ(ParseNumber(".5"), 0.5);
    // "1e999" is well formed but overflows a double.
    for (const char* bad :
         {"", " ", "12,3", "1.2.3", "abc", "0x10", "inf", "nan", "1e", "-", "12 3", "1e999"}) {
        EXPECT_FALSE(ParseNumber(bad).has_value()) << bad;
    }
    EXPECT_EQ(ParseInteger(" 42 "), 42);
    EXPECT_FALSE(ParseInteger("4.2").has_value());
    EXPECT_FALSE(ParseInteger("99999999999999999999").has_value());
}

} // namespace
} // namespace halvane
