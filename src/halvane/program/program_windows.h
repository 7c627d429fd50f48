#pragma once
// The windows the main window opens besides its displays: the pages the operator is
// guided through, the file windows ("Modify File", the start page's "Translate") and the
// upload window. Wired once here, for the program and for the tests that drive it whole.

#include <filesystem>
#include <memory>

#include "halvane/files/file_windows.h"
#include "halvane/main_form.h"
#include "halvane/upload/upload_windows.h"
#include "halvane/wizards/wizards.h"

namespace halvane::gui {

struct ProgramWindows {
    TWizards* Wizards = nullptr; // a child of the main window
    std::shared_ptr<FileWindows> Files;
    std::shared_ptr<UploadWindows> Uploads;
};

// Gives `form` its wizard pages, file windows and upload window. Uploads go under
// `dataFolder`. `fileOptions` may bring the file windows' dialogs and clock (tests answer
// them); the upload window and the translations share one "Translate File Size" choice.
ProgramWindows AddProgramWindows(TMainForm& form, const std::filesystem::path& dataFolder,
                                 FileWindowOptions fileOptions = {});

} // namespace halvane::gui
