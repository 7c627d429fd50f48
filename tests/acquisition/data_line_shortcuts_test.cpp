// The shortcuts the file reader takes for data lines in the form the instruments write
// must take every line exactly as the general field-by-field reading does.

#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "acquisition/compact_format.h"
#include "acquisition/family_a_format.h"
#include "acquisition/file_io.h"
#include "acquisition/line_reader.h"
#include "core/number_format.h"
#include "random_compact_text.h"
#include "support/file_bytes.h"
#include "support/temp_folder.h"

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

// Takes runs of plain lines from `reader` as the file reader does, reading the line each
// run stops at on its own: every line with its number. The lines of a run must pass the
// whole-line check and be short enough to be kept whole.
struct TakenLine {
    std::string text;
    std::int64_t number = 0;
    bool inRun = false;
    bool operator==(const TakenLine&) const = default;
};

std::vector<TakenLine> TakeInRuns(LineReader& reader, int wanted, std::size_t runLength, int& failures) {
    std::vector<TakenLine> lines;
    std::vector<PlainCompactLine> found(runLength);
    std::string_view line;
    for (;;) {
        const std::string_view text = reader.Unread();
        std::size_t consumed = 0;
        const std::size_t taken = TakePlainCompactLines(text, wanted, found, consumed);
        for (std::size_t i = 0; i < taken; ++i) {
            const std::string_view plain = text.substr(found[i].Start, found[i].Length);
            std::size_t used = 0;
            if ((!IsPlainCompactLine(plain, wanted, used) || plain.size() > 63) && ++failures < 10) {
                ADD_FAILURE() << "\"" << plain << "\" with " << wanted << " values taken";
            }
            lines.push_back(
                {std::string(plain), reader.LineNumber() + 1 + static_cast<std::int64_t>(i), true});
        }
        reader.Skip(consumed, static_cast<std::int64_t>(taken));
        if (!reader.Next(line)) {
            return lines;
        }
        lines.push_back({std::string(line), reader.LineNumber(), false});
    }
}

std::vector<TakenLine> OneByOne(LineReader& reader) {
    std::vector<TakenLine> lines;
    std::string_view line;
    while (reader.Next(line)) {
        lines.push_back({std::string(line), reader.LineNumber(), false});
    }
    return lines;
}

// The same lines, with the same numbers, whether runs of them are taken at once or not,
// from memory at every alignment and from files read in small chunks.
TEST(DataLineShortcuts, PlainLinesTakenInRunsAreTheLinesReadOneByOne) {
    std::mt19937 random(1601);
    test::TempFolder dir;
    int failures = 0;
    std::size_t inRuns = 0;
    std::size_t all = 0;
    for (int round = 0; round < 40; ++round) {
        const std::string text = test::RandomCompactText(random, 400);
        const int wanted = 1 + round % 4;
        const std::size_t runLength = round % 5 == 0 ? 1 + round % 3 : 512;
        // Shifted in memory, so that lines and windows start at every offset of a block.
        const std::size_t shift = static_cast<std::size_t>(round % 16);
        const std::string shifted = std::string(shift, 'z') + text;
        const std::string_view view = std::string_view(shifted).substr(shift);
        LineReader reference(view);
        std::vector<TakenLine> expected = OneByOne(reference);
        all += expected.size();
        LineReader fromMemory(view);
        std::vector<TakenLine> taken = TakeInRuns(fromMemory, wanted, runLength, failures);
        for (TakenLine& line : taken) {
            inRuns += line.inRun ? 1 : 0;
            line.inRun = false;
        }
        ASSERT_EQ(taken, expected) << "round " << round;
        test::WriteFileBytes(dir / "f", text);
        for (const std::size_t chunk : {16u, 64u, 100u, 4096u}) {
            UniqueFile file = OpenFile(dir / "f", "rb");
            LineReader fromFile(file.get(), 1 << 20, chunk);
            taken = TakeInRuns(fromFile, wanted, runLength, failures);
            for (TakenLine& line : taken) {
                line.inRun = false;
            }
            ASSERT_EQ(taken, expected) << "round " << round << " chunk " << chunk;
        }
    }
    EXPECT_EQ(failures, 0);
    EXPECT_GT(inRuns, all / 3) << "runs of plain lines are found";
}

