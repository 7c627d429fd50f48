// A frozen copy of the first, straightforward implementation of the number texts: the
// decimal form built as a string and rounded digit by digit. The fast implementation must
// give exactly the same texts and numbers; the differential tests compare the two.
#include "number_format_reference.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace halvane::reference {
namespace {

// A decimal value: digits without leading zeros ("" means zero), the position of the
// decimal point relative to the first digit, and the sign.
struct Decimal {
    std::string digits;
    int exponent = 0; // value = 0.d1d2d3... x 10^exponent
    bool negative = false;

    bool IsZero() const { return digits.empty(); }
};

// The 15-significant-digit decimal form of a finite value.
Decimal ToDecimal(double value) {
    Decimal d;
    d.negative = std::signbit(value);
    if (value == 0) {
        return d;
    }
    // to_chars, unlike printf, ignores the C locale (Qt applications set it from the
    // environment). Its text is "d.dddddddddddddde+XX".
    char buf[40];
    const auto end =
        std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14).ptr;
    std::string digits;
    const char* p = buf;
    for (; p != end && *p != 'e'; ++p) {
        if (*p != '.') {
            digits += *p;
        }
    }
    int exp10 = 0;
    std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exp10);
    d.exponent = exp10 + 1;
    while (!digits.empty() && digits.back() == '0') {
        digits.pop_back();
    }
    d.digits = digits;
    return d;
}

// Keeps `count` significant digits, rounding half away from zero on the decimal digits.
void RoundToDigits(Decimal& d, int count) {
    if (count < 0) {
        d.digits.clear();
        return;
    }
    if (static_cast<int>(d.digits.size()) <= count) {
        return;
    }
    const bool roundUp = d.digits[count] >= '5';
    d.digits.resize(count);
    if (roundUp) {
        int i = count - 1;
        while (i >= 0 && d.digits[i] == '9') {
            d.digits[i] = '0';
            --i;
        }
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            d.digits.resize(count > 0 ? count : 1);
            d.exponent += 1;
        } else {
            d.digits[i] += 1;
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0') {
        d.digits.pop_back();
    }
}

// Rounds to `decimals` places after the point.
void RoundToDecimals(Decimal& d, int decimals) {
    if (d.IsZero()) {
        return;
    }
    const int keep = d.exponent + decimals;
    if (keep < 0) {
        d.digits.clear();
        return;
    }
    if (keep == 0) {
        // Only the rounding digit decides: 0.5 rounds away from zero to 1 unit.
        if (d.digits[0] >= '5') {
            d.digits = "1";
            d.exponent += 1;
        } else {
            d.digits.clear();
        }
        return;
    }
    RoundToDigits(d, keep);
}

char DigitAt(const Decimal& d, int index) {
    return index >= 0 && index < static_cast<int>(d.digits.size()) ? d.digits[index] : '0';
}

// Writes the integer part with at least `minIntDigits` digits, then `minDecimals` to
// `maxDecimals` decimals (trailing zeros beyond the minimum dropped).
std::string Layout(const Decimal& d, int minIntDigits, int minDecimals, int maxDecimals, char grouping) {
    std::string intPart;
    const int intDigits = d.IsZero() ? 0 : std::max(0, d.exponent);
    for (int i = 0; i < intDigits; ++i) {
        intPart += DigitAt(d, i);
    }
    while (static_cast<int>(intPart.size()) < minIntDigits) {
        intPart.insert(intPart.begin(), '0');
    }
    if (grouping && intPart.size() > 3) {
        std::string grouped;
        const int n = static_cast<int>(intPart.size());
        for (int i = 0; i < n; ++i) {
            if (i > 0 && (n - i) % 3 == 0) {
                grouped += grouping;
            }
            grouped += intPart[i];
        }
        intPart = grouped;
    }
    std::string frac;
    for (int i = 0; i < maxDecimals; ++i) {
        frac += d.IsZero() ? '0' : DigitAt(d, d.exponent + i);
    }
    while (static_cast<int>(frac.size()) > minDecimals && frac.back() == '0') {
        frac.pop_back();
    }
    std::string out;
    const bool allZero = d.IsZero();
    if (d.negative && !allZero) {
        out += '-';
    }
    out += intPart;
    if (!frac.empty()) {
        out += '.';
        out += frac;
    }
    return out;
}

