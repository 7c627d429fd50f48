// Replacing files, names and devices as each platform's file system has them; the same
// tests run natively and, cross-built, under Windows.
#include "core/file_operations.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "core/open_file.h"
#include "support/temp_folder.h"

namespace halvane {
namespace {

// Reads from the file's current position to its end and leaves the file open, so the caller can
// pass a handle opened before a replacement.
std::string ReadAll(std::FILE* file) {
    std::string text;
    char buffer[256];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
        text.append(buffer, n);
    }
    return text;
}

// A failed open returns a text with the error number, so the comparison in the test fails and
// shows the cause. Binary mode keeps Windows from translating line ends.
std::string ReadFile(const std::filesystem::path& path) {
    UniqueFile file = OpenFile(path, "rb");
    return file ? ReadAll(file.get()) : "<cannot open: " + std::to_string(errno) + ">";
}

// POSIX replaces a file that is being read and the reader keeps the old text; Windows
// refuses while any handle is open (after retrying for about a second) and leaves both
// files as they were, so the caller keeps the new one under its own name.
TEST(MoveIntoPlace, AFileThisProgramIsReadingIsReplacedOrBothStayWhole) {
    // Declared first, the folder is destroyed last, after the reader's handle on a file inside it
    // has been closed.
    const test::TempFolder folder;
    const std::filesystem::path target = folder / "FILE0001.000";
    ASSERT_FALSE(WriteFileToDisk(target, "old samples\n"));
    // The reader is opened before the move but read only after it, so the text it gives shows what
    // an already open handle sees.
    UniqueFile reader = OpenFile(target, "rb");
    ASSERT_TRUE(reader) << FileErrorText("Cannot open", target, errno);

    const std::filesystem::path staged = folder / "FILE0001.000.part";
    ASSERT_FALSE(WriteFileToDisk(staged, "new samples\n"));
    const std::error_code ec = MoveIntoPlace(staged, target);

    EXPECT_EQ(ReadAll(reader.get()), "old samples\n");
#ifdef _WIN32
    EXPECT_TRUE(ec);
    // The handle is closed before both files are opened again by name, so the checks below see
    // what is on disk.
    reader.reset();
    EXPECT_EQ(ReadFile(target), "old samples\n");
    EXPECT_EQ(ReadFile(staged), "new samples\n");
#else
    ASSERT_FALSE(ec) << ec.message();
    EXPECT_EQ(ReadFile(target), "new samples\n");
    EXPECT_FALSE(std::filesystem::exists(staged));
#endif
}

// The source does not exist, so the move must report an error and must not have removed or emptied
// the target beforehand.
TEST(MoveIntoPlace, AFailedReplaceLeavesTheTargetAsItWas) {
    const test::TempFolder folder;
    const std::filesystem::path target = folder / "HALVANE.INI";
    ASSERT_FALSE(WriteFileToDisk(target, "[Display]\n"));
    EXPECT_TRUE(MoveIntoPlace(folder / "missing.tmp", target));
    EXPECT_EQ(ReadFile(target), "[Display]\n");
}

// The path mixes accented Latin letters and Japanese, so a step that went through a single ANSI
// code page could lose some of them. The last check takes the path to text and back without
// change.
TEST(MoveIntoPlace, WorksInFoldersWithCharactersOutsideAnyCodePage) {
    const test::TempFolder folder;
    const std::filesystem::path inner =
        folder.Path() / PathFromText("Données Ålesund") / PathFromText("Øresund 東京");
    std::filesystem::create_directories(inner);
    const std::filesystem::path target = inner / PathFromText("Profil ß.000");
    ASSERT_FALSE(WriteFileToDisk(target, "a"));
    const std::filesystem::path staged = inner / PathFromText("Profil ß.000.tmp");
    ASSERT_FALSE(WriteFileToDisk(staged, "b"));
    ASSERT_FALSE(MoveIntoPlace(staged, target));
    EXPECT_EQ(ReadFile(target), "b");
    EXPECT_EQ(PathFromText(PathText(target)), target);
}

TEST(FileNames, AreComparedAsTheFileSystemComparesThem) {
    struct Case {
        const char* a;
        const char* b;
        bool sameOnWindows;
    };
    // Windows ignores case, for accented letters too. The final dot still counts as a difference
    // on every platform, although Windows itself drops it when opening a file.
    const Case cases[] = {
        {"FILE0001.001", "FILE0001.001", true}, {"FILE0001.001", "file0001.001", true},
        {"Données.000", "DONNÉES.000", true},   {"FILE0001.001", "FILE0001.002", false},
        {"FILE0001.", "FILE0001", false},
    };
    for (const Case& c : cases) {
#ifdef _WIN32
        const bool expected = c.sameOnWindows;
#else
        // Elsewhere names are equal only byte for byte.
        const bool expected = std::string(c.a) == c.b;
#endif
        EXPECT_EQ(SameFileName(c.a, c.b), expected) << c.a << " / " << c.b;
    }
}

TEST(OpenFile, RefusesDevicesInEveryMode) {
#ifdef _WIN32
    const test::TempFolder folder;
    // Windows reserves these names in any folder, in upper or lower case and even with an
    // extension.
    for (const char* name : {"NUL", "COM1", "aux.txt", "Con", "LPT1.000"}) {
        for (const char* mode : {"rb", "wb", "ab"}) {
            // Cleared each time, so an error code left by the round before cannot supply the
            // expected message.
            errno = 0;
            EXPECT_FALSE(OpenFile(folder / name, mode)) << name << " " << mode;
            EXPECT_NE(FileErrorText("Cannot open", folder / name, errno).find("device"), std::string::npos)
                << name;
        }
    }
    EXPECT_TRUE(OpenFile(folder / "COM10.txt", "wb")) << "COM10 is an ordinary name";
#else
    errno = 0;
    EXPECT_FALSE(OpenFile("/dev/null", "rb"));
    EXPECT_NE(FileErrorText("Cannot open", "/dev/null", errno).find("device"), std::string::npos);
#endif
}

TEST(Environment, IsReadAsUtf8Text) {
    const std::string value = "C:/Données/Øresund 東京";
#ifdef _WIN32
    // Windows keeps the environment in UTF-16, so the value is set through the wide call and must
    // come back as the same UTF-8 bytes.
    ASSERT_EQ(_wputenv_s(L"HALVANE_TEST_TEXT", PathFromText(value).wstring().c_str()), 0);
#else
    ASSERT_EQ(setenv("HALVANE_TEST_TEXT", value.c_str(), 1), 0);
#endif
    EXPECT_EQ(EnvironmentText("HALVANE_TEST_TEXT"), value);
    // A variable that is not set gives no value, which callers can tell from an empty one.
    EXPECT_EQ(EnvironmentText("HALVANE_TEST_NEVER_SET"), std::nullopt);
}

} // namespace
} // namespace halvane
