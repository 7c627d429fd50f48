#include "core/number_format.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace halvane {
namespace {

// Texts are built in place: a record's worth of values is formatted many times a second
// when files are translated, so no step may allocate for the short texts.

constexpr int kSignificantDigits = 15;

// A decimal value: up to 15 digits without trailing zeros (none means zero), the position
// of the decimal point relative to the first digit, and the sign.
struct Decimal {
    char digits[kSignificantDigits + 1];
    int size = 0;
    int exponent = 0; // value = 0.d1d2d3... x 10^exponent
    bool negative = false;

    bool IsZero() const { return size == 0; }
    char DigitAt(int index) const { return index >= 0 && index < size ? digits[index] : '0'; }
    void DropTrailingZeros() {
        while (size > 0 && digits[size - 1] == '0') {
            --size;
        }
    }
};

constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kMaxExactPower = 22;
// Every whole number up to 2^53 is exact in a double.
constexpr std::uint64_t kMaxExactInteger = std::uint64_t{1} << 53;
constexpr std::uint64_t kTenTo14 = 100'000'000'000'000;
constexpr std::uint64_t kTenTo15 = 1'000'000'000'000'000;

// The value's 15 significant digits, rounded to nearest, as an integer in [10^14, 10^15)
// and the decimal exponent of its first digit. Works when scaling the value to 15 digits
// takes an exact power of ten (values from about 10^-8 to 10^15); false otherwise, and
// for an exact tie, which the general conversion settles.
bool FifteenDigits(double magnitude, std::uint64_t& digits, int& firstDigitExponent) {
    const int binaryExponent =
        static_cast<int>((std::bit_cast<std::uint64_t>(magnitude) >> 52) & 0x7ff) - 1023;
    // floor(binaryExponent x log10(2)): the decimal exponent or one below it.
    int e10 = (binaryExponent * 78913) >> 18;
    if (e10 < kSignificantDigits - 1 - kMaxExactPower || e10 > kSignificantDigits - 1) {
        return false;
    }
    double scale = kExactPowersOfTen[kSignificantDigits - 1 - e10];
    double product = magnitude * scale;
    if (product >= 1e15) {
        if (e10 == kSignificantDigits - 1) {
            return false;
        }
        ++e10;
        scale = kExactPowersOfTen[kSignificantDigits - 1 - e10];
        product = magnitude * scale;
    }
    if (!(product >= 1e14 && product < 1e15)) {
        return false;
    }
    // The product is within half a unit of its last place (at most 1/16) of the exact one,
    // so its floor (the conversion truncates) is the exact floor or one above it. Its
    // distance from the half-way point is exact and, unless it is zero, at least a unit
    // of the last place, so it has the sign of the exact distance. Only a product that
    // lands on the half-way point needs the exact distance, which one fused multiply-add
    // gives without any rounding in between.
    const auto whole = static_cast<std::uint64_t>(product);
    const double halfWay = static_cast<double>(whole) + 0.5;
    double beyondHalf = product - halfWay;
    if (beyondHalf == 0) {
        beyondHalf = std::fma(magnitude, scale, -halfWay);
        if (beyondHalf == 0) {
            return false;
        }
    }
    digits = whole + (beyondHalf > 0 ? 1 : 0);
    if (digits == kTenTo15) {
        digits = kTenTo14;
        ++e10;
    }
    firstDigitExponent = e10;
    return true;
}

// "00", "01", ... "99" one after the other: two digits per table look-up.
constexpr auto kDigitPairs = [] {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[2 * i] = static_cast<char>('0' + i / 10);
        pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

// The 15 digits of a number below 10^15, leading zeros included.
void WriteFifteenDigits(std::uint64_t value, char* out) {
    std::uint32_t high = static_cast<std::uint32_t>(value / 100'000'000); // 7 digits
    std::uint32_t low = static_cast<std::uint32_t>(value % 100'000'000);  // 8 digits
    for (int i = 14; i >= 8; i -= 2) {
        std::memcpy(out + i - 1, kDigitPairs.data() + 2 * (low % 100), 2);
        low /= 100;
    }
    for (int i = 6; i >= 1; i -= 2) {
        std::memcpy(out + i - 1, kDigitPairs.data() + 2 * (high % 100), 2);
        high /= 100;
    }
    out[0] = static_cast<char>('0' + high);
}

// The 15-significant-digit decimal form of a finite value.
Decimal ToDecimal(double value) {
    Decimal d;
    d.negative = std::signbit(value);
    if (value == 0) {
        return d;
    }
    const double magnitude = std::fabs(value);
    std::uint64_t digits = 0;
    int e10 = 0;
    if (FifteenDigits(magnitude, digits, e10)) {
        WriteFifteenDigits(digits, d.digits);
        d.size = kSignificantDigits;
        d.exponent = e10 + 1;
    } else {
        // to_chars, unlike printf, ignores the C locale (Qt applications set it from the
        // environment). Its text is "d.dddddddddddddde+XX".
        char buf[40];
        const char* end = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific,
                                        kSignificantDigits - 1)
                              .ptr;
        const char* p = buf;
        for (; p != end && *p != 'e'; ++p) {
            if (*p != '.' && d.size < kSignificantDigits) {
                d.digits[d.size++] = *p;
            }
        }
        int exp10 = 0;
        std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exp10);
        d.exponent = exp10 + 1;
    }
    d.DropTrailingZeros();
    return d;
}

