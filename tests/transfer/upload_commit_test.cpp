// Putting an uploaded file in place: a whole upload is never lost to a replace that fails.
#include "transfer/upload_file_sink.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/names_beside.h"
#include "core/open_file.h"
#include "support/file_bytes.h"
#include "support/temp_folder.h"

namespace halvane {
namespace {

TEST(CommitUpload, AReplaceThatFailsKeepsTheWholeUploadBesideAndNamesIt) {
    const test::TempFolder folder;
    const std::filesystem::path data = folder / "FILE0001.BIN";
    const std::filesystem::path header = folder / "FILE0001.HDR";
    // An old "file" that nothing can replace: a folder holding a file.
    std::filesystem::create_directories(data / "held");
    test::WriteFileBytes(StagingPath(data), "uploaded bytes");
    test::WriteFileBytes(StagingPath(header), "header text");

    const std::string error = CommitUpload(data, header, ExistingData::Replace);

    const std::filesystem::path keptData = NameBeside(data, ".new");
    const std::filesystem::path keptHeader = NameBeside(header, ".new");
    EXPECT_NE(error.find("FILE0001.BIN"), std::string::npos) << error;
    EXPECT_NE(error.find(PathText(keptData)), std::string::npos) << error;
    EXPECT_EQ(test::ReadFileBytes(keptData), "uploaded bytes");
    EXPECT_EQ(test::ReadFileBytes(keptHeader), "header text");
    EXPECT_TRUE(std::filesystem::is_directory(data / "held")) << "the older entry stays as it was";
    EXPECT_FALSE(std::filesystem::exists(header)) << "no header without its data file";
}

// On Windows any open handle (another program's, or this program's own reader) keeps the
// older file in place: the new one is kept beside it. POSIX replaces it.
TEST(CommitUpload, AnOldFileHeldOpenKeepsTheNewOneBesideOrIsReplaced) {
    const test::TempFolder folder;
    const std::filesystem::path data = folder / "FILE0002.BIN";
    test::WriteFileBytes(data, "old bytes");
    UniqueFile reader = OpenFile(data, "rb");
    ASSERT_TRUE(reader);
    test::WriteFileBytes(StagingPath(data), "new bytes");

    const std::string error = CommitUpload(data, {}, ExistingData::Replace);
    reader.reset();
#ifdef _WIN32
    EXPECT_NE(error.find(PathText(NameBeside(data, ".new"))), std::string::npos) << error;
    EXPECT_EQ(test::ReadFileBytes(NameBeside(data, ".new")), "new bytes");
    EXPECT_EQ(test::ReadFileBytes(data), "old bytes");
#else
    EXPECT_EQ(error, "");
    EXPECT_EQ(test::ReadFileBytes(data), "new bytes");
#endif
    EXPECT_FALSE(std::filesystem::exists(StagingPath(data)));
}

} // namespace
} // namespace halvane
