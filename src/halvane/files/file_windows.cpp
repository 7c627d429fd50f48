/*
 * Runs translations and survey-format conversions for the main window and reports how they end in
 * its status panel or a message box. TranslateFiles hands a list of binaries to one batch, whose
 * callbacks update the progress window and report each file as it ends; OpenConversionPage makes a
 * page whose handler leads back to Convert. Both build a DialogTranslateQuestions on the stack
 * around dialogs that are kept between runs, and both pass on the same gate, so either can be
 * refused while another operation holds it.
 */
#include "halvane/files/file_windows.h"

#include <QApplication>
#include <QFileInfo>

#include "acquisition/file_io.h"
#include "app/survey_conversion.h"
#include "app/translate_batch.h"
#include "app/translate_dialog_rules.h"
#include "halvane/files/dialog_translate_questions.h"
#include "translate/output_names.h"

namespace halvane::gui {
namespace {

// Lets the translator and the converter write to the form's panels. It holds only a reference, so
// it is made on the stack for one run and must not outlive the form.
class FormStatus final : public StatusSink {
public:
    explicit FormStatus(TMainForm& form) : form_(form) {}
    void SetStatus(int panel, const std::string& text) override {
        form_.SetPanelText(panel, QString::fromStdString(text));
    }

private:
    TMainForm& form_;
};

// As the main window says when it refuses a command.
QString BusyText() {
    return QStringLiteral("Busy: wait until the current operation has finished");
}

QString FileNameOf(const std::filesystem::path& path) {
    return PathToQString(path.filename());
}

QString PartsText(const std::vector<std::filesystem::path>& parts) {
    if (parts.empty()) {
        return QString();
    }
    QString text = PathToQString(parts.front());
    // Three parts give the first path followed by " and 2 more parts"; a single part gives its
    // path alone.
    if (parts.size() > 1) {
        text += QStringLiteral(" and %1 more parts").arg(parts.size() - 1);
    }
    return text;
}

} // namespace

// clock_ is initialised from options_, not from the moved-from parameter, so options_ has to stay
// declared before clock_ in the class.
FileWindows::FileWindows(FileWindowOptions options)
    : options_(std::move(options)),
      clock_(options_.ClockSource ? options_.ClockSource : std::make_shared<SystemClock>()) {}

FileWindows::~FileWindows() {
    delete progress_.data();
}

FileWindowDialogs FileWindows::DialogsFor(QWidget* parent) const {
    return options_.Dialogs ? *options_.Dialogs : StandardFileWindowDialogs(parent);
}

TSelectFileSize& FileWindows::SizeDialog(QWidget* parent) {
    // The QPointer turns null when the parent deletes the dialog, and the next call then makes a
    // new one. While the dialog exists, `parent` is ignored. DateTimeDialog and ConvertComplete
    // work the same way.
    if (!sizeDialog_) {
        sizeDialog_ = new TSelectFileSize(parent);
    }
    return *sizeDialog_;
}

TSetDateTime& FileWindows::DateTimeDialog(QWidget* parent) {
    if (!dateTimeDialog_) {
        dateTimeDialog_ = new TSetDateTime(parent);
    }
    return *dateTimeDialog_;
}

TConvertComplete& FileWindows::ConvertComplete(QWidget* parent) {
    if (!convertComplete_) {
        convertComplete_ = new TConvertComplete(parent);
    }
    return *convertComplete_;
}

TranslationBatch FileWindows::TranslateFiles(TMainForm& form, const QStringList& files) {
    TranslationBatch batch;
    // progress_ doubles as the guard against re-entry: window messages run during a translation,
    // so a second call can arrive before the first returns. It gets an empty batch with Refused
    // still false.
    if (files.isEmpty() || progress_) {
        return batch; // nothing chosen, or a translation is already running
    }
    // DialogTranslateQuestions keeps a reference to this copy, so it has to be a named local,
    // declared first and living longer.
    const FileWindowDialogs dialogs = DialogsFor(&form);
    DialogTranslateQuestions questions(dialogs, SizeDialog(&form), DateTimeDialog(&form));
    FormStatus status(form);
    app::TranslateBatch translation({status, questions, *clock_, form.State().Instrument.Config, Settings(),
                                     form.Folders().Data(), &form.State().Instrument.Store, options_.Gate});
    std::unique_ptr<TTranslateProgress> window(new TTranslateProgress(&form, [&translation] {
        translation.RequestAbort(); // the translator stops before its next record
    }));
    progress_ = window.get();
    window->show();

    translation.OnFileStarted = [&](int ordinal, int count, const std::filesystem::path& binary) {
        window->ShowFile(ordinal, count, FileNameOf(binary));
    };
    translation.OnProgress = [&](const app::TranslateBatchProgress& p) {
        const std::string text = app::TranslationProgressText(
            p.Ordinal, p.Count, PathText(p.Binary->filename()), p.Records, p.BytesRead, p.BytesTotal);
        form.SetPanelText(0, QString::fromStdString(text));
        window->ShowProgress(QStringLiteral("%1 records").arg(p.Records),
                             app::ProgressPercent(p.BytesRead, p.BytesTotal));
    };
    // The progress window is modal: the operator can reach its Cancel and nothing else.
    questions.OnLetMessagesRun = [] { QCoreApplication::processEvents(); };
    translation.OnFileDone = [&](const app::TranslatedFile& file) {
        const TranslateResult& result = file.Result;
        const QString name = FileNameOf(file.Binary);
        QString text;
        // An abort still tells what was written, while Cancelled and Failed bring the translator's
        // own message. Only Failed opens an error box and passes true to ShowOutcome.
        switch (result.outcome) {
        case TranslateOutcome::Completed:
            text = QStringLiteral("%1: %2 records translated to %3")
                       .arg(name)
                       .arg(result.records)
                       .arg(PartsText(result.parts));
            break;
        case TranslateOutcome::Cancelled:
            text = QString::fromStdString(result.message);
            break;
        case TranslateOutcome::Aborted:
            text = QStringLiteral("Translation of %1 cancelled: %2 records written")
                       .arg(name)
                       .arg(result.records);
            if (!result.parts.empty()) {
                text += QStringLiteral(" to ") + PartsText(result.parts);
            }
            break;
        case TranslateOutcome::Failed:
            text = name + QStringLiteral(": ") + QString::fromStdString(result.message);
            dialogs.ShowError(text);
            break;
        }
        form.ShowOutcome(text, result.outcome == TranslateOutcome::Failed);
    };

    std::vector<std::filesystem::path> binaries;
    for (const QString& file : files) {
        binaries.push_back(QStringToPath(file));
    }
    app::TranslateBatchResult result = translation.Run(binaries);
    // Cleared before the window is destroyed at the end of the method, so Progress() gives null as
    // soon as the batch has ended.
    progress_ = nullptr;
    window->hide();
    for (app::TranslatedFile& file : result.Files) {
        batch.Results.push_back(std::move(file.Result));
    }
    batch.Refused = result.Refused;
    if (batch.Refused) {
        form.SetPanelText(0, BusyText());
    }
    batch.Cancelled = result.Stopped;
    return batch;
}

TranslationBatch FileWindows::ChooseAndTranslate(TMainForm& form) {
    // A cancelled open dialog gives an empty list, for which TranslateFiles returns an empty batch
    // at once.
    const QStringList files = DialogsFor(&form).ChooseBinaryFiles(PathToQString(form.Folders().Data()));
    return TranslateFiles(form, files);
}

TSetup9* FileWindows::OpenConversionPage(TMainForm& form, const QString& file) {
    // The page's handler follows the form through this QPointer and answers false once the form is
    // gone. It holds `this` as a plain pointer, so the FileWindows must outlive the page.
    QPointer<TMainForm> owner(&form);
    auto* page =
        new TSetup9(QStringToPath(file), [this, owner](TSetup9& p, const app::ConversionPageValues& v) {
            return owner ? Convert(*owner, p, v) : false;
        });
    form.AddChildWindow(page);
    return page;
}

// Returns true only for a completed conversion, which tells the page it is done; the earlier exits
// return false and leave it open. A refusal by the gate and an input that is not a data file are
// dealt with before the outcome is looked at.
bool FileWindows::Convert(TMainForm& form, TSetup9& page, const app::ConversionPageValues& values) {
    const FileWindowDialogs dialogs = DialogsFor(&form);
    std::string refused;
    const auto stored = app::ReadConversionPage(values, refused);
    if (!stored) {
        dialogs.ShowMessage(QStringLiteral("File Conversion"), QString::fromStdString(refused));
        return false;
    }
    // Every value is stored whatever the format; the latitude is the one the derived
    // sound velocity uses too.
    lastConversion_ = *stored;
    TInstrumentConfig& config = form.State().Instrument.Config;
    // Set before the conversion starts, so one that is then refused, cancelled or failed still
    // leaves the new latitude in the instrument's configuration.
    config.LocalLatitude = stored->latitude;

    const std::filesystem::path& input = page.File();
    FormStatus status(form);
    DialogTranslateQuestions questions(dialogs, SizeDialog(&form), DateTimeDialog(&form));
    ConvertEnvironment env{status, questions, *clock_, config, form.Folders().Data()};
    const app::SurveyConversion conversion =
        app::ConvertToSurveyFormat(stored->format, input, stored->options, env, options_.Gate);
    const QString name = FileNameOf(input);
    if (conversion.Refused) {
        form.SetPanelText(0, BusyText());
        return false;
    }
    if (conversion.NotDataFile) {
        const QString text = QString::fromStdString(*conversion.NotDataFile);
        form.SetPanelText(0, text);
        dialogs.ShowError(text);
        return false;
    }
    const ConversionResult& result = conversion.Result;
    switch (result.outcome) {
    case ConversionOutcome::Cancelled:
        form.SetPanelText(0, QString::fromStdString(result.message));
        return false;
    case ConversionOutcome::Failed: {
        const QString text = name + QStringLiteral(": ") + QString::fromStdString(result.message);
        dialogs.ShowError(text);
        return false;
    }
    case ConversionOutcome::Completed:
        break;
    }
    // A file from another kind of instrument is not treated as a failure: the operator is told
    // that only header lines were written, and the page still counts as done.
    if (!result.soundVelocityInstrument) {
        dialogs.ShowMessage(QStringLiteral("File Conversion"),
                            name +
                                QStringLiteral(" is not from a sound-velocity instrument: only the header "
                                               "lines were written to ") +
                                PathToQString(result.output));
    } else if (result.records > 0 || result.invalidLines == 0) {
        // Not shown for 0 records with, say, 5 invalid lines; 0 records and 0 invalid lines still
        // report "0 records converted". The completion dialog appears either way.
        form.ShowOutcome(QStringLiteral("%1: %2 records converted to %3")
                             .arg(name)
                             .arg(result.records)
                             .arg(PathToQString(result.output)));
    }
    // The result is said to be where it really went: beside the input or where the
    // save dialog put it.
    ConvertComplete(&form).ShowFor(result.output.parent_path());
    return true;
}

std::shared_ptr<FileWindows> AddFileWindowHooks(MainFormHooks& hooks, FileWindowOptions options) {
    // The hook's lambda shares ownership, so the object lives as long as the hook does even when
    // the caller drops the returned pointer.
    auto windows = std::make_shared<FileWindows>(std::move(options));
    hooks.ModifyFile = [windows](TMainForm& form, const QString& file) {
        windows->OpenConversionPage(form, file);
    };
    return windows;
}

} // namespace halvane::gui
