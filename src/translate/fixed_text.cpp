#include "translate/fixed_text.h"

#include <cmath>
#include <cstdint>

#include "core/number_format.h"

namespace halvane {
namespace {

constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr std::int64_t kIntPow10[] = {1,
                                      10,
                                      100,
                                      1000,
                                      10000,
                                      100000,
                                      1000000,
                                      10000000,
                                      100000000,
                                      1000000000,
                                      10000000000,
                                      100000000000,
                                      1000000000000,
                                      10000000000000,
                                      100000000000000,
                                      1000000000000000};

// The general path: the text and the number it reads back as.
void Slow(double value, std::string& out, double& readBack) {
    const std::string text = FormatFixed(value, 7, 3);
    out += text;
    const auto parsed = ParseNumber(text);
    readBack = parsed ? *parsed : std::nan("");
}

// `digits` without its last `count` digits, rounded half up on the first one dropped.
// Constant divisors keep this to multiplications.
template <std::int64_t Divisor> std::int64_t DropRounded(std::int64_t digits) {
    return digits / Divisor + ((digits / (Divisor / 10)) % 10 >= 5 ? 1 : 0);
}

std::int64_t DropDigits(std::int64_t digits, int count) {
    switch (count) {
    case 1:
        return DropRounded<10>(digits);
    case 2:
        return DropRounded<100>(digits);
    case 3:
        return DropRounded<1000>(digits);
    case 4:
        return DropRounded<10000>(digits);
    case 5:
        return DropRounded<100000>(digits);
    case 6:
        return DropRounded<1000000>(digits);
    default:
        return DropRounded<10000000>(digits);
    }
}

// Thousandths of the value as FormatFixed(value, 7, 3) rounds it: first to the value's
// 15-significant-digit decimal form, then to 7 significant digits, then to 3 decimals,
// each half away from zero. False when the value needs the general path (10^7 or more,
// not finite, or an exact tie at the 15th digit, which the general conversion settles).
bool Thousandths(double magnitude, std::int64_t& thousandths) {
    if (magnitude < 1e-4) {
        thousandths = 0; // far below half of the last decimal whatever the rounding
        return true;
    }
    if (!(magnitude < 1e7)) {
        return false;
    }
    // 10^e10 <= magnitude < 10^(e10+1); the inexact negative powers may put a value at a
    // boundary one decade off, which the product's range check below corrects.
    static constexpr double kUpperBounds[] = {1e-3, 1e-2, 1e-1, 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7};
    int e10 = -4;
    while (magnitude >= kUpperBounds[e10 + 4]) {
        ++e10;
    }
    // 15 significant digits: the product lies in [10^14, 10^15) with at most 3 fraction
    // bits; the fused multiply-add gives its rounding error exactly, so the exact product
    // is compared with the half-way point.
    double scale = kPow10[14 - e10];
    double product = magnitude * scale;
    if (product < 1e14) {
        --e10;
        scale = kPow10[14 - e10];
        product = magnitude * scale;
    } else if (product >= 1e15) {
        ++e10;
        scale = kPow10[14 - e10];
        product = magnitude * scale;
    }
    if (product < 1e14 || product >= 1e15) {
        return false;
    }
    const double error = std::fma(magnitude, scale, -product);
    const double whole = std::floor(product);
    const double beyondHalf = (product - whole - 0.5) + error;
    if (beyondHalf == 0) {
        return false;
    }
    std::int64_t digits15 = static_cast<std::int64_t>(whole) + (beyondHalf > 0 ? 1 : 0);
    int exponent = e10 + 1; // value = 0.d1d2... x 10^exponent
    if (digits15 == kIntPow10[15]) {
        digits15 = kIntPow10[14];
        ++exponent;
    }
    // 7 significant digits: the 8th digit decides.
    std::int64_t digits7 = digits15 / kIntPow10[8] + ((digits15 / kIntPow10[7]) % 10 >= 5 ? 1 : 0);
    if (digits7 == kIntPow10[7]) {
        digits7 = kIntPow10[6];
        ++exponent;
    }
    if (exponent > 7) {
        return false;
    }
    // 3 decimals: value x 1000 = digits7 x 10^(exponent - 4).
    const int drop = 4 - exponent;
    if (drop <= 0) {
        thousandths = digits7 * kIntPow10[-drop];
    } else if (drop > 7) {
        thousandths = 0;
    } else {
        thousandths = DropDigits(digits7, drop);
    }
    return true;
}

} // namespace

void AppendFixed73(double value, std::string& out, double& readBack) {
    std::int64_t thousandths = 0;
    if (!Thousandths(std::fabs(value), thousandths)) {
        Slow(value, out, readBack);
        return;
    }
    const bool negative = std::signbit(value) && thousandths != 0;
    char buf[24];
    char* end = buf + sizeof buf;
    char* p = end;
    std::int64_t rest = thousandths;
    for (int i = 0; i < 3; ++i) {
        *--p = static_cast<char>('0' + rest % 10);
        rest /= 10;
    }
    *--p = '.';
    do {
        *--p = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest > 0);
    if (negative) {
        *--p = '-';
    }
    out.append(p, static_cast<std::size_t>(end - p));
    readBack = (negative ? -1.0 : 1.0) * static_cast<double>(thousandths) / 1000.0;
}

std::string Fixed73(double value) {
    std::string text;
    double readBack = 0;
    AppendFixed73(value, text, readBack);
    return text;
}

} // namespace halvane
