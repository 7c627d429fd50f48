// The number texts against the straightforward reference implementation, over random and
// chosen values. Built twice: a quick pass in the default run and, with
// NUMBER_FORMAT_SOAK defined, a long one for the soak run.

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/number_format.h"
#include "number_format_reference.h"

#ifdef NUMBER_FORMAT_SOAK
// The suite name is a macro so that the same two tests are registered under a different name in
// each build, and a test filter can pick the quick or the long run.
#define DIFFERENTIAL_SUITE NumberFormatSoak
constexpr int kRandomRounds = 4'000'000;
#else
#define DIFFERENTIAL_SUITE NumberFormatDifferential
constexpr int kRandomRounds = 20'000;
#endif

namespace halvane {
namespace {

namespace ref = reference;

// 17 significant digits are enough to identify a double, and the hexadecimal form shows its exact
// bits, so a reported value can be put back into a test without loss.
std::string Describe(double value) {
    std::ostringstream out;
    out.precision(17);
    out << value << " (" << std::hexfloat << value << ")";
    return out.str();
}

// Compares every text of one value; stops the test after a handful of differences so a
// broken build does not print millions of lines.
class Comparer {
public:
    // Runs one value through each formatter and its reference, then feeds the texts produced to
    // the number readers as well. The precision and digit counts are drawn anew for each value, so
    // a value that is passed in twice is tried with other settings.
    void Value(double v) {
        static constexpr const char* kPictures[] = {"##0.000", "###0.0", "#.##",      "#,##0",
                                                    "0.0000",  "##0",    "#,##0.00#", "000.00",
                                                    "",        ".###",   "0",         "#0.#0"};
        for (const char* picture : kPictures) {
            Same(FormatPicture(v, picture), ref::FormatPicture(v, picture), v, "FormatPicture", picture);
        }
        Same(FormatFixed(v, 7, 3), ref::FormatFixed(v, 7, 3), v, "FormatFixed 7 3");
        // The range goes one past the useful limits at the low end, so the clamping of bad
        // arguments is compared too. The same precision serves the fixed and the exponent form.
        const int precision = static_cast<int>(Next() % 18) - 1; // -1 .. 16, clamped
        const int digits = static_cast<int>(Next() % 22) - 1;    // -1 .. 20, clamped
        Same(FormatFixed(v, precision, digits), ref::FormatFixed(v, precision, digits), v, "FormatFixed",
             std::to_string(precision) + " " + std::to_string(digits));
        const int exponentDigits = static_cast<int>(Next() % 5);
        Same(FormatExponent(v, precision, exponentDigits), ref::FormatExponent(v, precision, exponentDigits),
             v, "FormatExponent", std::to_string(precision) + " " + std::to_string(exponentDigits));
        Appended(v, 7, 3);
        Appended(v, precision, digits);
        // ReadBackGeneral gives the number its general text would read as, without the text; the
        // reference takes the long way, formatting and then parsing.
        ReadBack(ReadBackGeneral(v), ref::ParseNumber(ref::FormatGeneral(v)), v, "ReadBackGeneral");
        const std::string general = FormatGeneral(v);
        Same(general, ref::FormatGeneral(v), v, "FormatGeneral");
        Same(FormatThousands(v), ref::FormatThousands(v), v, "FormatThousands");
        Same(FormatThousands(v, 3, '\0'), ref::FormatThousands(v, 3, '\0'), v, "FormatThousands 3");
        Text(general);
        Text(FormatFixed(v, precision, digits));
        Text(FormatExponent(v, 15, 3));
    }

    // Reading a text back: the number, or that there is none.
    void Text(const std::string& text) {
        const auto mine = ParseNumber(text);
        const auto theirs = ref::ParseNumber(text);
        // Bits are compared because == would take -0.0 for 0.0 and would never find a NaN equal to
        // itself.
        if (mine.has_value() != theirs.has_value() ||
            (mine && std::bit_cast<std::uint64_t>(*mine) != std::bit_cast<std::uint64_t>(*theirs))) {
            Fail("ParseNumber(\"" + text + "\") gives " + (mine ? Describe(*mine) : "nothing") +
                 ", expected " + (theirs ? Describe(*theirs) : "nothing"));
        }
        // IsNumber has no counterpart of its own here: it must say yes exactly where the reference
        // reader finds a number.
        if (IsNumber(text) != theirs.has_value()) {
            Fail("IsNumber(\"" + text + "\") differs");
        }
        if (ParseInteger(text) != ref::ParseInteger(text)) {
            Fail("ParseInteger(\"" + text + "\") differs");
        }
    }

