#pragma once
// Date-times are day counts since 30 December 1899 (a double: whole days plus the
// fraction of the day), the form the program stores in samples and configuration.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace halvane {

using DateTime = double;

struct CivilDateTime {
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

bool IsValidDate(int year, int month, int day);
bool IsValidTime(int hour, int minute, int second, int millisecond = 0);

// Day count of a calendar date (no validation: callers check with IsValidDate).
DateTime EncodeDate(int year, int month, int day);
DateTime EncodeTime(int hour, int minute, int second, int millisecond = 0);
DateTime EncodeDateTime(const CivilDateTime& c);
// Splits a day count, rounding to the nearest millisecond.
CivilDateTime DecodeDateTime(DateTime value);

// Milliseconds since the epoch of the day counts, for clock offsets.
std::int64_t DateTimeToMilliseconds(DateTime value);
DateTime MillisecondsToDateTime(std::int64_t ms);

inline constexpr std::int64_t kMillisecondsPerDay = 86'400'000;

struct DayAndMilliseconds {
    std::int64_t day = 0;          // whole days since the epoch
    std::int64_t milliseconds = 0; // into that day, 0 to kMillisecondsPerDay - 1
};
// Splits milliseconds since the epoch into the day and the time of day; times before the
// epoch belong to the day they fall in, not the one after.
constexpr DayAndMilliseconds SplitDay(std::int64_t ms) {
    DayAndMilliseconds split{ms / kMillisecondsPerDay, ms % kMillisecondsPerDay};
    if (split.milliseconds < 0) {
        split.milliseconds += kMillisecondsPerDay;
        split.day -= 1;
    }
    return split;
}

// "dd/MM/yyyy", "HH:mm:ss" and "dd/MM/yyyy HH:mm:ss".
std::string FormatDate(DateTime value);
std::string FormatTime(DateTime value);
std::string FormatDateTimeFull(DateTime value);
// The general form: the date, followed by the time unless it is exactly midnight.
std::string FormatDateTime(DateTime value);
// Free patterns with the tokens yyyy yy MMMM MMM MM M dd d HH H hh h nn mm ss zzz z (mm after an
// hour token means minutes).
std::string FormatDateTimePattern(DateTime value, std::string_view pattern);

// Parsing with "/" between date fields and ":" between time fields. Dates are day first:
// "d/M/yyyy" (a two-digit year falls within 50 years of `pivotYear`). Times are
// "H:m[:s[.zzz]]" with an optional AM/PM. A date-time is a date, blanks, and a time.
std::optional<DateTime> ParseDate(std::string_view text, int pivotYear = 2000);
std::optional<DateTime> ParseTime(std::string_view text);
std::optional<DateTime> ParseDateTime(std::string_view text, int pivotYear = 2000);

// Where "now" comes from, so that tests can fix it.
class Clock {
public:
    virtual ~Clock() = default;
    // Local date and time as a day count.
    virtual DateTime Now() const = 0;
};

class SystemClock final : public Clock {
public:
    DateTime Now() const override;
};

class FixedClock final : public Clock {
public:
    explicit FixedClock(DateTime now) : now_(now) {}
    DateTime Now() const override { return now_; }
    void Set(DateTime now) { now_ = now; }

private:
    DateTime now_;
};

} // namespace halvane