// Keeps `count` significant digits, rounding half away from zero on the decimal digits.
void RoundToDigits(Decimal& d, int count) {
    if (count < 0) {
        d.size = 0;
        return;
    }
    if (d.size <= count) {
        return;
    }
    const bool roundUp = d.digits[count] >= '5';
    d.size = count;
    if (roundUp) {
        int i = count - 1;
        while (i >= 0 && d.digits[i] == '9') {
            d.digits[i] = '0';
            --i;
        }
        if (i < 0) {
            // All nines: 0.999 becomes 1.000, one place higher.
            d.digits[0] = '1';
            d.size = 1;
            d.exponent += 1;
            return;
        }
        d.digits[i] = static_cast<char>(d.digits[i] + 1);
    }
    d.DropTrailingZeros();
}

// Rounds to `decimals` places after the point.
void RoundToDecimals(Decimal& d, int decimals) {
    if (d.IsZero()) {
        return;
    }
    const int keep = d.exponent + decimals;
    if (keep < 0) {
        d.size = 0;
        return;
    }
    // With nothing kept, only the rounding digit decides: 0.5 rounds away from zero to
    // one unit, which RoundToDigits(0) does.
    RoundToDigits(d, keep);
}

// Writes the integer part with at least `minIntDigits` digits, then `minDecimals` to
// `maxDecimals` decimals (trailing zeros beyond the minimum dropped).
std::string Layout(const Decimal& d, int minIntDigits, int minDecimals, int maxDecimals, char grouping) {
    const bool zero = d.IsZero();
    const int intDigits = zero ? 0 : std::max(0, d.exponent);
    const int intLength = std::max(intDigits, minIntDigits);
    const int separators = grouping && intLength > 3 ? (intLength - 1) / 3 : 0;
    // Decimals beyond the last digit are zeros; the last shown decimal is never a zero
    // unless the minimum asks for it.
    int shownDecimals = zero ? 0 : std::clamp(d.size - d.exponent, 0, std::max(0, maxDecimals));
    while (shownDecimals > 0 && d.DigitAt(d.exponent + shownDecimals - 1) == '0') {
        --shownDecimals;
    }
    const int decimals = std::max(0, std::min(maxDecimals, std::max(minDecimals, shownDecimals)));
    const bool sign = d.negative && !zero;
    const std::size_t length = static_cast<std::size_t>(sign) +
                               static_cast<std::size_t>(intLength + separators) +
                               (decimals > 0 ? static_cast<std::size_t>(decimals) + 1 : 0);

    std::string out(length, '0');
    char* p = out.data();
    if (sign) {
        *p++ = '-';
    }
    const int leadingZeros = intLength - intDigits;
    for (int i = 0; i < intLength; ++i) {
        if (separators && i > 0 && (intLength - i) % 3 == 0) {
            *p++ = grouping;
        }
        *p++ = i < leadingZeros ? '0' : d.DigitAt(i - leadingZeros);
    }
    if (decimals > 0) {
        *p++ = '.';
        for (int i = 0; i < decimals; ++i) {
            *p++ = d.DigitAt(d.exponent + i);
        }
    }
    return out;
}

