// A frozen copy of the general date and time readers: field by field, any number of
// digits up to the limit, blanks around, AM / PM.
#include "date_time_reference.h"

namespace halvane::reference {
namespace {

// The front loses only spaces and tabs while the back also loses CR and LF, so a text that still
// carries its line end reads well but one that starts with a line break is refused.
std::string_view Trim(std::string_view t) {
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) {
        t.remove_prefix(1);
    }
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\r' || t.back() == '\n')) {
        t.remove_suffix(1);
    }
    return t;
}

// Digits beyond maxDigits stay in t, so the next check refuses them: "123/01/2024" gives day 12
// and then finds '3' where '/' must stand.
bool ReadNumber(std::string_view& t, int& value, int maxDigits) {
    int n = 0;
    value = 0;
    while (!t.empty() && n < maxDigits && t.front() >= '0' && t.front() <= '9') {
        value = value * 10 + (t.front() - '0');
        t.remove_prefix(1);
        ++n;
    }
    return n > 0;
}

// Nothing is consumed on a mismatch, which lets ParseTime also use this as a test for the optional
// seconds and fraction.
bool Expect(std::string_view& t, char c) {
    if (t.empty() || t.front() != c) {
        return false;
    }
    t.remove_prefix(1);
    return true;
}

} // namespace

std::optional<DateTime> ParseDate(std::string_view text, int pivotYear) {
    std::string_view t = Trim(text);
    int day = 0;
    int month = 0;
    int year = 0;
    if (!ReadNumber(t, day, 2) || !Expect(t, '/') || !ReadNumber(t, month, 2) || !Expect(t, '/')) {
        return std::nullopt;
    }
    const std::size_t before = t.size();
    if (!ReadNumber(t, year, 4)) {
        return std::nullopt;
    }
    // The number of digits typed decides, not the value, so "0026" stays year 26. One or two
    // digits fall in the hundred years from pivotYear - 50: with pivot 2000, low is 1950, 99
    // becomes 1999, and 26 becomes 1926, which is below low and so moves to 2026.
    if (before - t.size() <= 2) {
        const int low = pivotYear - 50;
        year += (low / 100) * 100;
        if (year < low) {
            year += 100;
        }
    }
    if (!Trim(t).empty() || !IsValidDate(year, month, day)) {
        return std::nullopt;
    }
    return EncodeDate(year, month, day);
}

std::optional<DateTime> ParseTime(std::string_view text) {
    std::string_view t = Trim(text);
    int hour = 0;
    int minute = 0;
    int second = 0;
    int ms = 0;
    if (!ReadNumber(t, hour, 2) || !Expect(t, ':') || !ReadNumber(t, minute, 2)) {
        return std::nullopt;
    }
    if (Expect(t, ':')) {
        if (!ReadNumber(t, second, 2)) {
            return std::nullopt;
        }
        if (Expect(t, '.')) {
            std::string_view before = t;
            if (!ReadNumber(t, ms, 3)) {
                return std::nullopt;
            }
            // Missing places count as zeros, so ".25" reads 25 and becomes 250 ms.
            for (std::size_t n = before.size() - t.size(); n < 3; ++n) {
                ms *= 10;
            }
        }
    }
    t = Trim(t);
    if (t == "PM" || t == "pm") {
        // The range is checked before the modulo, which would otherwise turn 13 PM into a valid
        // 13:00.
        if (hour < 1 || hour > 12) {
            return std::nullopt;
        }
        // 12 PM stays 12 and 1 PM becomes 13.
        hour = hour % 12 + 12;
    } else if (t == "AM" || t == "am") {
        if (hour < 1 || hour > 12) {
            return std::nullopt;
        }
        hour %= 12;
    } else if (!t.empty()) {
        return std::nullopt;
    }
    if (!IsValidTime(hour, minute, second, ms)) {
        return std::nullopt;
    }
    return EncodeTime(hour, minute, second, ms);
}

} // namespace halvane::reference
