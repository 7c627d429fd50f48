// The shared open path: regular files only for reading, without waiting on FIFOs, and
// error texts that name the file and the reason.

#include "core/open_file.h"

#include <cerrno>

#include <gtest/gtest.h>

#include "support/file_bytes.h"
#include "support/special_files.h"
#include "support/temp_folder.h"

namespace halvane {
namespace {

TEST(OpenFile, ReadsARegularFileAndNamesTheReasonForAMissingOne) {
    test::TempFolder dir;
    test::WriteFileBytes(dir / "a.000", "data");
    UniqueFile file = OpenFile(dir / "a.000", "rb");
    ASSERT_TRUE(file);
    // Larger than the file, so a count of 4 shows that the read stopped at the end of the data.
    char bytes[8] = {};
    EXPECT_EQ(std::fread(bytes, 1, sizeof bytes, file.get()), 4u);

    EXPECT_FALSE(OpenFile(dir / "missing.000", "rb"));
    // Saved at once, because building the paths and texts below may overwrite errno.
    const int error = errno;
    EXPECT_EQ(FileErrorText("Cannot open", dir / "missing.000", error),
              "Cannot open \"" + PathText(dir / "missing.000") + "\": No such file or directory");
}

// The regular-file rule must not reject a path that does not exist yet when the mode creates it.
TEST(OpenFile, WritingModesStillCreateFiles) {
    test::TempFolder dir;
    EXPECT_TRUE(OpenFile(dir / "new.txt", "wb"));
    EXPECT_TRUE(std::filesystem::exists(dir / "new.txt"));
}

#ifndef _WIN32

// A plain blocking open of a FIFO for reading waits until a writer appears, so the refusal has to
// come without such an open.
TEST(OpenFile, RefusesDirectoriesFifosAndDevicesWithoutWaiting) {
    test::TempFolder dir;
    std::filesystem::create_directory(dir / "d.000");
    test::MakeFifo(dir / "f.000");
    struct Case {
        std::filesystem::path path;
        int error;
        std::string reason;
    };
    // FIFOs and devices share EINVAL, whose system text would not tell them apart, so the reason
    // has to come from the file type.
    const Case cases[] = {
        {dir / "d.000", EISDIR, "it is a directory"},
        {dir / "f.000", EINVAL, "it is a FIFO (named pipe), not a regular file"},
        {"/dev/zero", EINVAL, "it is a device, not a regular file"},
        {"/dev/null", EINVAL, "it is a device, not a regular file"},
    };
    for (const Case& c : cases) {
        // make_pair takes errno by reference and copies it only after OpenFile has returned, so
        // the order in which the arguments are evaluated does not matter.
        const auto [opened, waitedOnFifo] = test::RunBesideFifo(
            dir / "f.000", [&] { return std::make_pair(OpenFile(c.path, "rb") != nullptr, errno); });
        EXPECT_FALSE(opened.first) << c.path;
        EXPECT_EQ(opened.second, c.error) << c.path;
        EXPECT_FALSE(waitedOnFifo) << c.path;
        EXPECT_EQ(NotRegularFileReason(c.path), c.reason);
        EXPECT_EQ(FileErrorText("Cannot open", c.path, opened.second),
                  "Cannot open \"" + PathText(c.path) + "\": " + c.reason);
    }
    // A missing path gets no reason of its own; its message carries the system's errno text, as in
    // the first test.
    EXPECT_EQ(NotRegularFileReason(dir / "missing"), "");
}

#endif

} // namespace
} // namespace halvane
