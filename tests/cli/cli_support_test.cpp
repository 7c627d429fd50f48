/*
 * Checks ParseNumber and FormatShortest with fixed tables of inputs and exact results, then with a
 * random sweep that formats doubles and parses them back. The sweep reads the text with
 * std::from_chars instead of ParseNumber, so a mistake in one function cannot be cancelled out by
 * a matching one in the other. The tests share no state and can run in any order.
 */
#include "cli/cli_support.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <random>

namespace halvane::cli {
namespace {

TEST(ParseNumber, AcceptsFiniteDecimalNumbersOnly) {
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"-2", -2.0},
        {"+3", 3.0},
        {" 1.5 ", 1.5},
        {"1e3", 1000.0},
        {"0", 0.0},
        {"-0.125", -0.125},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"abc", std::nullopt},
        {"1.5x", std::nullopt},
        {"1,5", std::nullopt},
        {"nan", std::nullopt},
        {"inf", std::nullopt},
        {"-inf", std::nullopt},
        {"1e999", std::nullopt},
        {"--2", std::nullopt},
        {"+-2", std::nullopt},
        {"+", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const auto& c : cases) {
        // Comparing optionals tells a rejected text from a parsed zero: "0" must hold 0.0, while
        // "" must hold nothing.
        EXPECT_EQ(ParseNumber(c.text), c.value) << '"' << c.text << '"';
    }
}

TEST(FormatShortest, WritesTheShortestTextThatReadsBack) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.1, "0.1"},
        {100.0, "100"},
        {1500.0, "1500"},
        {-2.0, "-2"},
        {1e-5, "1e-05"},
        {0.0001, "0.0001"},
        {-0.0, "-0"},
        {1.0 / 3.0, "0.3333333333333333"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1731.9953942059915, "1731.9953942059915"},
        {1e21, "1e+21"},
        {0.0, "0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatShortest(c.value), c.text);
    }
}

TEST(FormatShortest, ReadsBackToTheSameDouble) {
    // The fixed seed repeats the same values on each run with a given standard library, so a
    // failure can be reproduced.
    std::mt19937_64 random(20240611);
    std::uniform_real_distribution<double> mantissa(-2000.0, 2000.0);
    std::uniform_int_distribution<int> exponent(-40, 40);
    for (int i = 0; i < 5000; ++i) {
        const double value = std::ldexp(mantissa(random), exponent(random));
        const std::string text = FormatShortest(value);
        double back = 0.0;
        // If parsing fails, back stays 0.0 and the comparison below reports it for any nonzero
        // value.
        std::from_chars(text.data(), text.data() + text.size(), back);
        ASSERT_EQ(back, value) << text;
        ASSERT_LE(text.size(), 24u) << text; // sign, 17 digits, point, exponent
    }
}

} // namespace
} // namespace halvane::cli
