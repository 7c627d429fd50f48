/*
 * Creates the upload, file and wizard windows, links them to each other and hands their hooks to
 * the main window in one call at the end.
 */
#include "halvane/program/program_windows.h"

namespace halvane::gui {

ProgramWindows AddProgramWindows(TMainForm& form, const std::filesystem::path& dataFolder,
                                 FileWindowOptions fileOptions) {
    ProgramWindows windows;
    MainFormHooks hooks;
    windows.Uploads = std::make_shared<UploadWindows>(dataFolder);
    // Has to be set before the file windows receive their options. It points into the upload
    // windows' state, which must therefore live as long as it is used.
    fileOptions.SharedTranslateSettings = &windows.Uploads->State().Translate;
    windows.Files = AddFileWindowHooks(hooks, fileOptions);
    windows.Uploads->SetFileWindows(windows.Files);
    AddUploadWindowHooks(hooks, windows.Uploads);
    WizardHooks wizardHooks;
    wizardHooks.Translate = [files = windows.Files](TMainForm& main) { files->ChooseAndTranslate(main); };
    windows.Wizards = new TWizards(form, wizardHooks);
    windows.Wizards->AddTo(hooks);
    form.SetHooks(hooks);
    return windows;
}

} // namespace halvane::gui
