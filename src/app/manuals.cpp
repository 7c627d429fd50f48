/*
 * Backs the "Manuals" menu with a fixed table and looks on disk at each call, keeping no state in
 * between. ManualMenuStateOf relies on LocateManual, where an empty error text is the sign that
 * the document is there. InstallProgramManual accepts the empty path FindShippedGuide can return
 * and then copies nothing.
 */
#include "app/manuals.h"

#include <string_view>
#include <system_error>

#include "acquisition/file_io.h"

namespace halvane::app {

// The position here sets the order, not the number in the action: "Manual7" comes before
// "Manual5".
const std::array<ManualEntry, 8> kManuals = {{
    {"Manual1", "Halvane", "Halvane.pdf", "Open|Opens Halvane Manual"},
    {"Manual2", "KORVA CTD", "KORVA CTD.pdf", "Open|Opens KORVA CTD Manual"},
    {"Manual3", "KORVA ECM", "KORVA ECM.pdf", "Open|Opens KORVA ECM Manual"},
    {"Manual4", "KORVA SVP", "KORVA SVP.pdf", "Open|Opens KORVA SVP Manual"},
    {"Manual7", "KORVA QRV2", "KORVA QRV2.pdf", "Open|Opens KORVA QRV2 Manual"},
    {"Manual5", "TALVERN CTD", "TALVERN CTD.pdf", "Open|Opens TALVERN CTD Manual"},
    {"Manual6", "TALVERN SVP", "TALVERN SVP.pdf", "Open|Opens Talvern SVP Manual"},
    {"Manual8", "VESK Series", "vesk products.pdf", "Open|Opens Vesk Series Manual"},
}};

ManualLocation LocateManual(const ProgramFolders& folders, const ManualEntry& entry) {
    ManualLocation location;
    location.Path = folders.Manuals() / PathFromText(entry.File);
    std::error_code ec;
    // With an error code the check returns false instead of throwing, so a folder that cannot be
    // read counts as a missing manual.
    if (!std::filesystem::is_regular_file(location.Path, ec)) {
        location.Error = "The manual \"" + std::string(entry.File) + "\" was not found in the folder \"" +
                         PathText(folders.Manuals()) + "\".";
    }
    return location;
}

ManualMenuState ManualMenuStateOf(const ProgramFolders& folders, const ManualEntry& entry) {
    ManualMenuState state;
    state.Enabled = LocateManual(folders, entry).Error.empty();
    if (state.Enabled) {
        const std::string_view hint = entry.Hint;
        // "Open|Opens Halvane Manual" gives "Opens Halvane Manual"; a hint without a bar is shown
        // whole.
        const std::size_t bar = hint.find('|');
        state.StatusHint = std::string(bar == std::string_view::npos ? hint : hint.substr(bar + 1));
    } else {
        state.StatusHint = "Not installed: copy \"" + std::string(entry.File) + "\" into \"" +
                           PathText(folders.Manuals()) + "\"";
    }
    return state;
}

std::filesystem::path FindShippedGuide(const std::filesystem::path& programDir,
                                       const std::filesystem::path& installedManuals) {
    std::error_code ec;
    for (const std::filesystem::path& folder : {programDir / "Manuals", programDir / installedManuals}) {
        const std::filesystem::path guide = folder / kProgramManualFile;
        if (std::filesystem::is_regular_file(guide, ec)) {
            // Folds ".." in the text alone, so "bin/../share" becomes "share" without following
            // symbolic links.
            return guide.lexically_normal();
        }
    }
    return {};
}

std::string InstallProgramManual(const ProgramFolders& folders, const std::filesystem::path& shippedGuide) {
    std::error_code ec;
    const std::filesystem::path target = folders.Manuals() / kProgramManualFile;
    // Anything already at the target stops the copy, even a folder of that name.
    if (std::filesystem::exists(target, ec) || !std::filesystem::is_regular_file(shippedGuide, ec)) {
        return {};
    }
    // A failure here needs no check of its own: the copy then fails too, and its reason is
    // reported.
    std::filesystem::create_directories(folders.Manuals(), ec);
    if (!std::filesystem::copy_file(shippedGuide, target, ec)) {
        return "Cannot copy the user guide to \"" + PathText(target) + "\": " + ec.message();
    }
    return {};
}

} // namespace halvane::app
