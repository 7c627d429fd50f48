// The shortcuts the file reader takes for data lines in the form the instruments write
// must take every line exactly as the general field-by-field reading does.

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "acquisition/compact_format.h"
#include "acquisition/family_a_format.h"
#include "core/number_format.h"

namespace halvane {
namespace {

// What the general reading makes of a compact line: readable, and how much of its
// normalised fields the wanted values take.
struct FieldWalk {
    bool readable = false;
    std::string_view body;
    std::size_t used = 0;
};

FieldWalk WalkFields(std::string_view line, int wanted) {
    FieldWalk walk;
    if (line.find('>') != std::string_view::npos) {
        return walk; // an end marker, not a sample
    }
    CompactFieldCursor cursor(line);
    walk.body = cursor.Remaining();
    std::string_view field;
    walk.readable = true;
    for (int i = 0; i < wanted && walk.readable; ++i) {
        walk.readable = cursor.Next(field) && ParseNumber(field).has_value();
    }
    walk.used = walk.body.size() - cursor.Remaining().size();
    return walk;
}

void ExpectPlainLineAsWalked(const std::string& line, int wanted, int& failures) {
    std::size_t used = 0;
    if (!IsPlainCompactLine(line, wanted, used)) {
        return; // the general reading takes it
    }
    const FieldWalk walk = WalkFields(line, wanted);
    // A plain line is its own normalised body, so its last TAB is appended exactly
    // when it does not end in one, as the reader assumes.
    if ((!walk.readable || walk.body.data() != line.data() || walk.body.size() != line.size() ||
         walk.used != used) &&
        ++failures < 10) {
        ADD_FAILURE() << "\"" << line << "\" with " << wanted << " values: shortcut used " << used
                      << ", general reading " << (walk.readable ? "readable" : "unreadable") << " used "
                      << walk.used;
    }
}

TEST(DataLineShortcuts, PlainCompactLinesAreThoseTheFieldWalkReads) {
    int failures = 0;
    for (const char* line : {"1\t2\t3",
                             "1\t2\t3\t",
                             "-1.5\t.5\t5.\t",
                             "0.000\t-0\t00012.5000\t9\t",
                             "123456789012345\t1\t1\t",
                             "1234567890123456\t1\t1\t",
                             "1.2.3\t1\t1\t",
                             "-\t1\t1",
                             ".\t1\t1",
                             "1-\t2\t3",
                             "1\t2\t3\t10:00:00",
                             "1\t2\t3\t>",
                             "1\t\t3\t",
                             "\t1\t2\t3",
                             "1e5\t2\t3",
                             "+1\t2\t3",
                             "1 \t2\t3",
                             "1\t2\t3\r",
                             "",
                             "1.25\t-12.125\t1500.25\t-0.5\t22.0\t35.125\t7\t"}) {
        for (int wanted = 0; wanted <= 6; ++wanted) {
            ExpectPlainLineAsWalked(line, wanted, failures);
        }
    }
    // Lines around the 16- and 64-character steps of the whole-line check.
    std::mt19937 random(11);
    static constexpr char kPlain[] = "0123456789012345678901234567890123456789.-\t\t\t";
    static constexpr char kOther[] = "+eE :>x\r,";
    for (int i = 0; i < 300'000; ++i) {
        std::string line;
        const int length = static_cast<int>(random() % 80);
        for (int c = 0; c < length; ++c) {
            line += random() % 60 == 0 ? kOther[random() % (sizeof kOther - 1)]
                                       : kPlain[random() % (sizeof kPlain - 1)];
        }
        ExpectPlainLineAsWalked(line, 1 + static_cast<int>(random() % 4), failures);
    }
    EXPECT_EQ(failures, 0);
    // The instruments' own lines do take the shortcut.
    std::size_t used = 0;
    EXPECT_TRUE(IsPlainCompactLine("12.345\t-1.5\t42.000\t", 3, used));
    EXPECT_EQ(used, 19u);
    EXPECT_TRUE(IsPlainCompactLine("1.5\t2\t3\t4", 2, used));
    EXPECT_EQ(used, 6u);
}

TEST(DataLineShortcuts, RepeatedStampsSplitAsEachLineAlone) {
    const std::vector<std::string> lines = {
        "15/03/2024 10:00:00\t1\t",  "15/03/2024 10:00:00\t2\t",   "15/03/2024 10:00:00\t",
        "15/03/2024 10:00:00",       "15/03/2024 10:00:00 \t3\t",  "15/03/2024 10:00:01\t4\t",
        "15/03/2024  10:00:01\t5\t", "15/03/2024 10:00:01\t6\t",   "31/02/2024 10:00:01\t7\t",
        "31/02/2024 10:00:01\t8\t",  "15/03/2024 10:00:01.5\t9\t", "15/03/2024 10:00:01\t\t10\t",
        "15/03/2024 10:00\t11\t",    "15/03/24 10:00:01\t12\t",    "15/03/2024 10:00:01"};
    FamilyALineSplitter splitter;
    for (int round = 0; round < 2; ++round) {
        for (const std::string& line : lines) {
            const auto mine = splitter.Split(line);
            const auto alone = SplitFamilyALine(line);
            ASSERT_EQ(mine.has_value(), alone.has_value()) << line;
            if (mine) {
                EXPECT_EQ(mine->Date, alone->Date) << line;
                EXPECT_EQ(mine->Time, alone->Time) << line;
                EXPECT_EQ(mine->Values, alone->Values) << line;
            }
        }
    }
}

} // namespace
} // namespace halvane
