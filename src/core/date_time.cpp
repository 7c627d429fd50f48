/*
 * Converts between calendar fields, text and date-times held as a double of days since 1899-12-30.
 * Encoding adds a whole day number to a fraction of a day; decoding rounds to whole milliseconds,
 * splits off the day with SplitDay and turns both parts into fields. The formatters all end in
 * FormatDateTimePattern. The parsers check ranges before they encode, because EncodeDate and
 * EncodeTime check nothing themselves.
 */
#include "core/date_time.h"

#include <chrono>
#include <cmath>
#include <ctime>

#include <fmt/format.h>

namespace halvane {
namespace {

// Days from 1970-01-01 of a proleptic Gregorian date.
constexpr std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // January and February count as months of the previous year, so a year runs from March and the
    // leap day comes at its end, where it shifts no other month.
    y -= m <= 2;
    // Division truncates towards zero, so negative years are moved down first: year -1 gives (-1 -
    // 399) / 400 = -1 and a yoe of 399, not a negative one.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // (153 * mp + 2) / 5 gives the days before month mp, with March as 0. For 30 December mp is 9,
    // so 1379 / 5 = 275, plus 29 makes 304.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days, and 719468 moves day 0 from 0000-03-01 to 1970-01-01.
    // For 1899-12-30 this is 4 * 146097 + 109511 - 719468 = -25569, the value of kEpochOffsetDays.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing by 365. Without the last term the final day of an
    // era, 146096, would give year 400; with it, (146096 - 100 + 4 - 1) / 365 is 399.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(y + (month <= 2));
}

// 1899-12-30 relative to 1970-01-01.
constexpr std::int64_t kEpochOffsetDays = DaysFromCivil(1899, 12, 30);

bool IsLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The table is indexed by m - 1, so m must be 1 to 12; IsValidDate tests the month before it
    // calls this.
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

std::string_view Trim(std::string_view t) {
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) {
        t.remove_prefix(1);
    }
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\r' || t.back() == '\n')) {
        t.remove_suffix(1);
    }
    return t;
}

// Reads up to `maxDigits` digits; false when there are none.
bool ReadNumber(std::string_view& t, int& value, int maxDigits) {
    int n = 0;
    value = 0;
    // Digits past the limit stay in t and make the caller's next check fail: with a limit of 2,
    // "123/" reads 12 and Expect then meets '3'.
    while (!t.empty() && n < maxDigits && t.front() >= '0' && t.front() <= '9') {
        value = value * 10 + (t.front() - '0');
        t.remove_prefix(1);
        ++n;
    }
    return n > 0;
}

bool Expect(std::string_view& t, char c) {
    if (t.empty() || t.front() != c) {
        return false;
    }
    t.remove_prefix(1);
    return true;
}

// The value of two digits at `p`, or -1 when either is no digit.
int TwoDigits(const char* p) {
    // A character below '0' wraps round to a large unsigned number, so the single test against 9
    // rejects characters on both sides of the digits.
    const unsigned tens = static_cast<unsigned char>(p[0]) - unsigned{'0'};
    const unsigned ones = static_cast<unsigned char>(p[1]) - unsigned{'0'};
    return tens <= 9 && ones <= 9 ? static_cast<int>(tens * 10 + ones) : -1;
}

} // namespace

bool IsValidDate(int year, int month, int day) {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= DaysInMonth(year, month);
}

bool IsValidTime(int hour, int minute, int second, int millisecond) {
    return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60 &&
           millisecond >= 0 && millisecond < 1000;
}

DateTime EncodeDate(int year, int month, int day) {
    return static_cast<DateTime>(
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kEpochOffsetDays);
}

DateTime EncodeTime(int hour, int minute, int second, int millisecond) {
    return (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + millisecond) / kMillisecondsPerDay;
}

DateTime EncodeDateTime(const CivilDateTime& c) {
    // The time is added for days before the epoch too: 1899-12-29 18:00 is -1 + 0.75 = -0.25,
    // which SplitDay takes apart again as day -1 and 64,800,000 ms.
    return EncodeDate(c.year, c.month, c.day) + EncodeTime(c.hour, c.minute, c.second, c.millisecond);
}

