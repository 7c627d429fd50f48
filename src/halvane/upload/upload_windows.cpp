#include "halvane/upload/upload_windows.h"

#include <QTimer>

#include "app/translate_dialog_rules.h"
#include "halvane/files/dialog_translate_questions.h"

namespace halvane::gui {
namespace {

// The dialogs outlive the questions that refer to them.
// The file windows' dialogs, asked over the main window, with the progress in its status
// bar. (The forwarding base holds a reference to the questions below, built after it and
// asked nothing before.)
class FormTranslateQuestions final : public ForwardedTranslateQuestions {
public:
    FormTranslateQuestions(TMainForm& form, FileWindows& files)
        : ForwardedTranslateQuestions(questions_), dialogs_(files.DialogsFor(&form)),
          questions_(dialogs_, files.SizeDialog(&form), files.DateTimeDialog(&form)) {
        questions_.OnProgress = [&form](std::int64_t records, std::int64_t bytesRead,
                                        std::int64_t bytesTotal) {
            form.SetPanelText(0, QStringLiteral("Translating: %1 records (%2%)")
                                     .arg(records)
                                     .arg(app::ProgressPercent(bytesRead, bytesTotal)));
        };
    }

private:
    FileWindowDialogs dialogs_;
    DialogTranslateQuestions questions_;
};

} // namespace

UploadWindows::UploadWindows(std::filesystem::path dataFolder) : state_(std::move(dataFolder)) {}

UploadWindows::~UploadWindows() {
    delete complete_.data();
}

TUploadComplete& UploadWindows::CompletePage(TMainForm& form) {
    if (!complete_) {
        complete_ = new TUploadComplete(&form, [&form](const QUrl& url) {
            return form.Dialogs().OpenUrl ? form.Dialogs().OpenUrl(url) : false;
        });
    }
    return *complete_;
}

TMDIUpload* UploadWindows::Open(TMainForm& form) {
    if (!files_) {
        files_ = std::make_shared<FileWindows>(FileWindowOptions{{}, {}, &state_.Translate});
    }
    if (state_.DataFolder.empty()) {
        state_.DataFolder = form.Folders().Data();
        state_.UploadFolder = state_.DataFolder;
    }
    UploadWindowServices services;
    services.Instrument = MainFormInstrument(form);
    services.State = &state_;
    services.MakeTranslateQuestions = [this, &form]() -> std::unique_ptr<TranslateQuestions> {
        return std::make_unique<FormTranslateQuestions>(form, *files_);
    };
    services.ShowError = [&form](const QString& text) { form.Dialogs().ShowError(text); };
    // The window reports only how an upload or erase ended.
    services.SetStatus = [&form](int panel, const QString& text) {
        if (panel == 0) {
            form.ShowOutcome(text);
        } else {
            form.SetPanelText(panel, text);
        }
    };
    services.ShowComplete = [this, &form](const std::filesystem::path& folder) {
        CompletePage(form).ShowFor(folder);
    };
    auto self = std::make_shared<QPointer<TMDIUpload>>();
    services.Running = [this, self, &form](bool running) {
        running_ = running ? self->data() : nullptr;
        if (!running && closeFormWhenDone_) {
            // The upload has unwound: the main window's close can go ahead now.
            closeFormWhenDone_ = false;
            QTimer::singleShot(0, &form, [&form] { form.close(); });
        }
    };
    auto* window = new TMDIUpload(std::move(services));
    *self = window;
    form.AddChildWindow(window);
    window->ShowFileTable();
    return window;
}

bool UploadWindows::StopForClose(TMainForm& form) {
    if (!running_ || !running_->Running()) {
        return false;
    }
    if (closeFormWhenDone_) {
        return true; // asked and agreed already; the upload is stopping
    }
    if (form.Dialogs().Ask) {
        const QString question = QString::fromStdString(app::StopUploadQuestion(running_->Tally()));
        if (form.Dialogs().Ask(QStringLiteral("Halvane"), question, Buttons::YesNoDefaultNo) != Answer::Yes) {
            return true; // the upload goes on and so does the program
        }
        if (!running_ || !running_->Running()) {
            return false; // it ended while the question was open
        }
    }
    closeFormWhenDone_ = true;
    running_->RequestStop();
    if (TProtocolStatus* status = running_->ProtocolStatus()) {
        status->CancelButton()->setEnabled(false);
    }
    form.ShowOutcome(QStringLiteral("Stopping the upload before closing"));
    return true;
}

void AddUploadWindowHooks(MainFormHooks& hooks, const std::shared_ptr<UploadWindows>& windows) {
    hooks.UploadScreen = [windows](TMainForm& form) { windows->Open(form); };
    hooks.StopBeforeClose = [windows](TMainForm& form) { return windows->StopForClose(form); };
}

} // namespace halvane::gui