std::string NonFinite(double value) {
    if (std::isnan(value)) {
        return "NAN";
    }
    return value < 0 ? "-INF" : "INF";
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
    Decimal d = ToDecimal(value);
    RoundToDecimals(d, maxDec);
    return Layout(d, minInt, minDec, maxDec, grouping ? ',' : '\0');
}

std::string FormatExponent(double value, int precision, int exponentDigits) {
    if (!std::isfinite(value)) {
        return NonFinite(value);
    }
    precision = std::clamp(precision, 1, 15);
    Decimal d = ToDecimal(value);
    RoundToDigits(d, precision);
    std::string out;
    if (d.negative && !d.IsZero()) {
        out += '-';
    }
    out += DigitAt(d, 0);
    if (precision > 1) {
        out += '.';
        for (int i = 1; i < precision; ++i) {
            out += DigitAt(d, i);
        }
    }
    const int exp = d.IsZero() ? 0 : d.exponent - 1;
    char buf[16];
    std::snprintf(buf, sizeof buf, "E%c%0*d", exp < 0 ? '-' : '+', exponentDigits, std::abs(exp));
    return out + buf;
}

std::string FormatFixed(double value, int precision, int digits) {
    if (!std::isfinite(value)) {
        return NonFinite(value);
    }
    precision = std::clamp(precision, 1, 15);
    digits = std::clamp(digits, 0, 18);
    Decimal d = ToDecimal(value);
    if (!d.IsZero() && d.exponent > precision) {
        return FormatExponent(value, precision, 3);
    }
    // One rounding at whichever comes first: the last significant digit or the last decimal.
    RoundToDigits(d, precision);
    RoundToDecimals(d, digits);
    if (!d.IsZero() && d.exponent > precision) {
        return FormatExponent(value, precision, 3);
    }
    return Layout(d, 1, digits, digits, '\0');
}

std::string FormatGeneral(double value) {
    if (!std::isfinite(value)) {
        return NonFinite(value);
    }
    Decimal d = ToDecimal(value);
    if (d.IsZero()) {
        return "0";
    }
    RoundToDigits(d, 15);
    const int n = static_cast<int>(d.digits.size());
    if (d.exponent > 15 || d.exponent < -3) {
        std::string out = d.negative ? "-" : "";
        out += d.digits[0];
        if (n > 1) {
            out += '.';
            out += d.digits.substr(1);
        }
        out += 'E';
        out += std::to_string(d.exponent - 1);
        return out;
    }
    return Layout(d, 1, 0, std::max(0, n - d.exponent), '\0');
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
} // namespace

std::optional<double> ParseNumber(std::string_view text) {
    text = TrimBlanks(text);
    if (text.empty() || text.size() > 64) {
        return std::nullopt;
    }
    // Validate the shape ourselves: strtod would also accept hex, "inf", "nan" and
    // follow the C locale.
    std::size_t i = 0;
    if (text[i] == '+' || text[i] == '-') {
        ++i;
    }
    bool digits = false;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        ++i;
        digits = true;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
            ++i;
            digits = true;
        }
    }
    if (!digits) {
        return std::nullopt;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        bool expDigits = false;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
            ++i;
            expDigits = true;
        }
        if (!expDigits) {
            return std::nullopt;
        }
    }
    if (i != text.size()) {
        return std::nullopt;
    }
    // from_chars reads "." whatever the C locale says; it takes no leading "+".
    const std::size_t start = text[0] == '+' ? 1 : 0;
    double v = 0;
    const auto result = std::from_chars(text.data() + start, text.data() + text.size(), v);
    if (result.ec != std::errc{} || result.ptr != text.data() + text.size() || !std::isfinite(v)) {
        return std::nullopt;
    }
    return v;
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
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
            return std::nullopt;
        }
        v = v * 10 + (text[i] - '0');
    }
    return negative ? -v : v;
}

} // namespace halvane::reference
