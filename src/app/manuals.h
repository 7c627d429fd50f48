#pragma once
// The "Manuals" menu: which document each entry opens, and where the program looks for it.

#include <array>
#include <filesystem>
#include <string>

#include "settings/program_folders.h"

namespace halvane::app {

struct ManualEntry {
    const char* Action;   // "Manual1" ...
    const char* MenuText; // "Halvane"
    const char* File;     // "Halvane.pdf"
    const char* Hint;     // short hint, "|", long hint for the status bar
};

// In menu order.
extern const std::array<ManualEntry, 8> kManuals;

// The program's own user guide, shipped with the program and copied into "Manuals".
inline constexpr const char* kProgramManualFile = "Halvane.pdf";

struct ManualLocation {
    std::filesystem::path Path;
    std::string Error; // the file is missing: names the file and the folder
};

ManualLocation LocateManual(const ProgramFolders& folders, const ManualEntry& entry);

// How an entry of the "Manuals" menu shows: only a document that is in the "Manuals"
// folder can be opened, so a missing one is greyed and its status hint says where it
// belongs. Looked at each time the menu opens, so a manual copied in later is offered.
struct ManualMenuState {
    bool Enabled = false;
    std::string StatusHint; // the long hint of an installed manual, else where to put it
};
ManualMenuState ManualMenuStateOf(const ProgramFolders& folders, const ManualEntry& entry);

// Where the user guide shipped with the program is found, given the folder of the
// running executable: beside it in a build tree, or in the data folder of an installation
// (`installedManuals` is that folder relative to the executable's, e.g.
// "../share/halvane/Manuals"). The first existing file wins; empty when there is none.
std::filesystem::path FindShippedGuide(const std::filesystem::path& programDir,
                                       const std::filesystem::path& installedManuals);

// Copies the shipped user guide into the "Manuals" folder when it is not there yet (an
// operator's own copy is never replaced). Returns an error text or an empty text; a
// missing source is no error (a build without the guide).
std::string InstallProgramManual(const ProgramFolders& folders, const std::filesystem::path& shippedGuide);

} // namespace halvane::app