    // Appending gives the same text and the number it reads back as.
    void Appended(double v, int precision, int digits) {
        // The text starts with an "x" so that a function which overwrote the string instead of
        // appending would show.
        std::string text = "x";
        const double shown = AppendFixed(v, precision, digits, text);
        const std::string expected = ref::FormatFixed(v, precision, digits);
        const std::string args = std::to_string(precision) + " " + std::to_string(digits);
        Same(text, "x" + expected, v, "AppendFixed", args);
        const auto parsed = ref::ParseNumber(expected);
        // A NaN returned by AppendFixed means that the text does not read back as a number, so it
        // is matched with the reference reader's empty result.
        ReadBack(std::isnan(shown) ? std::nullopt : std::optional<double>(shown), parsed, v,
                 ("AppendFixed read back " + args).c_str());
    }

    std::uint64_t Next() { return random_(); }
    std::mt19937_64& Random() { return random_; }
    int Failures() const { return failures_; }

private:
    void Same(const std::string& mine, const std::string& theirs, double v, const char* what,
              const std::string& args = {}) {
        if (mine != theirs) {
            Fail(std::string(what) + "(" + Describe(v) + (args.empty() ? "" : ", " + args) + ") gives \"" +
                 mine + "\", expected \"" + theirs + "\"");
        }
    }
    void ReadBack(std::optional<double> mine, std::optional<double> theirs, double v, const char* what) {
        if (mine.has_value() != theirs.has_value() ||
            (mine && std::bit_cast<std::uint64_t>(*mine) != std::bit_cast<std::uint64_t>(*theirs))) {
            Fail(std::string(what) + "(" + Describe(v) + ") gives " + (mine ? Describe(*mine) : "nothing") +
                 ", expected " + (theirs ? Describe(*theirs) : "nothing"));
        }
    }
    void Fail(const std::string& message) {
        // Only the first ten differences are printed, but all are counted, so the final check on
        // Failures() still fails.
        if (++failures_ <= 10) {
            ADD_FAILURE() << message;
        }
    }

