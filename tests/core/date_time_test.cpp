#include "core/date_time.h"

#include <gtest/gtest.h>

namespace halvane {
namespace {

TEST(DateTime, CountsDaysFromThirtiethDecember1899) {
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
    EXPECT_EQ(EncodeDate(1900, 1, 1), 2.0);
    EXPECT_EQ(EncodeDate(2007, 11, 5), 39391.0);
    EXPECT_DOUBLE_EQ(EncodeTime(12, 0, 0), 0.5);
    const CivilDateTime c = DecodeDateTime(EncodeDate(2024, 2, 29) + EncodeTime(23, 59, 59, 999));
    EXPECT_EQ(c.year, 2024);
    EXPECT_EQ(c.month, 2);
    EXPECT_EQ(c.day, 29);
    EXPECT_EQ(c.hour, 23);
    EXPECT_EQ(c.minute, 59);
    EXPECT_EQ(c.second, 59);
    EXPECT_EQ(c.millisecond, 999);
}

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
    EXPECT_EQ(FormatDateTimePattern(t, "hh:nn:ss:zzz"), "08:05:09:250");
    EXPECT_EQ(FormatDateTimePattern(t, "ddMMyyyy"), "07032026");
    EXPECT_EQ(FormatDateTimePattern(t, "dd MMMM yyyy"), "07 March 2026");
}

TEST(DateTime, ParsesDayFirstDatesAndTimes) {
    EXPECT_EQ(ParseDate("07/03/2026"), EncodeDate(2026, 3, 7));
    EXPECT_EQ(ParseDate("7/3/26"), EncodeDate(2026, 3, 7));
    EXPECT_EQ(ParseDate("7/3/99"), EncodeDate(1999, 3, 7));
    EXPECT_DOUBLE_EQ(*ParseTime("08:05:09"), EncodeTime(8, 5, 9));
    EXPECT_DOUBLE_EQ(*ParseTime("8:05"), EncodeTime(8, 5, 0));
    EXPECT_DOUBLE_EQ(*ParseTime("08:05:09.25"), EncodeTime(8, 5, 9, 250));
    EXPECT_DOUBLE_EQ(*ParseTime("1:00:00 PM"), EncodeTime(13, 0, 0));
    EXPECT_DOUBLE_EQ(*ParseDateTime("07/03/2026 08:05:09"), EncodeDate(2026, 3, 7) + EncodeTime(8, 5, 9));
    for (const char* bad : {"", "00/03/2026", "32/01/2026", "29/02/2025", "07/13/2026", "07-03-2026", "x",
                            "07/03/2026 25:00:00", "07/03/2026 08:61", "07/03/2026 08:05 junk"}) {
        EXPECT_FALSE(ParseDateTime(bad).has_value()) << bad;
    }
}

} // namespace
} // namespace halvane