std::string NonFinite(double value) {
    if (std::isnan(value)) {
        return "NAN";
    }
    return value < 0 ? "-INF" : "INF";
}

// Scientific form of an unrounded decimal form.
std::string ExponentText(Decimal d, int precision, int exponentDigits) {
    RoundToDigits(d, precision);
    const int exp = d.IsZero() ? 0 : d.exponent - 1;
    char buf[48];
    char* p = buf;
    if (d.negative && !d.IsZero()) {
        *p++ = '-';
    }
    *p++ = d.DigitAt(0);
    if (precision > 1) {
        *p++ = '.';
        for (int i = 1; i < precision; ++i) {
            *p++ = d.DigitAt(i);
        }
    }
    *p++ = 'E';
    *p++ = exp < 0 ? '-' : '+';
    const int magnitude = std::abs(exp);
    if (exponentDigits >= 0 && exponentDigits <= 8) {
        char digits[12];
        char* q = digits + sizeof digits;
        int rest = magnitude;
        do {
            *--q = static_cast<char>('0' + rest % 10);
            rest /= 10;
        } while (rest > 0);
        for (int width = static_cast<int>(digits + sizeof digits - q); width < exponentDigits; ++width) {
            *p++ = '0';
        }
        std::memcpy(p, q, static_cast<std::size_t>(digits + sizeof digits - q));
        p += digits + sizeof digits - q;
        return std::string(buf, p);
    }
    // Unusual widths keep the layout (and the length limit) of the printf form.
    char tail[16];
    std::snprintf(tail, sizeof tail, "E%c%0*d", exp < 0 ? '-' : '+', exponentDigits, magnitude);
    return std::string(buf, p - 2) + tail;
}

// --- Fixed decimals on whole numbers ------------------------------------------------
// Most texts have a few decimals and a value well inside the range of a 64-bit integer
// once scaled: those are rounded and written as a count of units of the last decimal,
// with the same roundings, in the same order, as the digit-by-digit path above.

constexpr std::uint64_t kPowersOfTen[] = {1,
                                          10,
                                          100,
                                          1'000,
                                          10'000,
                                          100'000,
                                          1'000'000,
                                          10'000'000,
                                          100'000'000,
                                          1'000'000'000,
                                          10'000'000'000,
                                          100'000'000'000,
                                          1'000'000'000'000,
                                          10'000'000'000'000,
                                          100'000'000'000'000,
                                          1'000'000'000'000'000,
                                          10'000'000'000'000'000,
                                          100'000'000'000'000'000,
                                          1'000'000'000'000'000'000,
                                          10'000'000'000'000'000'000u};

// Scaled units stay below 10^18 when the first digit's exponent plus the decimals is at
// most 16; the integer part then has at most 17 digits.
constexpr int kMaxUnitsExponent = 16;
constexpr int kMaxUnitsDecimals = 18;
constexpr int kMaxUnitsIntDigits = 24;

// `value` without its last `count` digits, rounded half away from zero on the first one
// dropped. A constant divisor keeps this to multiplications.
template <int Count> std::uint64_t DropRounded(std::uint64_t value) {
    constexpr std::uint64_t divisor = kPowersOfTen[Count];
    return value / divisor + (value % divisor >= divisor / 2 ? 1 : 0);
}

