/*
 * Checks dates and times held as one number, with whole days before the point and the time of day
 * after it: encoding, decoding, formatting by pattern and reading text. Most tests compare with
 * values worked out by hand. The last one runs the readers beside the reference readers, first
 * over a grid of dates and times and then over randomly damaged texts. The tests share no state,
 * so their order does not matter.
 */
#include "core/date_time.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "date_time_reference.h"

namespace halvane {
namespace {

// 1 January 1900 is day 2 because 31 December 1899 is day 1.
TEST(DateTime, CountsDaysFromThirtiethDecember1899) {
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
    EXPECT_EQ(EncodeDate(1900, 1, 1), 2.0);
    EXPECT_EQ(EncodeDate(2007, 11, 5), 39391.0);
    EXPECT_DOUBLE_EQ(EncodeTime(12, 0, 0), 0.5);
    // The last millisecond of a leap day is the hard case: a decoder that rounded the fraction up
    // would give midnight on 1 March.
    const CivilDateTime c = DecodeDateTime(EncodeDate(2024, 2, 29) + EncodeTime(23, 59, 59, 999));
    EXPECT_EQ(c.year, 2024);
    EXPECT_EQ(c.month, 2);
    EXPECT_EQ(c.day, 29);
    EXPECT_EQ(c.hour, 23);
    EXPECT_EQ(c.minute, 59);
    EXPECT_EQ(c.second, 59);
    EXPECT_EQ(c.millisecond, 999);
}

// The split must round down, not toward zero: -1 ms belongs to day -1 at its last millisecond,
// where plain integer division would give day 0 and a negative time.
TEST(DateTime, SplitDayKeepsTimesBeforeTheEpochInTheDayTheyFallIn) {
    struct Case {
        std::int64_t ms;
        std::int64_t day;
        std::int64_t milliseconds;
    };
    for (const Case& c :
         {Case{0, 0, 0}, Case{kMillisecondsPerDay - 1, 0, kMillisecondsPerDay - 1},
          Case{kMillisecondsPerDay, 1, 0}, Case{-1, -1, kMillisecondsPerDay - 1},
          Case{-kMillisecondsPerDay, -1, 0}, Case{-kMillisecondsPerDay - 1, -2, kMillisecondsPerDay - 1}}) {
        const DayAndMilliseconds split = SplitDay(c.ms);
        EXPECT_EQ(split.day, c.day) << c.ms;
        EXPECT_EQ(split.milliseconds, c.milliseconds) << c.ms;
    }
}

TEST(DateTime, FormatsWithProgramPatterns) {
    const DateTime t = EncodeDate(2026, 3, 7) + EncodeTime(8, 5, 9, 250);
    EXPECT_EQ(FormatDate(t), "07/03/2026");
    EXPECT_EQ(FormatTime(t), "08:05:09");
    EXPECT_EQ(FormatDateTimeFull(t), "07/03/2026 08:05:09");
    EXPECT_EQ(FormatDateTime(EncodeDate(2026, 3, 7)), "07/03/2026"); // midnight omitted
    EXPECT_EQ(FormatDateTime(t), "07/03/2026 08:05:09");
    // In these patterns nn is the minutes and MM the month, so the two cannot be confused.
    EXPECT_EQ(FormatDateTimePattern(t, "hh:nn:ss:zzz"), "08:05:09:250");
    EXPECT_EQ(FormatDateTimePattern(t, "ddMMyyyy"), "07032026");
    EXPECT_EQ(FormatDateTimePattern(t, "dd MMMM yyyy"), "07 March 2026");
}

TEST(DateTime, ParsesDayFirstDatesAndTimes) {
    EXPECT_EQ(ParseDate("07/03/2026"), EncodeDate(2026, 3, 7));
    // Two-digit years land on both sides of the century: 26 is 2026 here and 99 below is 1999.
    EXPECT_EQ(ParseDate("7/3/26"), EncodeDate(2026, 3, 7));
    EXPECT_EQ(ParseDate("7/3/99"), EncodeDate(1999, 3, 7));
    EXPECT_DOUBLE_EQ(*ParseTime("08:05:09"), EncodeTime(8, 5, 9));
    EXPECT_DOUBLE_EQ(*ParseTime("8:05"), EncodeTime(8, 5, 0));
    EXPECT_DOUBLE_EQ(*ParseTime("08:05:09.25"), EncodeTime(8, 5, 9, 250));
    EXPECT_DOUBLE_EQ(*ParseTime("1:00:00 PM"), EncodeTime(13, 0, 0));
    EXPECT_DOUBLE_EQ(*ParseDateTime("07/03/2026 08:05:09"), EncodeDate(2026, 3, 7) + EncodeTime(8, 5, 9));
    // Each text fails for one reason, such as a day past the month's end (2025 is no leap year), a
    // wrong separator, or a good date followed by a bad time or stray words.
    for (const char* bad : {"", "00/03/2026", "32/01/2026", "29/02/2025", "07/13/2026", "07-03-2026", "x",
                            "07/03/2026 25:00:00", "07/03/2026 08:61", "07/03/2026 08:05 junk"}) {
        EXPECT_FALSE(ParseDateTime(bad).has_value()) << bad;
    }
}

// Dates and times in the forms files are written in are read by a shortcut; it must read
// every text exactly as the general reader does, bad days, hours and near misses included.
TEST(DateTime, ShortcutReadsAsTheGeneralReader) {
    // Two empty results agree. Two values must agree bit for bit, so even a last-bit difference or
    // the sign of a zero counts.
    const auto same = [](std::optional<DateTime> mine, std::optional<DateTime> theirs) {
        return mine.has_value() == theirs.has_value() &&
               (!mine || std::bit_cast<std::uint64_t>(*mine) == std::bit_cast<std::uint64_t>(*theirs));
    };
    int failures = 0;
    // Every text goes to both readers, so a date is also tried as a time and the reverse. The
    // counter rises only on a difference; the first nine are printed and the rest are still
    // counted for the final check.
    const auto check = [&](const std::string& text) {
        if (!same(ParseDate(text), reference::ParseDate(text)) && ++failures < 10) {
            ADD_FAILURE() << "ParseDate(\"" << text << "\")";
        }
        if (!same(ParseTime(text), reference::ParseTime(text)) && ++failures < 10) {
            ADD_FAILURE() << "ParseTime(\"" << text << "\")";
        }
    };
    char text[16];
    // 1900 and 2100 are not leap years while 2000 is, and months 0 and 13 and days 0 and 32 lie
    // just outside the valid ranges.
    for (int year : {0, 1, 99, 1600, 1899, 1900, 2000, 2023, 2024, 2100, 9999}) {
        for (int month = 0; month <= 13; ++month) {
            for (int day = 0; day <= 32; ++day) {
                std::snprintf(text, sizeof text, "%02d/%02d/%04d", day, month, year);
                check(text);
            }
        }
    }
    for (int hour = 0; hour <= 25; ++hour) {
        // The step is 1 near the ends and 5 between, giving 0 to 3, 8, 13 and so on to 58, then
        // 59, 60 and 61. The seconds below do the same with a step of 8.
        for (int minute = 0; minute <= 61; minute += 1 + (minute > 2 && minute < 57) * 4) {
            for (int second = 0; second <= 61; second += 1 + (second > 2 && second < 57) * 7) {
                std::snprintf(text, sizeof text, "%02d:%02d:%02d", hour, minute, second);
                check(text);
            }
        }
    }
    // Near misses of both forms: a character changed, added or dropped.
    std::mt19937 random(7);
    static constexpr char kAlphabet[] = "0123456789/: .\t\rAPMx-";
    for (int i = 0; i < 200'000; ++i) {
        std::string form = i % 2 ? "15/03/2024" : "23:59:09";
        for (int changes = 1 + static_cast<int>(random() % 3); changes > 0; --changes) {
            // The position may be one past the end: an insertion there appends, while a
            // replacement or removal does nothing.
            const std::size_t at = random() % (form.size() + 1);
            // The - 1 leaves out the literal's closing null character.
            const char c = kAlphabet[random() % (sizeof kAlphabet - 1)];
            switch (random() % 3) {
            case 0:
                if (at < form.size()) {
                    form[at] = c;
                }
                break;
            case 1:
                form.insert(form.begin() + static_cast<std::ptrdiff_t>(at), c);
                break;
            default:
                if (at < form.size()) {
                    form.erase(at, 1);
                }
            }
        }
        check(form);
    }
    EXPECT_EQ(failures, 0);
}

} // namespace
} // namespace halvane
