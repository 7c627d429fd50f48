#pragma once
// The guided pages of the instrument program: the start page, the comms wizard, the
// summary page, the setup wizard and the run pages, with the modal dialogs they show.
// Pages are MDI children of the main window; moving on opens the next page and then closes
// the current one, so one page is open at a time. The hooks let the program (or a test)
// put its own page in place of a step.

#include <QObject>
#include <QPointer>

#include <functional>

#include "app/setup_flow.h"
#include "halvane/main_form.h"

namespace halvane::gui {

class TCommunicate4;
class TCommunicate5;
class TWarning1;
class WizardPage;

struct WizardHooks {
    // "Translate" on the start page: choose binary files and translate them.
    std::function<void(TMainForm&)> Translate;
    // "Change Setup" on the summary page, in place of this program's own setup wizard.
    std::function<void(TMainForm&)> ChangeSetup;
    // "Run" on the summary page, in place of this program's own "Prepare to Run".
    std::function<void(TMainForm&)> Run;
};

class TWizards final : public QObject {
public:
    // Creates the reused dialogs ("Connect Communications Hardware", "Instrument Error!",
    // "Exit Display Screen Warning!") as children of the main window.
    explicit TWizards(TMainForm& form, WizardHooks hooks = {});
    ~TWizards() override;

    // Sets the main window's StartPage and CommsWizard hooks to these pages, and its clock
    // tick to refresh the "Time Setup" page (after any tick hook already set).
    void AddTo(MainFormHooks& hooks);
    void SetHooks(WizardHooks hooks);
    const WizardHooks& Hooks() const { return hooks_; }
    TMainForm& Form() { return form_; }

    // --- pages (each opens as the one page; `from`, if given, closes afterwards) -------
    void OpenStartPage(WizardPage* from = nullptr);
    void OpenSetupComPort(WizardPage* from = nullptr);
    void OpenCommunicate(WizardPage* from = nullptr);
    // `initialising`: the instrument reported a new power source.
    void OpenCommsFailed(WizardPage* from = nullptr, bool initialising = false);
    void OpenSummary(WizardPage* from = nullptr);
    void OpenChangeBaud(WizardPage* from = nullptr);
    void OpenRunPage(WizardPage* from = nullptr);
    void OpenSelfRecordingWarning(WizardPage* from = nullptr);
    // A page of the setup wizard; "Change Setup" opens its first page.
    void OpenSetupPage(app::SetupPage page, WizardPage* from = nullptr);
    // The wizard page currently open, if any.
    WizardPage* CurrentPage() const;

    // --- the main menu's "Comms Wizard" -------------------------------------------------
    // Asks with "Exit Display Screen Warning!"; "Next" clears the displays and the data
    // and opens the start page, "Back" leaves everything as it is.
    void CommsWizardCommand();
    void LeaveDisplayScreens();

    // --- the reused modal dialogs ---------------------------------------------------------
    TCommunicate4& HardwareDialog() { return *hardwareDialog_; }
    TCommunicate5& ErrorDialog() { return *errorDialog_; }
    TWarning1& ExitDisplayWarning() { return *exitWarning_; }
    // "Instrument Error!" when the read found errors, else "Connect Communications
    // Hardware" when the link modes had to be changed.
    void ShowReadProblems();
    int RunModal(QDialog& dialog);

    // An instrument operation other than a run is in progress; the wizard is not left then.
    bool OperationRunning() const;
    // A page's operation has returned: an abort asked for by closing the page is spent.
    void OperationEnded();

    // Closes every wizard page without the follow-ups a close by the operator has.
    void CloseAllPages();
    bool ClosingAll() const { return closingAll_; }

private:
    void Show(WizardPage* page, WizardPage* from);
    // A run started by "Direct Reading" has ended by itself (a lost port, a silent
    // instrument, a failed recording): the instrument is stopped and the operator told.
    void RunEnded(app::RunEnd end);

    TMainForm& form_;
    WizardHooks hooks_;
    TCommunicate4* hardwareDialog_ = nullptr;
    TCommunicate5* errorDialog_ = nullptr;
    TWarning1* exitWarning_ = nullptr;
    bool closingAll_ = false;
};

} // namespace halvane::gui
