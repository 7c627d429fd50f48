#pragma once
// Every call the upload window makes into the instrument and the program's state goes
// through this one interface, so the window does not care whether the main window's
// engine or an application session serves it (and tests can play the instrument).

#include <memory>
#include <set>
#include <vector>

#include "core/instrument_config.h"
#include "core/ui.h"
#include "transfer/memory_erase.h"
#include "transfer/memory_upload.h"
#include "transfer/upload_questions.h"
#include "translate/translate_questions.h"

namespace halvane::gui {

class TMainForm;

class UploadInstrument {
public:
    virtual ~UploadInstrument() = default;

    // The configuration read last: identity, memory figures and file table.
    virtual TInstrumentConfig& Config() = 0;
    // The read got no usable reply for the file table.
    virtual bool FileTableUnread() const = 0;
    // The operator's dialogs and status bar, as the engines use them.
    virtual Ui& Operator() = 0;

    // "Upload Files": receives the selected rows into the folder of `state`.
    virtual UploadResult Upload(const std::vector<UploadListRow>& rows, const std::set<int>& selected,
                                UploadState& state, UploadQuestions& questions,
                                TranslateQuestions& translateQuestions, UploadObserver& observer) = 0;
    // "Erase Memory": both confirmations, the erase, the read that follows.
    virtual EraseResult Erase(EraseProgress& progress) = 0;
    // Asks the running transfer (or translation) to stop at its next wait.
    virtual void RequestStop() = 0;
    // Forgets a stop request that came too late to stop anything.
    virtual void ClearStopRequest() = 0;
};

// The main window's engine and state.
std::unique_ptr<UploadInstrument> MainFormInstrument(TMainForm& form);

} // namespace halvane::gui
