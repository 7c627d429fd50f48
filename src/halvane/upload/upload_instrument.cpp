/*
 * Lets the upload window work on the main form's engine and state through the UploadInstrument
 * interface. Each call is passed on to the form; Upload and Erase also show a refusal to the
 * operator and then return the engine's detailed result to the caller.
 */
#include "halvane/upload/upload_instrument.h"

#include "halvane/main_form.h"

namespace halvane::gui {
namespace {

class MainFormUploadInstrument final : public UploadInstrument {
public:
    // The form is held by reference and not owned, so it must outlive this object.
    explicit MainFormUploadInstrument(TMainForm& form) : form_(form) {}

    TInstrumentConfig& Config() override { return form_.State().Instrument.Config; }
    bool FileTableUnread() const override { return form_.State().FieldsNotRead.count("FileTable") != 0; }
    Ui& Operator() override { return form_.OperatorUi(); }

    UploadResult Upload(const std::vector<UploadListRow>& rows, const std::set<int>& selected,
                        UploadState& state, UploadQuestions& questions,
                        TranslateQuestions& translateQuestions, UploadObserver& observer) override {
        const app::LoggerUploadOutcome outcome = form_.Operations().Logger().Upload(
            rows, selected, state, questions, translateQuestions, observer);
        // The notice comes first, but the detail is returned whatever the status was, so the
        // caller needs no separate path for a refusal.
        ShowRefusal(outcome.status, outcome.refusal);
        return outcome.detail;
    }

    EraseResult Erase(EraseProgress& progress) override {
        const app::EraseOutcome outcome = form_.Operations().Logger().Erase(&progress);
        ShowRefusal(outcome.status, outcome.refusal);
        return outcome.detail;
    }

    void RequestStop() override { form_.Operations().RequestAbort(); }
    void ClearStopRequest() override { form_.Operations().ClearAbort(); }

private:
    // The window checks the memory and the prefix itself first; what is left is another
    // operation holding the line.
    void ShowRefusal(app::OperationStatus status, const std::string& refusal) {
        // Only a refusal is reported here; how a started operation ended is left to the caller,
        // which gets the detail. An empty reason is replaced by the general busy text.
        if (status == app::OperationStatus::Refused) {
            form_.OperatorUi().ShowError(
                refusal.empty() ? "Busy: wait until the current operation has finished" : refusal);
        }
    }

    TMainForm& form_;
};

} // namespace

std::unique_ptr<UploadInstrument> MainFormInstrument(TMainForm& form) {
    return std::make_unique<MainFormUploadInstrument>(form);
}

} // namespace halvane::gui