// `count` from 1 to 19; more digits than the value has give 0.
std::uint64_t DropDigitsRounded(std::uint64_t value, int count) {
    switch (count) {
    case 1:
        return DropRounded<1>(value);
    case 2:
        return DropRounded<2>(value);
    case 3:
        return DropRounded<3>(value);
    case 4:
        return DropRounded<4>(value);
    case 5:
        return DropRounded<5>(value);
    case 6:
        return DropRounded<6>(value);
    case 7:
        return DropRounded<7>(value);
    case 8:
        return DropRounded<8>(value);
    case 9:
        return DropRounded<9>(value);
    case 10:
        return DropRounded<10>(value);
    case 11:
        return DropRounded<11>(value);
    case 12:
        return DropRounded<12>(value);
    case 13:
        return DropRounded<13>(value);
    case 14:
        return DropRounded<14>(value);
    case 15:
        return DropRounded<15>(value);
    case 16:
        return DropRounded<16>(value);
    case 17:
        return DropRounded<17>(value);
    case 18:
        return DropRounded<18>(value);
    default:
        return DropRounded<19>(value);
    }
}

// The value rounded first to `significant` digits (15 keeps the decimal form as it is),
// then to `decimals` places, as whole units of 10^-decimals. False when the value is
// outside the range this works in.
bool RoundedUnits(double magnitude, int significant, int decimals, std::uint64_t& units) {
    if (magnitude == 0) {
        units = 0;
        return true;
    }
    std::uint64_t digits = 0;
    int e10 = 0;
    if (decimals > kMaxUnitsDecimals) {
        return false;
    }
    if (!FifteenDigits(magnitude, digits, e10)) {
        // Below a tenth of the last decimal even the roundings cannot reach half of it.
        if (magnitude * kExactPowersOfTen[decimals + 1] < 1) {
            units = 0;
            return true;
        }
        return false;
    }
    if (e10 + decimals > kMaxUnitsExponent) {
        return false;
    }
    int exponent = e10 - (kSignificantDigits - 1); // value = digits x 10^exponent
    if (significant < kSignificantDigits) {
        digits = DropDigitsRounded(digits, kSignificantDigits - significant);
        exponent += kSignificantDigits - significant;
    }
    const int shift = exponent + decimals;
    if (shift >= 0) {
        units = digits * kPowersOfTen[shift];
    } else if (shift >= -19) {
        units = DropDigitsRounded(digits, -shift);
    } else {
        units = 0;
    }
    return true;
}

// Writes the digits of `value` before `end`, at least `minDigits` of them (leading zeros),
// with `grouping` between thousands when it is not '\0'. Returns the first character.
char* WriteWholeBefore(char* end, std::uint64_t value, int minDigits, char grouping) {
    int written = 0;
    if (grouping) {
        while (value != 0 || written < minDigits) {
            if (written > 0 && written % 3 == 0) {
                *--end = grouping;
            }
            *--end = static_cast<char>('0' + value % 10);
            value /= 10;
            ++written;
        }
        return end;
    }
    while (value >= 10) {
        end -= 2;
        std::memcpy(end, kDigitPairs.data() + 2 * (value % 100), 2);
        value /= 100;
        written += 2;
    }
    if (value != 0) {
        *--end = static_cast<char>('0' + value);
        ++written;
    }
    for (; written < minDigits; ++written) {
        *--end = '0';
    }
    return end;
}

