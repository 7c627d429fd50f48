/*
 * Splits small texts with LineReader, from memory and from files read in chosen chunk sizes, and
 * compares the lines with a list written by hand or built alongside the text. AllLines drains a
 * reader, so a second pass needs Rewind first. Files are opened in binary mode so that no line end
 * is translated. The last test goes through ReadDataFile instead and compares the samples that
 * reach a ChannelStore.
 */
#include "acquisition/line_reader.h"

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "acquisition/data_file_reader.h"
#include "acquisition/file_io.h"
#include "core/channel_store.h"
#include "core/instrument_config.h"
#include "support/file_bytes.h"
#include "support/temp_folder.h"

namespace halvane {
namespace {

// Reads from the current position until Next returns false. Each view is copied before the next
// call, so the result does not rely on how long the viewed bytes stay valid.
std::vector<std::string> AllLines(LineReader& reader, std::vector<bool>* truncated = nullptr) {
    std::vector<std::string> lines;
    std::string_view line;
    while (reader.Next(line)) {
        lines.emplace_back(line);
        // Asked right after its own Next, so flag i belongs to line i.
        if (truncated) {
            truncated->push_back(reader.Truncated());
        }
    }
    return lines;
}

struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
};

const std::vector<Case>& Cases() {
    // The NUL case passes explicit lengths, because a string built from the bare literal would
    // stop at the NUL. In the mixed case CR LF ends a, the next LF ends an empty line, CR ends b,
    // and c runs to the end of the text.
    static const std::vector<Case> cases = {
        {"empty", "", {}},
        {"LF", "a\nb\n", {"a", "b"}},
        {"CR LF", "a\r\nb\r\n", {"a", "b"}},
        {"lone CR", "a\rb\r", {"a", "b"}},
        {"mixed", "a\r\n\nb\rc", {"a", "", "b", "c"}},
        {"no final line end", "a\r\nlast", {"a", "last"}},
        {"blank lines", "\r\n\r\n", {"", ""}},
        {"NUL bytes kept", std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
    };
    return cases;
}

TEST(LineReader, SplitsAtEveryKindOfLineEnd) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        LineReader reader(c.text);
        EXPECT_EQ(AllLines(reader), c.lines);
    }
}

TEST(LineReader, FileChunksSplitAnywhereGiveTheSameLines) {
    test::TempFolder dir;
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        // Chunks of 16 bytes put line ends, CR LF pairs included, on chunk borders.
        for (const std::string prefix : {"", "x", "xxxxxxxxxxxxxx", "xxxxxxxxxxxxxxx"}) {
            // The prefix shifts where the case text starts within a chunk, and adds one expected
            // line in front, an empty one for the empty prefix.
            test::WriteFileBytes(dir / "f", prefix + "\n" + c.text);
            UniqueFile file = OpenFile(dir / "f", "rb");
            LineReader reader(file.get(), 1 << 20, 16);
            std::vector<std::string> expected = {prefix};
            expected.insert(expected.end(), c.lines.begin(), c.lines.end());
            EXPECT_EQ(AllLines(reader), expected);
            EXPECT_FALSE(reader.Failed());
            EXPECT_TRUE(reader.Rewind());
            EXPECT_EQ(AllLines(reader), expected);
        }
    }
}

TEST(LineReader, OverlongLinesAreCutAndTheirRestSkipped) {
    const std::string text = std::string(100, 'x') + "\r\nshort\n" + std::string(50, 'y') + "\rz";
    test::TempFolder dir;
    test::WriteFileBytes(dir / "f", text);
    UniqueFile file = OpenFile(dir / "f", "rb");
    LineReader fromFile(file.get(), 10, 16);
    LineReader fromMemory(text, 10);
    for (LineReader* reader : {&fromFile, &fromMemory}) {
        std::vector<bool> truncated;
        EXPECT_EQ(AllLines(*reader, &truncated),
                  (std::vector<std::string>{std::string(10, 'x'), "short", std::string(10, 'y'), "z"}));
        // Only the x and y lines exceed the limit of 10. Their skipped rest must not count as
        // further lines, so the line number ends at 4.
        EXPECT_EQ(truncated, (std::vector<bool>{true, false, true, false}));
        EXPECT_EQ(reader->LineNumber(), 4);
    }
}

