#include "acquisition/line_reader.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "acquisition/file_io.h"
#include "support/file_bytes.h"
#include "support/temp_folder.h"

namespace halvane {
namespace {

std::vector<std::string> AllLines(LineReader& reader, std::vector<bool>* truncated = nullptr) {
    std::vector<std::string> lines;
    std::string_view line;
    while (reader.Next(line)) {
        lines.emplace_back(line);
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
        EXPECT_EQ(truncated, (std::vector<bool>{true, false, true, false}));
        EXPECT_EQ(reader->LineNumber(), 4);
    }
}

} // namespace
} // namespace halvane