std::int64_t DateTimeToMilliseconds(DateTime value) {
    // Rounds, since a time such as 00:00:00.001 has no exact double and truncation could lose a
    // millisecond.
    return std::llround(value * kMillisecondsPerDay);
}

DateTime MillisecondsToDateTime(std::int64_t ms) {
    return static_cast<double>(ms) / kMillisecondsPerDay;
}

CivilDateTime DecodeDateTime(DateTime value) {
    CivilDateTime c;
    // NaN and infinity have no milliseconds; the default fields, 1899-12-30 00:00, keep the month
    // in 1 to 12, which the month name tables rely on.
    if (!std::isfinite(value)) {
        return c;
    }
    // Rounding comes before the split, so 23:59:59.9996 carries into the next day at 00:00 instead
    // of giving 1000 milliseconds.
    const std::int64_t ms = DateTimeToMilliseconds(value);
    const DayAndMilliseconds split = SplitDay(ms);
    std::int64_t rest = split.milliseconds;
    CivilFromDays(split.day + kEpochOffsetDays, c.year, c.month, c.day);
    c.millisecond = static_cast<int>(rest % 1000);
    rest /= 1000;
    c.second = static_cast<int>(rest % 60);
    rest /= 60;
    c.minute = static_cast<int>(rest % 60);
    c.hour = static_cast<int>(rest / 60);
    return c;
}

std::string FormatDate(DateTime value) {
    return FormatDateTimePattern(value, "dd/MM/yyyy");
}

std::string FormatTime(DateTime value) {
    return FormatDateTimePattern(value, "HH:mm:ss");
}

std::string FormatDateTimeFull(DateTime value) {
    return FormatDateTimePattern(value, "dd/MM/yyyy HH:mm:ss");
}

std::string FormatDateTime(DateTime value) {
    const CivilDateTime c = DecodeDateTime(value);
    // Tested on rounded fields, so a value within half a millisecond of midnight prints as a date
    // alone. A time of 00:00:00.500 is not midnight and prints as 00:00:00.
    if (c.hour == 0 && c.minute == 0 && c.second == 0 && c.millisecond == 0) {
        return FormatDate(value);
    }
    return FormatDateTimeFull(value);
}

std::string FormatDateTimePattern(DateTime value, std::string_view pattern) {
    const CivilDateTime c = DecodeDateTime(value);
    std::string out;
    // Set by an hour token and cleared by a year, month or day token; literals leave it alone. So
    // in "HH:mm" the colon does not break the link, while an mm with no hour before it is copied
    // as plain letters.
    bool lastWasHour = false;
    std::size_t i = 0;
    auto starts = [&](std::string_view token) { return pattern.substr(i, token.size()) == token; };
    // Longer tokens are tested before their own prefixes, or "MMMM" would be taken as "MM" twice.
    while (i < pattern.size()) {
        if (starts("yyyy")) {
            out += fmt::format("{:04}", c.year);
            i += 4;
            lastWasHour = false;
        } else if (starts("yy")) {
            out += fmt::format("{:02}", c.year % 100);
            i += 2;
            lastWasHour = false;
        } else if (starts("MMMM")) {
            static const char* const names[] = {"January",   "February", "March",    "April",
                                                "May",       "June",     "July",     "August",
                                                "September", "October",  "November", "December"};
            out += names[c.month - 1];
            i += 4;
            lastWasHour = false;
        } else if (starts("MMM")) {
            static const char* const names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
            out += names[c.month - 1];
            i += 3;
            lastWasHour = false;
        } else if (starts("MM")) {
            out += fmt::format("{:02}", c.month);
            i += 2;
            lastWasHour = false;
        } else if (starts("M")) {
            out += std::to_string(c.month);
            i += 1;
            lastWasHour = false;
        } else if (starts("dd")) {
            out += fmt::format("{:02}", c.day);
            i += 2;
            lastWasHour = false;
        } else if (starts("d")) {
            out += std::to_string(c.day);
            i += 1;
            lastWasHour = false;
        } else if (starts("HH") || starts("hh")) {
            out += fmt::format("{:02}", c.hour);
            i += 2;
            lastWasHour = true;
        } else if (starts("H") || starts("h")) {
            out += std::to_string(c.hour);
            i += 1;
            lastWasHour = true;
        } else if (starts("nn") || (lastWasHour && starts("mm"))) {
            out += fmt::format("{:02}", c.minute);
            i += 2;
        } else if (starts("ss")) {
            out += fmt::format("{:02}", c.second);
            i += 2;
        } else if (starts("zzz")) {
            out += fmt::format("{:03}", c.millisecond);
            i += 3;
        } else if (starts("z")) {
            out += std::to_string(c.millisecond);
            i += 1;
        } else {
            out += pattern[i];
            i += 1;
        }
    }
    return out;
}

