/*
 * Checks that AppendFixed73 and Fixed73 write the same text as FormatFixed with the arguments 7
 * and 3. ExpectSameAsGeneralFormat makes the comparison for one value and also checks that the
 * number AppendFixed73 hands back is the one ParseNumber reads from the text. The tests feed it
 * chosen values, seeded random values, and values around rounding ties and powers of ten. NaN and
 * infinity go to Fixed73 directly and are compared as text only.
 */
#include "translate/fixed_text.h"

#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "core/number_format.h"

namespace halvane {
namespace {

// A failed ASSERT leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop
// at the first bad value.
void ExpectSameAsGeneralFormat(double value) {
    std::string text;
    double readBack = -1;
    AppendFixed73(value, text, readBack);
    const std::string expected = FormatFixed(value, 7, 3);
    // The hexadecimal form shows the exact bits, so a failing neighbour of a tie can be put back
    // into a test unchanged.
    ASSERT_EQ(text, expected) << std::hexfloat << value;
    const auto parsed = ParseNumber(expected);
    ASSERT_TRUE(parsed.has_value());
    ASSERT_EQ(readBack, *parsed) << std::hexfloat << value;
}

TEST(FixedText, MatchesTheGeneralFormatOnChosenValues) {
    const double values[] = {0,         -0.0,      0.0005,    -0.0005,      0.00049999999999999,
                             0.0004,    2.0005,    1.2345,    12345.6789,   999.9995,
                             9999.9995, 99999.995, 9999999.4, 9999999.5,    1.2345675e6,
                             1e7,       -1e7,      123456789, 1e-300,       5e-324,
                             0.0625,    0.1,       0.3333333, -32765.0 / 7, 4.9999999999999996e-4,
                             1.0 / 3,   2.0 / 3,   100.0 / 3, 0.0015,       0.0025};
    for (double v : values) {
        ASSERT_NO_FATAL_FAILURE(ExpectSameAsGeneralFormat(v));
    }
    // NaN compares unequal to itself, so the helper's check of the number read back could not pass
    // for it.
    EXPECT_EQ(Fixed73(std::nan("")), FormatFixed(std::nan(""), 7, 3));
    EXPECT_EQ(Fixed73(INFINITY), FormatFixed(INFINITY, 7, 3));
}

TEST(FixedText, MatchesTheGeneralFormatOnRandomValues) {
    // The fixed seed makes a failure repeatable with the same standard library.
    std::mt19937_64 random(20260413);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_int_distribution<int> decade(-6, 8);
    std::uniform_int_distribution<std::int64_t> raw(-2147483647, 2147483647);
    std::uniform_int_distribution<int> gain(1, 65535);
    for (int i = 0; i < 200000; ++i) {
        // Anywhere over the decades,
        const double any = (unit(random) - 0.5) * std::pow(10.0, decade(random));
        // The factor lies between -0.5 and 0.5, so decade 8 reaches about 5e7 in size, while
        // decade -6 gives values that round to zero.
        ASSERT_NO_FATAL_FAILURE(ExpectSameAsGeneralFormat(any));
        // scaled raw values as the records give them,
        ASSERT_NO_FATAL_FAILURE(
            ExpectSameAsGeneralFormat(static_cast<double>(raw(random) % 100000) / gain(random)));
        ASSERT_NO_FATAL_FAILURE(ExpectSameAsGeneralFormat(static_cast<double>(raw(random)) / gain(random)));
        // and values next to the half-way points of the decimals.
        const double half = (std::floor(unit(random) * 1e6) + 0.5) / std::pow(10.0, 3 + (i % 5));
        // With i % 5 == 0 the divisor is 1000, so 1234.5 becomes 1.2345, a tie of the third
        // decimal; larger divisors move the tie to later decimals.
        ASSERT_NO_FATAL_FAILURE(ExpectSameAsGeneralFormat(half));
        ASSERT_NO_FATAL_FAILURE(ExpectSameAsGeneralFormat(std::nextafter(half, 0.0)));
        ASSERT_NO_FATAL_FAILURE(ExpectSameAsGeneralFormat(std::nextafter(half, 1e9)));
        ASSERT_NO_FATAL_FAILURE(ExpectSameAsGeneralFormat(-half));
    }
}

// Half-way points of the 7th significant digit and of the 3rd decimal in every decade the
// fast path takes, their neighbours, and the decade borders themselves.
TEST(FixedText, MatchesTheGeneralFormatAtRoundingAndDecadeBorders) {
    std::mt19937_64 random(20261215);
    std::uniform_int_distribution<std::int64_t> sevenDigits(1'000'000, 9'999'999);
    for (int k = -4; k <= 7; ++k) {
        // The place value of the seventh significant digit in decade k: for k = 1 it is 1e-5, so
        // 1234567.5 units make 12.345675.
        const double unit = std::pow(10.0, k - 6);
        for (int i = 0; i < 20000; ++i) {
            const double half = (static_cast<double>(sevenDigits(random)) + 0.5) * unit;
            // Moves the same number to a tie of the third decimal: 12.345675 becomes 12.3455.
            const double thirdDecimal = (std::floor(half * 1e3) + 0.5) / 1e3;
            for (const double v : {half, thirdDecimal}) {
                ASSERT_NO_FATAL_FAILURE(ExpectSameAsGeneralFormat(v));
                ASSERT_NO_FATAL_FAILURE(ExpectSameAsGeneralFormat(-v));
                ASSERT_NO_FATAL_FAILURE(ExpectSameAsGeneralFormat(std::nextafter(v, 0.0)));
                ASSERT_NO_FATAL_FAILURE(ExpectSameAsGeneralFormat(std::nextafter(v, 1e300)));
            }
        }
        double border = std::pow(10.0, k);
        // Four steps down here and nine values below cover the border itself and four neighbours
        // on either side.
        for (int step = 0; step < 4; ++step) {
            border = std::nextafter(border, 0.0);
        }
        for (int step = 0; step < 9; ++step) {
            ASSERT_NO_FATAL_FAILURE(ExpectSameAsGeneralFormat(border));
            ASSERT_NO_FATAL_FAILURE(ExpectSameAsGeneralFormat(-border));
            border = std::nextafter(border, 1e300);
        }
        // For k = 1 this is 9.9995, the tie between 9.999 and 10.000, where rounding up adds an
        // integer digit; the next line lies just above the tie. For k = -4 both values are
        // negative.
        ASSERT_NO_FATAL_FAILURE(ExpectSameAsGeneralFormat(std::pow(10.0, k) - 0.0005));
        ASSERT_NO_FATAL_FAILURE(ExpectSameAsGeneralFormat(std::pow(10.0, k) - 0.0004999999));
    }
}

} // namespace
} // namespace halvane
