#pragma once
// Where the program keeps its files: a program folder with "Setup" (settings file),
// "Data" (recordings and uploads) and "Manuals".

#include <filesystem>
#include <optional>
#include <string>

namespace halvane {

struct ProgramFolders {
    std::filesystem::path Root;

    std::filesystem::path Setup() const { return Root / "Setup"; }
    std::filesystem::path Data() const { return Root / "Data"; }
    std::filesystem::path Manuals() const { return Root / "Manuals"; }
    std::filesystem::path SettingsFile() const { return Setup() / "HALVANE.INI"; }

    // HALVANE_HOME when given (tests always set it), otherwise "C:\Ostrevan Software\Halvane"
    // on Windows and "~/Ostrevan Software/Halvane" elsewhere.
    static ProgramFolders Locate();
    static ProgramFolders Locate(const std::optional<std::string>& halvaneHome,
                                 const std::optional<std::string>& home);

    // Creates "Setup", "Data" and "Manuals" when missing. Returns an error text naming the
    // folder and the reason, or an empty text.
    std::string CreateMissing() const;
};

} // namespace halvane