// Writes exactly `count` digits of `value` before `end` (the fraction of a units count).
char* WriteFractionBefore(char* end, std::uint64_t& value, int count) {
    for (; count >= 2; count -= 2) {
        end -= 2;
        std::memcpy(end, kDigitPairs.data() + 2 * (value % 100), 2);
        value /= 100;
    }
    if (count == 1) {
        *--end = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return end;
}

// Room for the text of a units count: 18 integer digits or the 24 zeros a picture may
// ask for, their separators, 18 decimals, point and sign.
constexpr int kUnitsTextSize = 80;

// Writes the text of `units` units of 10^-decimals before `end`: the integer part with at
// least `minIntDigits` digits (none when it is 0 and the minimum is 0), then the decimals
// down to `minDecimals` with trailing zeros dropped. Returns the first character.
char* WriteUnitsBefore(char* end, std::uint64_t units, bool negative, int decimals, int minDecimals,
                       int minIntDigits, char grouping) {
    const bool sign = negative && units != 0;
    while (decimals > minDecimals && units % 10 == 0) {
        units /= 10;
        --decimals;
    }
    char* p = end;
    if (decimals > 0) {
        p = WriteFractionBefore(p, units, decimals);
        *--p = '.';
    }
    p = WriteWholeBefore(p, units, minIntDigits, grouping);
    if (sign) {
        *--p = '-';
    }
    return p;
}

// A units count of 10^-decimals as a number, as ParseNumber reads its text; false when
// the count is too large to be exact.
bool UnitsValue(std::uint64_t units, bool negative, int decimals, double& value) {
    if (units > kMaxExactInteger || decimals > kMaxExactPower) {
        return false;
    }
    const double magnitude = static_cast<double>(units) / kExactPowersOfTen[decimals];
    value = negative && units != 0 ? -magnitude : magnitude;
    return true;
}

// Fixed notation in the units form: false when the value or its rounding leaves it.
bool FixedUnits(double value, int precision, int digits, std::uint64_t& units) {
    // At most `precision` integer digits: below 10^(precision + digits) units, which
    // any count below 10^19 is when that power is beyond 64 bits.
    const int limit = precision + digits;
    return RoundedUnits(std::fabs(value), precision, digits, units) &&
           (limit >= static_cast<int>(std::size(kPowersOfTen)) || units < kPowersOfTen[limit]);
}

} // namespace

std::string FormatPicture(double value, std::string_view picture) {
    if (!std::isfinite(value)) {
        return NonFinite(value);
    }
    const auto point = picture.find('.');
    const std::string_view intPic = picture.substr(0, point);
    const std::string_view fracPic =
        point == std::string_view::npos ? std::string_view{} : picture.substr(point + 1);
    int minInt = 0;
    bool seenZero = false;
    bool grouping = false;
    for (char c : intPic) {
        if (c == '0') {
            seenZero = true;
        }
        if (c == ',') {
            grouping = true;
        }
        if (seenZero && (c == '0' || c == '#')) {
            ++minInt;
        }
    }
    int minDec = 0;
    int maxDec = 0;
    for (char c : fracPic) {
        if (c == '0') {
            minDec = ++maxDec;
        } else if (c == '#') {
            ++maxDec;
        }
    }
    std::uint64_t units = 0;
    if (minInt <= kMaxUnitsIntDigits && RoundedUnits(std::fabs(value), kSignificantDigits, maxDec, units)) {
        char buf[kUnitsTextSize];
        char* const end = buf + sizeof buf;
        return std::string(
            WriteUnitsBefore(end, units, std::signbit(value), maxDec, minDec, minInt, grouping ? ',' : '\0'),
            end);
    }
    Decimal d = ToDecimal(value);
    RoundToDecimals(d, maxDec);
    return Layout(d, minInt, minDec, maxDec, grouping ? ',' : '\0');
}

std::string FormatExponent(double value, int precision, int exponentDigits) {
    if (!std::isfinite(value)) {
        return NonFinite(value);
    }
    return ExponentText(ToDecimal(value), std::clamp(precision, 1, 15), exponentDigits);
}

std::string FormatFixed(double value, int precision, int digits) {
    if (!std::isfinite(value)) {
        return NonFinite(value);
    }
    precision = std::clamp(precision, 1, 15);
    digits = std::clamp(digits, 0, 18);
    std::uint64_t units = 0;
    if (FixedUnits(value, precision, digits, units)) {
        char buf[kUnitsTextSize];
        char* const end = buf + sizeof buf;
        return std::string(WriteUnitsBefore(end, units, std::signbit(value), digits, digits, 1, '\0'), end);
    }
    const Decimal exact = ToDecimal(value);
    if (!exact.IsZero() && exact.exponent > precision) {
        return ExponentText(exact, precision, 3);
    }
    // One rounding at whichever comes first: the last significant digit or the last decimal.
    Decimal d = exact;
    RoundToDigits(d, precision);
    RoundToDecimals(d, digits);
    if (!d.IsZero() && d.exponent > precision) {
        return ExponentText(exact, precision, 3);
    }
    return Layout(d, 1, digits, digits, '\0');
}