// Lines of every length around the 16- and 8-byte steps of the search, each ended by a
// randomly chosen kind of line end, read from memory and from files in several chunk
// sizes, against a plain byte-by-byte split.
TEST(LineReader, RandomLineEndsAtEveryOffsetMatchAPlainSplit) {
    std::mt19937 random(1215);
    std::string text;
    std::vector<std::string> expected;
    const char* const ends[] = {"\n", "\r\n", "\r"};
    for (int i = 0; i < 600; ++i) {
        std::string line;
        const int length = static_cast<int>(random() % 41);
        for (int k = 0; k < length; ++k) {
            // Gives characters 33 to 122, so a line never contains a CR or LF of its own.
            line += static_cast<char>('!' + random() % 90);
        }
        expected.push_back(line);
        // A lone CR followed by an empty LF line would be one CR LF.
        const bool afterCr = !text.empty() && text.back() == '\r';
        // After "ab\r", an empty line may end only in CR LF or CR; with LF the text would read
        // "ab\r\n", one line where two are expected.
        text += line + ends[afterCr && line.empty() ? 1 + random() % 2 : random() % 3];
    }
    LineReader fromMemory(text);
    EXPECT_EQ(AllLines(fromMemory), expected);
    test::TempFolder dir;
    test::WriteFileBytes(dir / "f", text);
    // 17 is no multiple of 8 or 16, and the largest chunk holds the whole text, at most 600 times
    // 42 bytes.
    for (const std::size_t chunk : {16u, 17u, 64u, 1u << 20}) {
        SCOPED_TRACE(chunk);
        UniqueFile file = OpenFile(dir / "f", "rb");
        LineReader fromFile(file.get(), 1 << 20, chunk);
        EXPECT_EQ(AllLines(fromFile), expected);
    }
}

// A recorded family-A file gives the same samples whatever its line ends.
TEST(LineReader, RecordedFileWithAnyLineEndsGivesTheSameSamples) {
    std::vector<std::string> lines = {
        "Previous File Location :\t0", "No of Bytes Stored in Previous File :\t0",
        "Model Name :\tKORVA CTD",     "Time Stamp :\t15/03/2024 10:00:00",
        "External PSU Voltage :\t12",  "Date / Time\tPRESSURE;DBAR\tTEMPERATURE;C\tCONDUCTIVITY;MS/CM\t"};
    for (int i = 0; i < 40; ++i) {
        // For i = 7 the fields are 10:00:07, 7.250, 12.57 and 42.000.
        lines.push_back("15/03/2024 10:00:" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "\t" +
                        std::to_string(i) + ".250\t12.5" + std::to_string(i % 10) + "\t42.00" +
                        std::to_string(i % 7) + "\t");
    }
    auto samples = [&](const char* const* ends, int endCount) {
        std::string text;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            text += lines[i] + ends[i % static_cast<std::size_t>(endCount)];
        }
        test::TempFolder dir;
        test::WriteFileBytes(dir / "f.000", text);
        ChannelStore store;
        TInstrumentConfig config;
        const DataFileResult result = ReadDataFile(dir / "f.000", store, config, 45366.0);
        EXPECT_TRUE(result.Warnings.empty());
        std::vector<std::string> values;
        for (int row = 0; row < store.SampleCount(); ++row) {
            std::string sample = std::to_string(store.SampleTime(row));
            for (int slot = 0; slot < store.ChannelCount(); ++slot) {
                sample += " " + store.Value(slot, row);
            }
            values.push_back(sample);
        }
        return values;
    };
    const char* const lf[] = {"\n"};
    const char* const crLf[] = {"\r\n"};
    const char* const cr[] = {"\r"};
    const char* const mixed[] = {"\n", "\r", "\r\n", "\r"};
    const auto expected = samples(lf, 1);
    // Without this count, runs that all read nothing would agree with each other.
    ASSERT_EQ(expected.size(), 40u);
    EXPECT_EQ(samples(crLf, 1), expected);
    EXPECT_EQ(samples(cr, 1), expected);
    EXPECT_EQ(samples(mixed, 4), expected);
}

} // namespace
} // namespace halvane
