// Settings files that are not what the program wrote: damaged, oversized, or something
// other than a file. Nothing of them is lost, nothing of them grows, and the program
// goes on from the standard settings.

#include <algorithm>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "settings/settings_file.h"
#include "settings/settings_text.h"
#include "support/file_bytes.h"
#include "support/temp_folder.h"

namespace halvane {
namespace {

// The search resumes one character after each hit, so overlapping matches count too: "aa" occurs
// twice in "aaa".
std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

// Returns well-formed settings text of exactly the given size, which lets the tests sit right on
// the size limit. Padding overshoots first, then the cut to bytes - 2 plus a closing CRLF gives
// the exact length. The section and serial number take 29 bytes, so a smaller size would cut into
// them, and below 2 the subtraction would wrap around.
std::string ValidLines(std::size_t bytes) {
    std::string text = "[Instrument]\r\nSerialNo=4711\r\n";
    while (text.size() < bytes) {
        text += "; padding comment line\r\n";
    }
    text.resize(bytes - 2);
    text += "\r\n";
    return text;
}

// The name becomes part of the test's name, so googletest accepts only letters and digits in it.
// The content is a std::string because it may hold a zero byte.
struct DamagedCase {
    const char* name;
    std::string content;
    const char* reason; // in the message
};

class DamagedSettings : public ::testing::TestWithParam<DamagedCase> {
protected:
    test::TempFolder dir{"halvane-settings"};
    std::filesystem::path path = dir / "HALVANE.INI";
};

TEST_P(DamagedSettings, AreKeptAsBadAndTheStandardSettingsAreWrittenAfresh) {
    const DamagedCase& c = GetParam();
    test::WriteFileBytes(path, c.content);

    const SettingsReadResult read = ReadSettingsFile(path);
    // Some of the damaged files hold a readable SerialNo of 12 or 4711. Getting "0" shows that
    // nothing is taken from the good lines of a bad file.
    EXPECT_EQ(read.Settings.SerialNo, "0");
    EXPECT_EQ(read.Settings.BaudRate, 115200);
    EXPECT_TRUE(read.Writable);
    EXPECT_NE(read.Error.find(c.reason), std::string::npos) << read.Error;
    EXPECT_NE(read.Error.find("HALVANE.INI.bad"), std::string::npos) << read.Error;
    // Reading alone moves the file aside; no save has happened yet.
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(test::ReadFileBytes(dir / "HALVANE.INI.bad"), c.content);

    // Saved again and again: one key each, nothing of the damaged file carried on.
    HalvaneSettings s = read.Settings;
    // Each round saves what the previous one read back, with 38400, 38401 and then 38402 baud, so
    // a key appended instead of replaced would show up in the counts below.
    for (int save = 0; save < 3; ++save) {
        s.BaudRate = 38400 + save;
        ASSERT_EQ(WriteSettingsFile(path, s), "");
        const SettingsReadResult again = ReadSettingsFile(path);
        ASSERT_EQ(again.Error, "");
        s = again.Settings;
    }
    const std::string text = test::ReadFileBytes(path);
    EXPECT_EQ(Count(text, "BaudRate"), 1u) << text;
    EXPECT_EQ(Count(text, "SerialNo"), 1u) << text;
    EXPECT_EQ(s.BaudRate, 38402);
    EXPECT_EQ(test::ReadFileBytes(dir / "HALVANE.INI.bad"), c.content);
}

// The binary case needs its explicit length of 22: 18 bytes of text and 4 of junk. Without it the
// string would end at the zero byte. The oversized case is one byte over the limit.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedSettings,
    ::testing::Values(
        DamagedCase{"SectionCutShort", "[Instrument\nBaudRate]\nSerialNo=12\n", "line 1 is no setting"},
        DamagedCase{"KeyWithoutValue", "[Instrument]\r\nSerialNo=12\r\nBaudRate]\r\n",
                    "line 3 is no setting"},
        DamagedCase{"BinaryJunk", std::string("[Display]\nIndex=1\n\x01\x02\0\xff", 22),
                    "line 3 is no setting"},
        DamagedCase{"LargerThanOneMegabyte", ValidLines(kMaxSettingsFileBytes + 1), "larger than 1 MB"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsText, WellFormedFilesLoadUpToTheSizeLimit) {
    test::TempFolder dir{"halvane-settings"};
    const auto path = dir / "HALVANE.INI";
    const std::string cases[] = {
        "\xEF\xBB\xBF[Instrument]\r\nSerialNo=1\r\n",
        "; comment\n# comment\n\n  [Display 1]  \nForm Top 1=10\nForm Name=a=b\n",
        ValidLines(kMaxSettingsFileBytes),
    };
    // All cases share one path, and the last one stays on disk for the check after the loop, so
    // the case with serial number 4711 must remain last.
    for (const std::string& text : cases) {
        test::WriteFileBytes(path, text);
        const SettingsText loaded = LoadSettingsText(path);
        EXPECT_EQ(loaded.Status, SettingsTextStatus::Loaded) << loaded.Message;
        // The text comes back byte for byte, including the byte order mark and the CRLF line ends.
        EXPECT_EQ(loaded.Text, text);
    }
    EXPECT_EQ(ReadSettingsFile(path).Settings.SerialNo, "4711");
}

// Unlike a damaged file, a folder is not renamed to .bad, and Writable turns false.
TEST(SettingsText, AFolderOfThatNameIsLeftAloneAndNothingIsWritten) {
    test::TempFolder dir{"halvane-settings"};
    const auto path = dir / "HALVANE.INI";
    std::filesystem::create_directory(path);
    const SettingsReadResult read = ReadSettingsFile(path);
    EXPECT_FALSE(read.Writable);
    EXPECT_NE(read.Error.find("it is a folder"), std::string::npos) << read.Error;
    EXPECT_NE(WriteSettingsFile(path, read.Settings).find("it is a folder"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(path));
    EXPECT_FALSE(std::filesystem::exists(dir / "HALVANE.INI.bad"));
}

} // namespace
} // namespace halvane