double AppendFixed(double value, int precision, int digits, std::string& out) {
    const int clampedPrecision = std::clamp(precision, 1, 15);
    const int clampedDigits = std::clamp(digits, 0, 18);
    std::uint64_t units = 0;
    if (std::isfinite(value) && FixedUnits(value, clampedPrecision, clampedDigits, units)) {
        char buf[kUnitsTextSize];
        char* const end = buf + sizeof buf;
        const bool negative = std::signbit(value);
        const char* const text =
            WriteUnitsBefore(end, units, negative, clampedDigits, clampedDigits, 1, '\0');
        out.append(text, static_cast<std::size_t>(end - text));
        double shown = 0;
        if (UnitsValue(units, negative, clampedDigits, shown)) {
            return shown;
        }
        return ParseNumber(std::string_view(text, static_cast<std::size_t>(end - text)))
            .value_or(std::nan(""));
    }
    const std::string text = FormatFixed(value, precision, digits);
    out += text;
    return ParseNumber(text).value_or(std::nan(""));
}

std::string FormatGeneral(double value) {
    if (!std::isfinite(value)) {
        return NonFinite(value);
    }
    const Decimal d = ToDecimal(value);
    if (d.IsZero()) {
        return "0";
    }
    const int n = d.size;
    if (d.exponent > 15 || d.exponent < -3) {
        char buf[40];
        char* p = buf;
        if (d.negative) {
            *p++ = '-';
        }
        *p++ = d.digits[0];
        if (n > 1) {
            *p++ = '.';
            std::memcpy(p, d.digits + 1, static_cast<std::size_t>(n - 1));
            p += n - 1;
        }
        *p++ = 'E';
        p = std::to_chars(p, buf + sizeof buf, d.exponent - 1).ptr;
        return std::string(buf, p);
    }
    return Layout(d, 1, 0, std::max(0, n - d.exponent), '\0');
}

std::optional<double> ReadBackGeneral(double value) {
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    if (value == 0) {
        return 0.0; // "0" has no sign
    }
    // The text holds the 15-digit form, which reads back as its correctly rounded double:
    // one exact multiplication or division when the power of ten is exact.
    std::uint64_t digits = 0;
    int e10 = 0;
    if (FifteenDigits(std::fabs(value), digits, e10)) {
        const int power = e10 - (kSignificantDigits - 1);
        if (power >= -kMaxExactPower && power <= kMaxExactPower) {
            const double exact = static_cast<double>(digits);
            const double magnitude =
                power < 0 ? exact / kExactPowersOfTen[-power] : exact * kExactPowersOfTen[power];
            return std::signbit(value) ? -magnitude : magnitude;
        }
    }
    return ParseNumber(FormatGeneral(value));
}

std::string FormatThousands(double value, int width, char separator) {
    if (!std::isfinite(value)) {
        return NonFinite(value);
    }
    Decimal d = ToDecimal(value);
    RoundToDecimals(d, 0);
    std::string text = Layout(d, 1, 0, 0, separator);
    if (static_cast<int>(text.size()) < width) {
        text.insert(text.begin(), width - text.size(), ' ');
    }
    return text;
}

namespace {

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Up to 19 significant digits are kept: more make the significand too large to be exact
// and the text goes the general way.
constexpr int kMaxKeptDigits = 19;

} // namespace

namespace {

// The shape of a number text, as far as reading it needs: value = significand x
// 10^power, exact when the significand and the power of ten are.
struct NumberText {
    std::string_view text; // without the blanks around it
    std::uint64_t significand = 0;
    int power = 0;
    bool negative = false;
    bool hugeExponent = false;