// The instruments' own lines are taken all at once, whatever their line ends, but for a
// last line that may still go on or a last CR that may be half of a CR LF.
TEST(DataLineShortcuts, InstrumentLinesAreTakenInOneRun) {
    const auto line = [](int i) {
        return std::to_string(i % 500) + "." + std::to_string(i % 10) + "25\t-1" + std::to_string(i % 9) +
               ".5\t4" + std::to_string(i % 5) + ".125\t";
    };
    struct Case {
        const char* end;
        const char* last;
        bool lastTaken;
    };
    for (const Case& c : {Case{"\n", "\n", true}, Case{"\r\n", "\r\n", true}, Case{"\r", "\r", false},
                          Case{"\r\n", "\r", false}, Case{"\n", "", false}}) {
        SCOPED_TRACE(c.end);
        std::string text;
        for (int i = 0; i < 999; ++i) {
            text += line(i) + c.end;
        }
        const std::size_t beforeLast = text.size();
        text += line(999) + c.last;
        std::vector<PlainCompactLine> found(2000);
        std::size_t consumed = 0;
        EXPECT_EQ(TakePlainCompactLines(text, 3, found, consumed), c.lastTaken ? 1000u : 999u);
        EXPECT_EQ(consumed, c.lastTaken ? text.size() : beforeLast);
    }
}

// A fault of each kind, and lines that are plain, at every offset around the 64-byte
// blocks of the sweep, after a plain line and before another, with any line end: a run
// takes the lines before a fault and none from it on, and takes plain lines all.
TEST(DataLineShortcuts, FaultsAcrossBlockBordersEndTheRun) {
    const char* const faulty[] = {"1..2\t3\t4",
                                  "1\t2.2.\t3",
                                  "12-3\t1\t1",
                                  "-\t1\t1",
                                  "1\t\t2\t3",
                                  "1\t.\t3",
                                  "1\t2\t3\t-",
                                  "\t1\t2\t3",
                                  "1\t2",
                                  "1\t2\t",
                                  "",
                                  "1\t2\t3\x80",
                                  "1\t2\t3 ",
                                  "1234567890123456\t1\t1",
                                  "1\t2\t123456789.1234567"};
    const char* const plain[] = {"1.5\t-2.\t.3\t", "-0.125\t123456789012345\t1", "1\t2\t3\t4\t5\t6\t7"};
    const char* const ends[] = {"\n", "\r\n", "\r"};
    std::vector<PlainCompactLine> found(8);
    for (int shift = 0; shift < 150; ++shift) {
        // A first line of `shift` + 5 characters puts the line under test at every offset.
        std::string first = "1";
        for (int i = 0; i < shift / 2; ++i) {
            first += "\t1";
        }
        first += shift % 2 == 0 ? "\t2\t3" : "1\t2\t3";
        for (const char* end : ends) {
            const auto text = [&](const char* line) {
                return first + end + line + end + "1\t2\t3" + end + "4";
            };
            for (const char* line : faulty) {
                std::size_t consumed = 0;
                const std::string t = text(line);
                const bool firstTaken = first.size() <= 63;
                EXPECT_EQ(TakePlainCompactLines(t, 3, found, consumed), firstTaken ? 1u : 0u)
                    << "\"" << line << "\" at " << first.size() + std::strlen(end);
            }
            for (const char* line : plain) {
                std::size_t consumed = 0;
                const std::string t = text(line);
                if (first.size() <= 63) {
                    EXPECT_EQ(TakePlainCompactLines(t, 3, found, consumed), 3u)
                        << "\"" << line << "\" at " << first.size() + std::strlen(end);
                    EXPECT_EQ(consumed, t.size() - 1);
                }
            }
        }
    }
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
