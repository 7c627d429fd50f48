#include "translate/fixed_text.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/number_format.h"

namespace halvane {
namespace {

constexpr double kExactPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
constexpr std::uint64_t kIntegerPowers[] = {1, 10, 100, 1'000, 10'000, 100'000, 1'000'000};
// The nearest doubles to 10^-3 ... 10^7: the decade of a value, give or take one ulp.
constexpr double kDecades[] = {1e-3, 1e-2, 1e-1, 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7};
// Units of the last decimal stay below this with at most 7 integer digits.
constexpr std::uint64_t kUnitsLimit = 10'000'000'000;

// The general formatter rounds the value to 15 significant digits, then to 7, then to 3
// decimals. For values from 10^-3 to 10^7 the same result comes from the value scaled to
// 7 digits (an exact power of ten, so one rounding of at most 2e-9) unless that lies
// within 1e-8 of a half-way point, which the 15-digit rounding (at most 5e-9 there) might
// cross: such values, and all others, go the general way. The translation tests compare
// the two on a large sample.
bool UnitsOf73(double magnitude, std::uint64_t& units) {
    if (magnitude == 0) {
        units = 0;
        return true;
    }
    if (!(magnitude >= kDecades[0] && magnitude < kDecades[10])) {
        return false;
    }
    int k = 6; // decade: 10^k <= magnitude < 10^(k+1), give or take one ulp
    while (magnitude < kDecades[k + 3]) {
        --k;
    }
    const double scaled = magnitude * kExactPowers[6 - k];
    // Positive and below 2^53: truncation is the floor (and needs no library call).
    const auto truncated = static_cast<std::uint64_t>(scaled);
    const double fraction = scaled - static_cast<double>(truncated);
    if (std::fabs(fraction - 0.5) < 1e-8) {
        return false;
    }
    const std::uint64_t digits = truncated + (fraction > 0.5 ? 1 : 0);
    if (k >= 3) {
        units = digits * kIntegerPowers[k - 3];
    } else {
        const std::uint64_t divisor = kIntegerPowers[3 - k];
        units = digits / divisor + (digits % divisor >= divisor / 2 ? 1 : 0);
    }
    return units < kUnitsLimit;
}

} // namespace

void AppendFixed73(double value, std::string& out, double& readBack) {
    std::uint64_t units = 0;
    if (!UnitsOf73(std::fabs(value), units)) {
        readBack = AppendFixed(value, kTranslatedPrecision, kTranslatedDecimals, out);
        return;
    }
    // "-" only when something other than zero is shown.
    const bool negative = std::signbit(value) && units != 0;
    char text[16];
    char* p = text + sizeof text;
    auto decimals = static_cast<std::uint32_t>(units % 1000);
    auto whole = static_cast<std::uint32_t>(units / 1000);
    for (int i = 0; i < kTranslatedDecimals; ++i) {
        *--p = static_cast<char>('0' + decimals % 10);
        decimals /= 10;
    }
    *--p = '.';
    do {
        *--p = static_cast<char>('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    if (negative) {
        *--p = '-';
    }
    out.append(p, static_cast<std::size_t>(text + sizeof text - p));
    const double shown = static_cast<double>(units) / 1e3;
    readBack = negative ? -shown : shown;
}

std::string Fixed73(double value) {
    std::string text;
    double readBack = 0;
    AppendFixed73(value, text, readBack);
    return text;
}

} // namespace halvane