    // True when one exact multiplication or division reads the text (zero included).
    bool ExactlyReadable() const {
        return significand == 0 || (!hugeExponent && significand <= kMaxExactInteger &&
                                    power >= -kMaxExactPower && power <= kMaxExactPower);
    }
};

// Checks the shape of a number text and collects its significant digits; false when it
// is none. strtod would also accept hex, "inf", "nan" and follow the C locale, so the
// shape is checked here.
inline bool ScanNumber(std::string_view text, NumberText& number) {
    // Blanks around the number are allowed (the common text has none).
    if (!text.empty() && (IsBlank(text.front()) || IsBlank(text.back()) || text.back() == '\r')) {
        text = TrimBlanks(text);
    }
    if (text.empty() || text.size() > 64) {
        return false;
    }
    number.text = text;
    const char* p = text.data();
    const char* const end = p + text.size();
    number.negative = *p == '-';
    if (*p == '+' || *p == '-') {
        ++p;
    }
    std::uint64_t significand = 0;
    int kept = 0;
    int scale = 0; // value = significand x 10^scale
    const char* const intStart = p;
    while (p != end && *p == '0') {
        ++p;
    }
    for (; p != end && IsDigit(*p); ++p) {
        if (kept < kMaxKeptDigits) {
            significand = significand * 10 + static_cast<std::uint64_t>(*p - '0');
            ++kept;
        } else {
            ++scale;
        }
    }
    bool digits = p != intStart;
    if (p != end && *p == '.') {
        const char* const fracStart = ++p;
        if (significand == 0) {
            for (; p != end && *p == '0'; ++p) {
                --scale;
            }
        }
        for (; p != end && IsDigit(*p); ++p) {
            if (kept < kMaxKeptDigits) {
                significand = significand * 10 + static_cast<std::uint64_t>(*p - '0');
                ++kept;
                --scale;
            }
        }
        digits = digits || p != fracStart;
    }
    if (!digits) {
        return false;
    }
    int exponent = 0;
    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool negativeExponent = false;
        if (p != end && (*p == '+' || *p == '-')) {
            negativeExponent = *p == '-';
            ++p;
        }
        const char* const expStart = p;
        for (; p != end && IsDigit(*p); ++p) {
            if (exponent < 100'000) {
                exponent = exponent * 10 + (*p - '0');
            } else {
                number.hugeExponent = true;
            }
        }
        if (p == expStart) {
            return false;
        }
        exponent = negativeExponent ? -exponent : exponent;
    }
    if (p != end) {
        return false;
    }
    number.significand = significand;
    number.power = scale + exponent;
    return true;
}

// The texts that are not read exactly: from_chars, which reads "." whatever the C locale
// says and takes no leading "+". Values beyond the double range are no numbers.
std::optional<double> ReadInexactly(std::string_view text) {
    const std::size_t start = text[0] == '+' ? 1 : 0;
    double v = 0;
    const auto result = std::from_chars(text.data() + start, text.data() + text.size(), v);
    if (result.ec != std::errc{} || result.ptr != text.data() + text.size() || !std::isfinite(v)) {
        return std::nullopt;
    }
    return v;
}

} // namespace

std::optional<double> ParseNumber(std::string_view text) {
    NumberText number;
    if (!ScanNumber(text, number)) {
        return std::nullopt;
    }
    if (number.significand == 0) {
        return number.negative ? -0.0 : 0.0;
    }
    if (number.ExactlyReadable()) {
        // Both operands exact, so the one rounding of the product or quotient is the
        // correct rounding of the text.
        const double exact = static_cast<double>(number.significand);
        const double v = number.power < 0 ? exact / kExactPowersOfTen[-number.power]
                                          : exact * kExactPowersOfTen[number.power];
        return number.negative ? -v : v;
    }
    return ReadInexactly(number.text);
}

bool IsNumber(std::string_view text) {
    NumberText number;
    return ScanNumber(text, number) && (number.ExactlyReadable() || ReadInexactly(number.text).has_value());
}

std::optional<long long> ParseInteger(std::string_view text) {
    text = TrimBlanks(text);
    if (text.empty() || text.size() > 18) {
        return std::nullopt;
    }
    std::size_t i = 0;
    bool negative = false;
    if (text[0] == '+' || text[0] == '-') {
        negative = text[0] == '-';
        ++i;
    }
    if (i == text.size()) {
        return std::nullopt;
    }
    long long v = 0;
    for (; i < text.size(); ++i) {
        if (!IsDigit(text[i])) {
            return std::nullopt;
        }
        v = v * 10 + (text[i] - '0');
    }
    return negative ? -v : v;
}

} // namespace halvane
