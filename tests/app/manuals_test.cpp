// Where the program finds the user guide it ships: beside the executable in a build tree,
// in the data folder of an installation; which entries of the Manuals menu can be opened.
#include "app/manuals.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/open_file.h"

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

TEST(ManualsMenu, OnlyDocumentsInTheManualsFolderCanBeOpenedTheOthersSayWhereTheyBelong) {
    const test::TempFolder root;
    ProgramFolders folders;
    folders.Root = root.Path();
    ASSERT_TRUE(folders.CreateMissing().empty());
    Touch(folders.Manuals() / "Halvane.pdf");
    Touch(folders.Manuals() / "vesk products.pdf");
    // A folder of a manual's name, and a file named as the menu (not the document), open nothing.
    std::filesystem::create_directories(folders.Manuals() / "KORVA CTD.pdf");
    Touch(folders.Manuals() / "KORVA ECM");

    std::vector<std::string> enabled;
    for (const ManualEntry& entry : kManuals) {
        const ManualMenuState state = ManualMenuStateOf(folders, entry);
        if (state.Enabled) {
            enabled.push_back(entry.MenuText);
            EXPECT_EQ(state.StatusHint,
                      std::string(entry.Hint).substr(std::string(entry.Hint).find('|') + 1));
        } else {
            EXPECT_NE(state.StatusHint.find('"' + std::string(entry.File) + '"'), std::string::npos)
                << state.StatusHint;
            EXPECT_NE(state.StatusHint.find(PathText(folders.Manuals())), std::string::npos)
                << state.StatusHint;
        }
    }
    EXPECT_EQ(enabled, (std::vector<std::string>{"Halvane", "VESK Series"}));

    Touch(folders.Manuals() / "KORVA ECM.pdf");
    EXPECT_TRUE(ManualMenuStateOf(folders, kManuals[2]).Enabled) << "a manual copied in later is offered";
}

} // namespace
} // namespace halvane::app
