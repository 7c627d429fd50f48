#include "halvane/files/file_windows.h"

#include <QApplication>
#include <QFileInfo>

#include "acquisition/file_io.h"
#include "app/translate_dialog_rules.h"
#include "halvane/files/dialog_translate_questions.h"
#include "translate/output_names.h"
#include "translate/survey_convert.h"

namespace halvane::gui {
namespace {

class FormStatus final : public StatusSink {
public:
    explicit FormStatus(TMainForm& form) : form_(form) {}
    void SetStatus(int panel, const std::string& text) override {
        form_.SetPanelText(panel, QString::fromStdString(text));
    }

private:
    TMainForm& form_;
};

QString FileNameOf(const std::filesystem::path& path) {
    return PathToQString(path.filename());
}

QString PartsText(const std::vector<std::filesystem::path>& parts) {
    if (parts.empty()) {
        return QString();
    }
    QString text = PathToQString(parts.front());
    if (parts.size() > 1) {
        text += QStringLiteral(" and %1 more parts").arg(parts.size() - 1);
    }
    return text;
}

} // namespace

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
    if (files.isEmpty() || progress_) {
        return batch; // nothing chosen, or a translation is already running
    }
    int& abortRequested = form.State().Instrument.Link.AbortRequested;
    const FileWindowDialogs dialogs = DialogsFor(&form);
    DialogTranslateQuestions questions(dialogs, SizeDialog(&form), DateTimeDialog(&form));
    FormStatus status(form);
    std::unique_ptr<TTranslateProgress> window(new TTranslateProgress(&form, [&abortRequested] {
        abortRequested = 1; // the translator stops before its next record
    }));
    progress_ = window.get();
    window->show();

    const int count = static_cast<int>(files.size());
    int ordinal = 0;
    std::string fileName;
    questions.OnProgress = [&](std::int64_t records, std::int64_t bytesRead, std::int64_t bytesTotal) {
        const std::string text =
            app::TranslationProgressText(ordinal, count, fileName, records, bytesRead, bytesTotal);
        form.SetPanelText(0, QString::fromStdString(text));
        window->ShowProgress(QStringLiteral("%1 records").arg(records),
                             app::ProgressPercent(bytesRead, bytesTotal));
    };
    // The progress window is modal: the operator can reach its Cancel and nothing else.
    questions.OnLetMessagesRun = [] { QCoreApplication::processEvents(); };

    for (const QString& file : files) {
        ++ordinal;
        const std::filesystem::path binary = QStringToPath(file);
        fileName = PathText(binary.filename());
        window->ShowFile(ordinal, count, FileNameOf(binary));
        TranslateEnvironment env{
            status,         questions, *clock_, form.State().Instrument.Config, form.Folders().Data(),
            &abortRequested};
        TranslateResult result = TranslateFile(binary, ordinal, Settings(), env);
        // A Cancel that came after the last record must not stop the next sequence.
        abortRequested = 0;
        QString text;
        switch (result.outcome) {
        case TranslateOutcome::Completed: {
            ChannelStore& store = form.State().Instrument.Store;
            store.ConductivityModuleFitted = result.conductivityModuleFitted ? 1 : 0;
            store.Address49Fitted = result.address49Fitted ? 1 : 0;
            text = QStringLiteral("%1: %2 records translated to %3")
                       .arg(FileNameOf(binary))
                       .arg(result.records)
                       .arg(PartsText(result.parts));
            break;
        }
        case TranslateOutcome::Cancelled:
            text = QString::fromStdString(result.message);
            break;
        case TranslateOutcome::Aborted:
            text = QStringLiteral("Translation of %1 cancelled: %2 records written")
                       .arg(FileNameOf(binary))
                       .arg(result.records);
            if (!result.parts.empty()) {
                text += QStringLiteral(" to ") + PartsText(result.parts);
            }
            break;
        case TranslateOutcome::Failed:
            text = FileNameOf(binary) + QStringLiteral(": ") + QString::fromStdString(result.message);
            dialogs.ShowError(text);
            break;
        }
        form.SetPanelText(0, text);
        const bool stop = result.outcome == TranslateOutcome::Aborted || window->CancelRequested();
        batch.Results.push_back(std::move(result));
        if (stop) {
            batch.Cancelled = true;
            break;
        }
    }
    progress_ = nullptr;
    window->hide();
    return batch;
}

TranslationBatch FileWindows::ChooseAndTranslate(TMainForm& form) {
    const QStringList files = DialogsFor(&form).ChooseBinaryFiles(PathToQString(form.Folders().Data()));
    return TranslateFiles(form, files);
}

TSetup9* FileWindows::OpenConversionPage(TMainForm& form, const QString& file) {
    QPointer<TMainForm> owner(&form);
    auto* page =
        new TSetup9(QStringToPath(file), [this, owner](TSetup9& p, const app::ConversionPageValues& v) {
            return owner ? Convert(*owner, p, v) : false;
        });
    form.AddChildWindow(page);
    return page;
}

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
    config.LocalLatitude = stored->latitude;

    const std::filesystem::path& input = page.File();
    if (const auto notData = app::RefuseNonDataFile(input)) {
        const QString text = QString::fromStdString(*notData);
        form.SetPanelText(0, text);
        dialogs.ShowError(text);
        return false;
    }
    FormStatus status(form);
    DialogTranslateQuestions questions(dialogs, SizeDialog(&form), DateTimeDialog(&form));
    ConvertEnvironment env{status, questions, *clock_, config, form.Folders().Data()};
    const ConversionResult result = ConvertSurveyFile(stored->format, input, stored->options, env);
    const QString name = FileNameOf(input);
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
    if (!result.soundVelocityInstrument) {
        dialogs.ShowMessage(QStringLiteral("File Conversion"),
                            name +
                                QStringLiteral(" is not from a sound-velocity instrument: only the header "
                                               "lines were written to ") +
                                PathToQString(result.output));
    } else if (result.records > 0 || result.invalidLines == 0) {
        form.SetPanelText(0, QStringLiteral("%1: %2 records converted to %3")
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
    auto windows = std::make_shared<FileWindows>(std::move(options));
    hooks.ModifyFile = [windows](TMainForm& form, const QString& file) {
        windows->OpenConversionPage(form, file);
    };
    return windows;
}

} // namespace halvane::gui
