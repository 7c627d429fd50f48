// Names of temporaries and markers beside a file, at and below the longest file name.

#include "core/names_beside.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "core/open_file.h"
#include "support/temp_folder.h"

namespace halvane {
namespace {

TEST(NamesBeside, FitTheLengthLimitAndStayApartWhileTheFinalNameIsKept) {
    test::TempFolder dir("halvane-names-beside");
    EXPECT_EQ(NameBeside(dir / "FILE0001.BIN", ".part"), dir / "FILE0001.BIN.part");
    for (const std::size_t length : {240u, 246u, 250u, 251u, 252u, 253u, 254u, 255u}) {
        for (const char* suffix : {".part", ".partial", ".commit", ".append", ".tmp", ".12.part"}) {
            SCOPED_TRACE(std::to_string(length) + suffix);
            const std::string name(length, 'N');
            const std::filesystem::path file = dir / name;
            const std::filesystem::path beside = NameBeside(file, suffix);
            const std::string text = PathText(beside.filename());
            EXPECT_LE(text.size(), kMaxFileNameBytes);
            EXPECT_EQ(beside.parent_path(), file.parent_path());
            EXPECT_TRUE(text.ends_with(suffix));
            EXPECT_EQ(beside, NameBeside(file, suffix)); // the next run finds it
            if (length + std::string(suffix).size() <= kMaxFileNameBytes) {
                EXPECT_EQ(text, name + suffix);
            }
            // Two long names that differ only at their end keep apart.
            const std::string other = name.substr(0, length - 1) + "M";
            EXPECT_NE(beside.filename(), NameBeside(dir / other, suffix).filename());
            // The file system takes the name, and the final name comes through a rename.
            std::ofstream(beside) << "whole";
            ASSERT_TRUE(std::filesystem::exists(beside));
            std::filesystem::rename(beside, file);
            EXPECT_TRUE(std::filesystem::exists(file));
            std::filesystem::remove(file);
        }
    }
}

TEST(NamesBeside, ALongNameIsNeverCutInsideACharacter) {
    // 127 two-byte characters and one more byte: 255 bytes.
    std::string name = "x";
    for (int i = 0; i < 127; ++i) {
        name += "\xC3\xA9"; // e acute
    }
    const std::string text = PathText(NameBeside(PathFromText(name), ".partial").filename());
    ASSERT_LE(text.size(), kMaxFileNameBytes);
    const std::string kept = text.substr(0, text.find('~'));
    EXPECT_EQ(kept.size() % 2, 1u); // "x" and whole two-byte characters
    EXPECT_EQ(name.compare(0, kept.size(), kept), 0);
}

} // namespace
} // namespace halvane
