/*
 * Runs settings reads and writes against real files in a temporary folder, and checks where the
 * program folders are placed. Reading hands back usable settings even when the file is missing or
 * cannot be read, with any problem described in Error. Writing returns an empty string on success
 * and the error text otherwise. The central test follows one file through read, change, write and
 * a second read.
 */
#include "settings/settings_file.h"

#include <fstream>

#include <gtest/gtest.h>

#include "settings/program_folders.h"
#include "support/file_bytes.h"
#include "support/temp_folder.h"

namespace halvane {
namespace {

class SettingsFile : public ::testing::Test {
protected:
    test::TempFolder dir{"halvane-settings"};
    // Built from dir, so it must be declared after it. This only names the file; each test decides
    // what, if anything, exists there.
    std::filesystem::path path = dir / "HALVANE.INI";
};

TEST_F(SettingsFile, MissingFileGivesDefaultsWithBaudByFamily) {
    const auto compact = ReadSettingsFile(path, true);
    EXPECT_FALSE(compact.FileFound);
    EXPECT_EQ(compact.Settings.BaudRate, 115200);
    EXPECT_EQ(compact.Settings.CommsMode, "RS232");
    EXPECT_EQ(compact.Settings.SerialNo, "0");
    EXPECT_EQ(compact.Settings.HalvaneReady, 1);
    EXPECT_FALSE(compact.Settings.VerifyReadings);
    // The flag picks the default baud rate when there is no file: 115200 for true, 19200 for
    // false.
    EXPECT_EQ(ReadSettingsFile(path, false).Settings.BaudRate, 19200);
}

TEST_F(SettingsFile, RoundTripKeepsWindowsStyleLayoutAndUnknownKeys) {
    {
        // The inner scope closes the stream, so the text is on disk before it is read.
        std::ofstream out(path);
        out << "[Instrument]\nSerialNo=4711\nCustom Key=kept\n[Other]\nA=1\n";
    }
    HalvaneSettings s = ReadSettingsFile(path).Settings;
    EXPECT_EQ(s.SerialNo, "4711");
    s.CommsMode = "RS485";
    s.BaudRate = 38400;
    s.VerifyReadings = true;
    s.Displays[0].FormName = "Deck";
    // Entry keys end in a space because the entry's number, counted from 1, follows them in the
    // file: "Form Top " of the first entry is written as "Form Top 1". Reading takes the number
    // off again.
    s.Displays[0].Entries.push_back(
        {{"Form Style ", "MDIGraph"}, {"Form Top ", "10"}, {"Action Flag ", "7"}});
    ASSERT_EQ(WriteSettingsFile(path, s), "");

    const std::string text = test::ReadFileBytes(path);
    EXPECT_NE(text.find("CommsMode=RS485"), std::string::npos);
    EXPECT_NE(text.find("VerifyReadings=1"), std::string::npos);
    EXPECT_NE(text.find("Form Top 1=10"), std::string::npos);
    EXPECT_NE(text.find("Custom Key=kept"), std::string::npos);
    // Keys and values are joined by a bare equals sign, without spaces around it.
    EXPECT_EQ(text.find(" = "), std::string::npos);

    const HalvaneSettings back = ReadSettingsFile(path).Settings;
    EXPECT_EQ(back.CommsMode, "RS485");
    EXPECT_EQ(back.BaudRate, 38400);
    EXPECT_TRUE(back.VerifyReadings);
    // Must stop the test on failure, since the next lines index the first entry.
    ASSERT_EQ(back.Displays[0].Entries.size(), 1u);
    EXPECT_EQ(back.Displays[0].Entries[0].at("Form Style "), "MDIGraph");
    EXPECT_EQ(back.Displays[0].Entries[0].at("Action Flag "), "7");
    // This display was never given a name, so it comes back with its default, numbered from 1.
    EXPECT_EQ(back.Displays[1].FormName, "User Display 2");
}

TEST_F(SettingsFile, UnwritableFolderIsReportedWithTheFileName) {
    const auto missing = dir / "no-such-folder" / "HALVANE.INI";
    const std::string error = WriteSettingsFile(missing, HalvaneSettings{});
    EXPECT_NE(error.find(missing.string()), std::string::npos) << error;
}

TEST(ProgramFolders, HomeOverrideAndDefaultLocation) {
    // When both are given, the first argument is the root as it stands and the home folder plays
    // no part.
    EXPECT_EQ(ProgramFolders::Locate(std::string("/tmp/h"), std::string("/home/u")).Root, "/tmp/h");
#ifndef _WIN32
    EXPECT_EQ(ProgramFolders::Locate(std::nullopt, std::string("/home/u")).SettingsFile(),
              "/home/u/Ostrevan Software/Halvane/Setup/HALVANE.INI");
#endif
}

TEST_F(SettingsFile, SomethingThatIsNoFileIsReportedNotReadOrReplaced) {
    std::filesystem::create_directory(path);
    const SettingsReadResult read = ReadSettingsFile(path);
    // The folder test in settings_faults_test.cpp looks for "it is a folder" in the same
    // situation, so the message has to contain both wordings, for reading and for writing.
    EXPECT_NE(read.Error.find("not a regular file"), std::string::npos) << read.Error;
    EXPECT_EQ(read.Settings.CommsMode, "RS232");
    EXPECT_NE(WriteSettingsFile(path, read.Settings).find("not a regular file"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(path));
}

} // namespace
} // namespace halvane
