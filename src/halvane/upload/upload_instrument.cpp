#include "halvane/upload/upload_instrument.h"

#include "halvane/main_form.h"

namespace halvane::gui {
namespace {

class MainFormUploadInstrument final : public UploadInstrument {
public:
    explicit MainFormUploadInstrument(TMainForm& form) : form_(form) {}

    TInstrumentConfig& Config() override { return form_.State().Instrument.Config; }
    bool FileTableUnread() const override { return form_.State().FieldsNotRead.count("FileTable") != 0; }
    Ui& Operator() override { return form_.OperatorUi(); }

    UploadResult Upload(const std::vector<UploadListRow>& rows, const std::set<int>& selected,
                        UploadState& state, UploadQuestions& questions,
                        TranslateQuestions& translateQuestions, UploadObserver& observer) override {
        MemoryUpload run(form_.Operations().Engine(), state, questions, translateQuestions, &observer);
        return run.Run(rows, selected);
    }

    EraseResult Erase(EraseProgress& progress) override {
        return EraseInstrumentMemory(form_.Operations().Engine(), &progress);
    }

    void RequestStop() override { form_.State().Instrument.Link.AbortRequested = 1; }
    void ClearStopRequest() override { form_.State().Instrument.Link.AbortRequested = 0; }

private:
    TMainForm& form_;
};

} // namespace

std::unique_ptr<UploadInstrument> MainFormInstrument(TMainForm& form) {
    return std::make_unique<MainFormUploadInstrument>(form);
}

} // namespace halvane::gui
