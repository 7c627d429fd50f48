// Where the program finds the user guide it ships: beside the executable in a build tree,
// in the data folder of an installation.
#include "app/manuals.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_folder.h"

namespace halvane::app {
namespace {

void Touch(const std::filesystem::path& file) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "%PDF-1.4\n";
}

TEST(ShippedGuide, FoundBesideTheProgramFirstThenInTheInstalledDataFolder) {
    const test::TempFolder root;
    const std::filesystem::path bin = root / "usr/bin";
    const std::filesystem::path installed = "../share/halvane/Manuals";
    std::filesystem::create_directories(bin);
    EXPECT_TRUE(FindShippedGuide(bin, installed).empty()) << "no guide anywhere";

    Touch(root / "usr/share/halvane/Manuals" / kProgramManualFile);
    EXPECT_EQ(FindShippedGuide(bin, installed), root / "usr/share/halvane/Manuals" / kProgramManualFile);

    Touch(bin / "Manuals" / kProgramManualFile);
    EXPECT_EQ(FindShippedGuide(bin, installed), bin / "Manuals" / kProgramManualFile);
}

TEST(ShippedGuide, AFolderWithTheGuidesNameIsNotAGuide) {
    const test::TempFolder root;
    std::filesystem::create_directories(root / "Manuals" / kProgramManualFile);
    EXPECT_TRUE(FindShippedGuide(root.Path(), "../share/halvane/Manuals").empty());
}

} // namespace
} // namespace halvane::app