    // The fixed seed makes a failure come back on the next run of the same build. Each Comparer
    // starts its own sequence, so the tests do not influence one another.
    std::mt19937_64 random_{20270413};
    int failures_ = 0;
};

// Values where decimal rounding is decided: around every power of ten, halves at each
// decimal place, .0005-style cases, ties at the 16th digit, the ends of the range.
std::vector<double> EdgeValues() {
    // Decimal ties such as 2.0005 have no exact binary form, so the stored value lies to one side
    // and must round that way. 9999999.4, .5 and .6 surround the point where seven digits carry
    // into an eighth, and the limits, infinities and NaN cover what ordinary arithmetic rarely
    // gives.
    std::vector<double> values = {0.0,
                                  -0.0,
                                  2.0005,
                                  -2.0005,
                                  999.9995,
                                  9999.9995,
                                  99999.995,
                                  9999999.4,
                                  9999999.5,
                                  9999999.6,
                                  12345678.9,
                                  0.1,
                                  0.2,
                                  0.3,
                                  1.0 / 3,
                                  2.0 / 3,
                                  4.9999999999999996e-4,
                                  1234567890123455.0, // an exact tie at the 16th digit
                                  1234567890123445.0,
                                  9999999999999995.0,
                                  999999999999999.5,
                                  99999999999999.95,
                                  std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::lowest(),
                                  std::numeric_limits<double>::min(),
                                  std::numeric_limits<double>::denorm_min(),
                                  std::numeric_limits<double>::epsilon(),
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN(),
                                  9007199254740993.0,
                                  -32766.0,
                                  -32768.0,
                                  2147483647.0};
    for (int k = -30; k <= 30; ++k) {
        const double p = std::pow(10.0, k);
        // The number of digits before the point changes at a power of ten, so the nearest doubles
        // on either side are taken too. The factors just under 1 put the value close to where
        // rounding at the 15th or 16th digit carries into the next power.
        for (double v : {p, std::nextafter(p, 0.0), std::nextafter(p, 1e300), 5 * p, 0.5 * p, 9.5 * p,
                         0.9999999999999995 * p, 0.99999999999999949 * p, 0.99999999999999951 * p}) {
            values.push_back(v);
        }
    }
    for (int places = 0; places <= 8; ++places) {
        const double scale = std::pow(10.0, places);
        for (int n : {0, 1, 2, 4, 5, 9, 12, 99, 123, 999, 1000, 4567, 99999, 1234567}) {
            // A half at the given decimal place: n = 123 with 3 places gives 123.5 / 1000 =
            // 0.1235, midway between 0.123 and 0.124. The neighbours pushed after it fall just
            // below and just above, so the three together show which way each case rounds.
            const double half = (n + 0.5) / scale;
            values.push_back(half);
            values.push_back(std::nextafter(half, 0.0));
            values.push_back(std::nextafter(half, 1e300));
        }
    }
    // Dyadic values with many decimals: exact in binary, some are ties at the 16th digit.
    for (int n = 1; n <= 60; ++n) {
        // The largest, 4503599627370497, is 2^52 + 1 and uses the full 53 bits of a double.
        // Scaling by powers of two up to 60 only moves the exponent, so these values stay exact.
        for (std::int64_t m : {1LL, 3LL, 5LL, 12345LL, 999999LL, 123456789LL, 4503599627370497LL}) {
            values.push_back(std::ldexp(static_cast<double>(m), -n));
            values.push_back(std::ldexp(static_cast<double>(m), n));
        }
    }
    // The count is taken before the loop because the loop appends to the same vector; testing
    // values.size() instead would never end.
    const std::size_t count = values.size();
    for (std::size_t i = 0; i < count; ++i) {
        values.push_back(-values[i]);
    }
    return values;
}

// One random value from a mix of the shapes the program meets and the shapes that test
// the conversion.
double RandomValue(Comparer& c) {
    auto& random = c.Random();
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double sign = (c.Next() & 1) ? -1.0 : 1.0;
    switch (c.Next() % 9) {
    // The bits carry their own sign. Infinities and NaN are drawn again here, as EdgeValues
    // already has them.
    case 0: { // any finite bit pattern
        double v = 0;
        do {
            v = std::bit_cast<double>(c.Next());
        } while (!std::isfinite(v));
        return v;
    }
    case 1: // over the decades
        // The exponent runs from -20 to 29, which spreads the values evenly over the decades
        // instead of crowding them near the top.
        return sign * unit(random) * std::pow(10.0, static_cast<int>(c.Next() % 50) - 20);
    case 2: { // a value next to a half at some decimal place
        const double scale = std::pow(10.0, static_cast<int>(c.Next() % 12));
        // A seven-digit whole number plus a half, scaled down: 1234567.5 / 1000 gives 1234.5675, a
        // tie at the third decimal. The step then leaves it there or moves it to the next double
        // below or above.
        const double half = (std::floor(unit(random) * 1e7) + 0.5) / scale;
        const int step = static_cast<int>(c.Next() % 3) - 1;
        return sign * (step == 0 ? half : std::nextafter(half, step * 1e300));
    }
    case 3: { // 15 random digits, rounded at the 15th or 16th
        // The sum always has 15 digits. Adding a half makes the 16th digit a 5, and both forms are
        // still exact below 2^50; only the power of ten after that brings in rounding.
        const double digits = static_cast<double>(100000000000000 + c.Next() % 900000000000000);
        const double v = (digits + 0.5 * static_cast<double>(c.Next() % 2)) *
                         std::pow(10.0, static_cast<int>(c.Next() % 40) - 25);
        return sign * v;
    }
    case 4: // scaled raw values as records give them
        // The divisor runs from 1 to 65535, so it is never zero.
        return static_cast<double>(static_cast<std::int32_t>(c.Next())) /
               static_cast<double>(1 + c.Next() % 65535);
    case 5: // singles read from a file
        // Widening a float is exact, so its binary error becomes visible digits: 0.1 as a float
        // reads about 0.100000001 as a double. Infinities and NaN are let through here.
        return static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(c.Next())));
    case 6: // thousandths
        return sign * static_cast<double>(c.Next() % 100000000) / 1000.0;
    case 7: // huge and tiny
        // The exponent runs from -1075 to 1024, past both ends of the range, so the results
        // include subnormals, zero and infinity.
        return sign * std::ldexp(unit(random) + 0.5, static_cast<int>(c.Next() % 2100) - 1075);
    default: // sea-water sized values with few decimals
        return sign * static_cast<double>(c.Next() % 10000000) /
               std::pow(10.0, static_cast<int>(c.Next() % 8));
    }
}

