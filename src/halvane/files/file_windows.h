#pragma once
// The file windows of the instrument program: translation of uploaded logged files from
// the start page's "Translate" (several files, numbered in the order chosen, with
// progress and Cancel), and the "File Conversion" page of "Modify File". One object
// keeps what they share: the dialogs made once, the lines-per-part choice and the
// values the last conversion stored.

#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

#include "app/conversion_page_rules.h"
#include "app/operation_gate.h"
#include "core/date_time.h"
#include "halvane/files/conversion_page.h"
#include "halvane/files/file_dialogs.h"
#include "halvane/files/translate_dialogs.h"
#include "halvane/files/translate_progress.h"
#include "halvane/main_form.h"
#include "translate/translate_file.h"

namespace halvane::gui {

struct FileWindowOptions {
    // Unset: message boxes and file dialogs of the main window.
    std::optional<FileWindowDialogs> Dialogs;
    // Unset: the PC clock ("Set Date / Time" is prefilled with it; the Neptune header).
    std::shared_ptr<const Clock> ClockSource;
    // The "Translate File Size" choice and lines per part to follow, such as the upload
    // state's (it must outlive the file windows); unset: kept here.
    TranslateSettings* SharedTranslateSettings = nullptr;
    // The program's "an operation is running": a translation or conversion is refused
    // while an instrument operation holds it, and holds it while it runs. Unset: none.
    app::OperationGate* Gate = nullptr;
};

struct TranslationBatch {
    std::vector<TranslateResult> Results; // one per file tried, in order
    bool Cancelled = false;               // the operator pressed Cancel
    bool Refused = false;                 // another operation was running
};

class FileWindows {
public:
    explicit FileWindows(FileWindowOptions options = {});
    ~FileWindows();
    FileWindows(const FileWindows&) = delete;
    FileWindows& operator=(const FileWindows&) = delete;

    // The upload window's "Translate File Size" choice and the lines last chosen; the
    // upload window shares them.
    TranslateSettings& Settings() {
        return options_.SharedTranslateSettings ? *options_.SharedTranslateSettings : settings_;
    }

    // Translates `files` one after another, numbered 1, 2, 3 ... in the list's order.
    TranslationBatch TranslateFiles(TMainForm& form, const QStringList& files);

    // The start page's "Translate": the "Binary Files" dialog (several files, in the
    // order they were picked), then TranslateFiles.
    TranslationBatch ChooseAndTranslate(TMainForm& form);

    // "Modify File": the "File Conversion" page for `file` as a child window.
    TSetup9* OpenConversionPage(TMainForm& form, const QString& file);
    // What the last "Convert" stored.
    const std::optional<app::StoredConversion>& LastConversion() const { return lastConversion_; }

    // Made at first use, then only shown and hidden.
    TSelectFileSize& SizeDialog(QWidget* parent);
    TSetDateTime& DateTimeDialog(QWidget* parent);
    TConvertComplete& ConvertComplete(QWidget* parent);
    // The progress window while a translation runs, otherwise null.
    TTranslateProgress* Progress() const { return progress_; }

    FileWindowDialogs DialogsFor(QWidget* parent) const;
    const Clock& ClockSource() const { return *clock_; }

private:
    bool Convert(TMainForm& form, TSetup9& page, const app::ConversionPageValues& values);

    FileWindowOptions options_;
    std::shared_ptr<const Clock> clock_;
    TranslateSettings settings_;
    std::optional<app::StoredConversion> lastConversion_;
    QPointer<TSelectFileSize> sizeDialog_;
    QPointer<TSetDateTime> dateTimeDialog_;
    QPointer<TConvertComplete> convertComplete_;
    QPointer<TTranslateProgress> progress_;
};

// Fills the "Modify File" hook; the start page's "Translate" calls TranslateFiles of the
// object returned.
std::shared_ptr<FileWindows> AddFileWindowHooks(MainFormHooks& hooks, FileWindowOptions options = {});

} // namespace halvane::gui
