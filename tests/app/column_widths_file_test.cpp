// The scroll window's column widths file in a folder whose name has characters outside
// any code page, written whole or not at all.
#include "app/column_widths_file.h"

#include <gtest/gtest.h>

#include "core/open_file.h"
#include "support/file_bytes.h"
#include "support/temp_folder.h"

namespace halvane::app {
namespace {

TEST(ColumnWidthsFile, RoundTripsInAFolderNamedOutsideTheCodePage) {
    const test::TempFolder root;
    const std::filesystem::path setup = root.Path() / PathFromText("Données Øresund 東京") / "Setup";
    std::filesystem::create_directories(setup);
    const std::filesystem::path file = setup / "colsizes.ini";
    ASSERT_EQ(WriteColumnWidths(file, "Time Scroll", {{0, 120}, {3, 64}}), "");
    // Writing a second section must keep the first, so both are read back below, each with its own
    // columns.
    ASSERT_EQ(WriteColumnWidths(file, "Other", {{1, 80}}), "");
    EXPECT_EQ(ReadColumnWidths(file, "Time Scroll"), (std::map<int, int>{{0, 120}, {3, 64}}));
    EXPECT_EQ(ReadColumnWidths(file, "Other"), (std::map<int, int>{{1, 80}}));
    // The temporary name must be gone once the write has returned.
    EXPECT_FALSE(std::filesystem::exists(setup / "colsizes.ini.tmp"));
}

TEST(ColumnWidthsFile, AFileThatCannotBeReadIsNamedAndNotOverwritten) {
    const test::TempFolder root;
    const std::filesystem::path file = root / "colsizes.ini";
    // A directory under the file's name exists but cannot be read as a file, which brings about
    // the failure without changing permissions. The error has to name the path, and the directory
    // has to survive the attempt.
    std::filesystem::create_directory(file);
    const std::string error = WriteColumnWidths(file, "Time Scroll", {{0, 120}});
    EXPECT_NE(error.find("colsizes.ini"), std::string::npos) << error;
    EXPECT_TRUE(std::filesystem::is_directory(file));
}

} // namespace
} // namespace halvane::app