// Texts a reader may be given: well formed, nearly well formed and garbage.
std::string RandomText(Comparer& c) {
    // The digits stand four times over, so about three characters in four are digits and many
    // texts come close to being numbers instead of failing at the first character.
    static constexpr char kAlphabet[] = "0123456789012345678901234567890123456789..--++eE \t\rx,";
    const int length = static_cast<int>(c.Next() % 28);
    std::string text;
    for (int i = 0; i < length; ++i) {
        text += kAlphabet[c.Next() % (sizeof kAlphabet - 1)];
    }
    return text;
}

// Builds a text from the parts of a number: an optional sign or blank, whole digits, a fraction
// and an exponent. Each part may be missing or empty, so texts such as "." or "e5" come out as
// well. Up to 23 digits on each side go well past the 17 that a double can tell apart.
std::string RandomNumberText(Comparer& c) {
    std::string text;
    if (c.Next() % 3 == 0) {
        text += "-+ "[c.Next() % 3];
    }
    const int intDigits = static_cast<int>(c.Next() % 24);
    for (int i = 0; i < intDigits; ++i) {
        // The first digit is forced to 0 about half the time, so that leading zeros, which must
        // not count as significant digits, turn up often.
        text += static_cast<char>('0' + (i == 0 && c.Next() % 2 ? 0 : c.Next() % 10));
    }
    if (c.Next() % 2) {
        text += '.';
        const int fracDigits = static_cast<int>(c.Next() % 24);
        for (int i = 0; i < fracDigits; ++i) {
            text += static_cast<char>('0' + c.Next() % 10);
        }
    }
    if (c.Next() % 3 == 0) {
        text += "eE"[c.Next() % 2];
        if (c.Next() % 2) {
            text += "+-"[c.Next() % 2];
        }
        // Exponents below 30 keep most numbers in the ordinary range, while those up to 399 reach
        // past about 308 and -324, where a double overflows or falls to zero.
        text += std::to_string(c.Next() % (c.Next() % 2 ? 30 : 400));
    }
    return text;
}

TEST(DIFFERENTIAL_SUITE, EdgeValuesGiveTheReferenceTexts) {
    Comparer c;
    for (double v : EdgeValues()) {
        c.Value(v);
    }
    // Texts at the limits of reading: signs and points without digits, unfinished exponents, more
    // digits than a double holds, and numbers on both sides of its range. 9007199254740993 is 2^53
    // + 1, midway between two doubles, and 2.4e-324 is less than half the smallest subnormal. In
    // "-0e999" the exponent is huge but the value is still zero.
    for (const char* text : {"",
                             " ",
                             "-",
                             "+",
                             ".",
                             "-.",
                             "+.5",
                             "1e",
                             "1e+",
                             "00000000000000000000000001.5",
                             "123456789012345678901234567890",
                             "0.000000000000000000000000000001234",
                             "1e308",
                             "1e309",
                             "-1e-400",
                             "4.9e-324",
                             "2.4e-324",
                             "1.7976931348623157e308",
                             "9007199254740993",
                             "9007199254740992.5",
                             " 12.5\r",
                             "\t-3",
                             "1_0",
                             "1..2",
                             "-0e999",
                             "0e-99999"}) {
        c.Text(text);
    }
    EXPECT_EQ(c.Failures(), 0);
}

TEST(DIFFERENTIAL_SUITE, RandomValuesGiveTheReferenceTexts) {
    Comparer c;
    // Stops after the first round with a difference, as later rounds would mostly repeat the same
    // fault. That round still finishes, so one value may show several differences.
    for (int i = 0; i < kRandomRounds && c.Failures() == 0; ++i) {
        c.Value(RandomValue(c));
        c.Text(RandomText(c));
        c.Text(RandomNumberText(c));
    }
    EXPECT_EQ(c.Failures(), 0);
}

} // namespace
} // namespace halvane