std::optional<DateTime> ParseDate(std::string_view text, int pivotYear) {
    // The form files are written in, "dd/MM/yyyy", read at once: data files hold one
    // per line.
    if (text.size() == 10 && text[2] == '/' && text[5] == '/') {
        const int day = TwoDigits(text.data());
        const int month = TwoDigits(text.data() + 3);
        const int century = TwoDigits(text.data() + 6);
        const int yearInCentury = TwoDigits(text.data() + 8);
        // A non-digit is left to the general path: " 1/02/2024" also has slashes at 2 and 5 but
        // needs trimming. Four digits are the full year, so no pivot applies.
        if (day >= 0 && month >= 0 && century >= 0 && yearInCentury >= 0) {
            const int year = century * 100 + yearInCentury;
            if (!IsValidDate(year, month, day)) {
                return std::nullopt;
            }
            return EncodeDate(year, month, day);
        }
    }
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
    if (before - t.size() <= 2) {
        // Two-digit years fall in the century window around the pivot year.
        const int low = pivotYear - 50;
        // With pivot 2000, low is 1950 and the window runs to 2049: 50 becomes 1950, while 49
        // gives 1949, falls below low and becomes 2049.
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
    // "HH:mm:ss", the form files are written in, read at once.
    if (text.size() == 8 && text[2] == ':' && text[5] == ':') {
        const int hour = TwoDigits(text.data());
        const int minute = TwoDigits(text.data() + 3);
        const int second = TwoDigits(text.data() + 6);
        if (hour >= 0 && minute >= 0 && second >= 0) {
            if (!IsValidTime(hour, minute, second)) {
                return std::nullopt;
            }
            return EncodeTime(hour, minute, second);
        }
    }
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
            // Scales a short fraction to milliseconds: ".5" reads 5 with one digit and is
            // multiplied by ten twice, giving 500.
            for (std::size_t n = before.size() - t.size(); n < 3; ++n) {
                ms *= 10;
            }
        }
    }
    t = Trim(t);
    if (t == "PM" || t == "pm") {
        if (hour < 1 || hour > 12) {
            return std::nullopt;
        }
        // 12 PM stays 12 and 1 PM becomes 13; the AM branch turns 12 into 0.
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

std::optional<DateTime> ParseDateTime(std::string_view text, int pivotYear) {
    std::string_view t = Trim(text);
    const auto blank = t.find_first_of(" \t");
    if (blank == std::string_view::npos) {
        return ParseDate(t, pivotYear);
    }
    const auto date = ParseDate(t.substr(0, blank), pivotYear);
    // The cut is at the first blank, so further blanks go to ParseTime, which trims them, and a
    // marker such as " PM" stays with the time.
    const auto time = ParseTime(t.substr(blank + 1));
    if (!date || !time) {
        return std::nullopt;
    }
    return *date + *time;
}

DateTime SystemClock::Now() const {
    using namespace std::chrono;
    // The clock is read once, so seconds and milliseconds come from the same instant.
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    const int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &seconds);
#else
    localtime_r(&seconds, &local);
#endif
    return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
           EncodeTime(local.tm_hour, local.tm_min, local.tm_sec, ms);
}

} // namespace halvane
