/*
 * Registers the files, upload and erase subcommands and runs each one as a console session: check
 * the options, connect, work on the logger memory, print the result. The Add functions only bind
 * options; the work sits in callbacks that CLI11 runs once the command line is parsed. Questions
 * that an upload or a translation would put to a person are answered from flags by two small
 * classes, and a third prints progress as files arrive. Results leave through context.out,
 * context.err and context.exitCode, so a callback that ends early needs its exit code set before
 * it returns.
 */
#include "cli/upload_commands.h"

#include <algorithm>
#include <charconv>
#include <iomanip>
#include <memory>

#include "app/upload_operation.h"
#include "cli/instrument_connection.h"
#include "core/text_escape.h"
#include "platform/stop_signals.h"
#include "transfer/upload_names.h"

namespace halvane::cli {
namespace {

// Nobody is there to answer: existing files are replaced only with --yes-to-all,
// otherwise left alone.
class OptionUploadQuestions final : public UploadQuestions {
public:
    explicit OptionUploadQuestions(bool yesToAll) : yesToAll_(yesToAll) {}
    // The path goes unused: the flag gives the same answer for every file.
    ExistingFileChoice AskExistingFile(const std::string&) override {
        return yesToAll_ ? ExistingFileChoice::OverwriteAll : ExistingFileChoice::Skip;
    }

private:
    bool yesToAll_;
};

// Translations: default part size, the start time the dialog would offer, and an existing
// text file replaced only with --yes-to-all.
class OptionTranslateQuestions final : public TranslateQuestions {
public:
    explicit OptionTranslateQuestions(bool replace) : replace_(replace) {}
    bool ConfirmOverwrite(const std::string&) override { return replace_; }
    // There is nobody to type another name, so the answer is nullopt whatever paths are passed.
    std::optional<std::filesystem::path> ChooseSaveName(const std::filesystem::path&,
                                                        const std::filesystem::path&) override {
        return std::nullopt;
    }
    std::string AskStartTime(const std::string& prefilled) override { return prefilled; }
    // Handing the current figure back keeps the part size as it is, whatever the size estimate
    // says.
    int ChooseLinesPerFile(const FileSizeEstimate&, int currentLines) override { return currentLines; }

private:
    bool replace_;
};

// One line when a file starts and one when it is done (with its translation).
class ProgressPrinter final : public UploadObserver {
public:
    // With `verbose`, the progress of each transfer is shown on `err` in quarters.
    ProgressPrinter(std::ostream& out, std::ostream& err, bool verbose)
        : out_(out), err_(err), verbose_(verbose) {}

    // endl flushes, so the line is visible while the transfer is still running. The quarter count
    // returns to 0 because one printer serves the whole upload; otherwise a file following a
    // finished one would show no progress.
    void OnFileStarting(const UploadFileReport& file) override {
        out_ << EscapeControls(file.entryName) << ": receiving" << std::endl;
        quartersShown_ = 0;
    }

    void OnProgress(std::uint64_t received, std::optional<std::uint64_t> total) override {
        // Without a total there is no fraction to show, and a total of 0 would be a division by
        // zero below.
        if (!verbose_ || !total || *total == 0) {
            return;
        }
        // Integer division rounds down: 600 of 1000 bytes gives 2400 / 1000 = 2. The cap of 4
        // holds even if more bytes arrive than the total announced.
        const int quarters = static_cast<int>(std::min<std::uint64_t>(4, received * 4 / *total));
        // A line appears only when a higher quarter is reached, so many small steps give at most
        // four lines per file, and a jump from 10% to 80% gives just one.
        if (quarters > quartersShown_) {
            quartersShown_ = quarters;
            err_ << "  " << received << " of " << *total << " bytes" << std::endl;
        }
    }

    void OnFileDone(const UploadFileReport& file) override {
        using Status = UploadFileReport::Status;
        // Escaped once here; the result labels each line about this file, including those of
        // PrintTranslation.
        const std::string name = EscapeControls(file.entryName);
        switch (file.status) {
        case Status::Received:
            out_ << name << ": " << (file.appended ? "appended " : "received ") << file.bytes << " bytes -> "
                 << file.file.string() << '\n';
            // An empty note, like an empty header path below, means there is nothing to tell, and
            // its line is left out.
            if (!file.nameNote.empty()) {
                out_ << name << ": named " << file.file.filename().string() << " (" << file.nameNote << ")\n";
            }
            if (!file.header.empty()) {
                out_ << name << ": header -> " << file.header.string() << '\n';
            }
            PrintTranslation(name, file);
            break;
        case Status::SkippedExisting:
            out_ << name << ": " << EscapeControls(file.message) << " (use --yes-to-all to replace it)\n";
            break;
        case Status::SkippedEmpty:
            out_ << name << ": skipped, the file is empty\n";
            break;
        // Any other status is described by the message it carries, so it still gets a line.
        default:
            out_ << name << ": " << EscapeControls(file.message) << '\n';
            break;
        }
        // The lines above end in a plain newline; this single flush shows them together before the
        // next file starts.
        out_.flush();
    }

private:
    void PrintTranslation(const std::string& name, const UploadFileReport& file) {
        // The result is optional and is dereferenced below, so a file without a translation has to
        // leave here.
        if (!file.translation) {
            return;
        }
        const TranslateResult& t = *file.translation;
        switch (t.outcome) {
        case TranslateOutcome::Completed:
            out_ << name << ": translated " << t.records << " records ->";
            // A translation may consist of several text files; they all go on the one line.
            for (const auto& part : t.parts) {
                out_ << ' ' << part.string();
            }
            out_ << '\n';
            break;
        // Reported as a declined overwrite, which is what ConfirmOverwrite answers without
        // --yes-to-all.
        case TranslateOutcome::Cancelled:
            out_ << name
                 << ": translation not written: its text file exists (use --yes-to-all to replace it)\n";
            break;
        default:
            out_ << name << ": translation failed: " << t.message << '\n';
            break;
        }
    }

    std::ostream& out_;
    std::ostream& err_;
    bool verbose_;
    int quartersShown_ = 0;
};

// The closing summary: every file this upload wrote, and how many files failed.
void PrintWrittenFiles(std::ostream& out, const UploadResult& result) {
    const std::vector<app::WrittenFile> written = app::WrittenFiles(result);
    out << "Files written: " << written.size() << '\n';
    for (const app::WrittenFile& file : written) {
        out << "  " << file.path.string();
        // A file without an entry name is listed by its path alone. Otherwise the bracket closes
        // right after the name or after ", appended".
        if (!file.entryName.empty()) {
            out << " (" << EscapeControls(file.entryName) << (file.appended ? ", appended)" : ")");
        }
        out << '\n';
    }
    if (result.failedFiles > 0) {
        out << "Failed: " << result.failedFiles << (result.failedFiles == 1 ? " file\n" : " files\n");
    }
}

void PrintMemory(std::ostream& out, const TInstrumentConfig& config) {
    out << "Memory Free: " << config.MemoryFree << '\n' << "Memory Fitted: " << config.MemoryTotal << '\n';
}

// Numbers are shown from 1, and these are the numbers --files expects; ParseFileNumbers turns them
// back into 0-based rows.
void PrintFileTable(std::ostream& out, const std::vector<UploadListRow>& rows) {
    if (rows.empty()) {
        out << "File table: empty\n";
        return;
    }
    out << "File table: " << rows.size() << (rows.size() == 1 ? " file\n" : " files\n");
    // setw holds for the next item only and is repeated for each column, while left and right stay
    // in force until changed. Header and rows have to use the same widths (5, 16, 10, two blanks,
    // 11, 10) or the columns drift apart.
    out << std::left << std::setw(5) << "No." << std::setw(16) << "File Name" << std::right << std::setw(10)
        << "File Size"
        << "  " << std::left << std::setw(11) << "File Date" << std::setw(10) << "File Time"
        << "Site Information\n";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const UploadListRow& r = rows[i];
        out << std::left << std::setw(5) << i + 1 << std::setw(16) << EscapeControls(r.name) << std::right
            << std::setw(10) << EscapeControls(r.size) << "  " << std::left << std::setw(11)
            << EscapeControls(r.date) << std::setw(10) << EscapeControls(r.time) << EscapeControls(r.site)
            << '\n';
    }
    // left would otherwise stay set on the caller's stream and affect whatever is printed with a
    // width later.
    out << std::right;
}

// Connects with `scope` (a read that lists the file table); false when that failed or
// the instrument has no logger memory (the message is printed and the status set).
bool ConnectToLogger(InstrumentConnection& connection, CliContext& context, ConnectScope scope) {
    // Connect is not tried when Prepare fails, and Operations() is used only once both have
    // succeeded.
    if (!connection.Prepare() || !connection.Connect(scope)) {
        return false;
    }
    const std::string refusal = connection.Operations().Logger().LoggerMemoryRefusal();
    // An empty text means there is no objection to using the logger memory.
    if (!refusal.empty()) {
        context.err << "Error: " << refusal << '\n';
        context.exitCode = kExitFailure;
        return false;
    }
    return true;
}

// Shows why a logger operation did not run or did not finish, and sets the status; false
// when there was nothing to show (it ran to its end).
bool ReportStopped(InstrumentConnection& connection, app::OperationStatus status, const std::string& refusal,
                   const char* what) {
    CliContext& context = connection.Context();
    switch (status) {
    case app::OperationStatus::Done:
        return false;
    case app::OperationStatus::LinkLost:
        // Only a port that is really gone gets the port exit code. A link lost with the port still
        // there takes the general message after the switch.
        if (connection.Operations().PortLost()) {
            context.err << "Error: the serial port went away: " << connection.Operations().PortLostReason()
                        << '\n';
            context.exitCode = kExitPortFailed;
            return true;
        }
        break;
    case app::OperationStatus::Refused:
        // A refusal that comes without a reason is put down to another operation running.
        context.err << "Error: " << (refusal.empty() ? "another operation is running" : refusal) << '\n';
        context.exitCode = kExitFailure;
        return true;
    default:
        break;
    }
    // `what` is a bare noun that completes the sentence: "upload" gives "Error: the upload was
    // stopped".
    context.err << "Error: the " << what << " was stopped\n";
    context.exitCode = kExitFailure;
    return true;
}

// The options live in a shared_ptr that the callback captures, because parsing fills them after
// this function has returned. `context` is captured by reference and must outlive the parse.
void AddFiles(CLI::App& app, CliContext& context) {
    auto options = std::make_shared<ConnectionOptions>();
    CLI::App* command =
        app.add_subcommand("files", "List the files in the instrument's memory, with memory free and fitted");
    AddConnectionOptions(*command, *options);
    command->callback([options, &context] {
        InstrumentConnection connection(context, *options);
        if (!ConnectToLogger(connection, context, ConnectScope::UploadRead)) {
            return;
        }
        app::InstrumentOperations& operations = connection.Operations();
        // Printed before the memory figures are checked, so the table is still shown when the
        // command goes on to end with a failure status.
        PrintFileTable(context.out, operations.Logger().LoggerFiles());
        if (!operations.Logger().MemoryFiguresRead()) {
            context.err << "Error: the instrument's memory figures could not be read (no usable reply)\n";
            context.exitCode = kExitFailure;
            return;
        }
        PrintMemory(context.out, connection.State().Config);
        context.exitCode = kExitOk;
    });
}

// Filled during parsing and read by the upload callback. `files` stays raw text because its
// numbers can be checked only against the table read from the instrument.
struct UploadOptions {
    ConnectionOptions connection;
    std::string files;
    bool all = false;
    std::string prefix = kDefaultFilePrefix;
    bool yesToAll = false;
};

// Called before a connection is made, so a mistake found here ends with the usage status without
// involving the instrument. An empty --files text counts as no choice.
bool CheckUploadOptions(const UploadOptions& options, CliContext& context) {
    if (options.files.empty() && !options.all) {
        context.err << "Error: choose the files: --files 1,3 or --all\n";
        context.exitCode = kExitUsage;
        return false;
    }
    // The problem text completes a sentence that starts with "--prefix"; an empty one means the
    // prefix is acceptable.
    if (const std::string problem = app::FilePrefixProblem(options.prefix); !problem.empty()) {
        context.err << "Error: --prefix " << problem << '\n';
        context.exitCode = kExitUsage;
        return false;
    }
    return true;
}

void AddUpload(CLI::App& app, CliContext& context) {
    auto options = std::make_shared<UploadOptions>();
    CLI::App* command = app.add_subcommand(
        "upload", "Receive files from the instrument's memory into Data/<serial number>/<ddMMyyyy>; "
                  "family-A files get a header file and are translated");
    AddConnectionOptions(*command, options->connection);
    CLI::Option* files =
        command->add_option("--files", options->files, "File numbers as \"files\" lists them, e.g. 1,3")
            ->type_name("N,N,...");
    // excludes makes CLI11 reject --all together with --files; CheckUploadOptions catches the case
    // where neither is given.
    command->add_flag("--all", options->all, "Every file in the table")->excludes(files);
    command->add_option("--prefix", options->prefix, "Replaces the first four characters of each name")
        ->type_name("TEXT");
    command->add_flag(
        "--yes-to-all", options->yesToAll,
        "Replace existing local files (the old ones are not kept); otherwise they are left alone");
    command->callback([options, &context] {
        if (!CheckUploadOptions(*options, context)) {
            return;
        }
        InstrumentConnection connection(context, options->connection);
        // Only what the upload needs is read: the settings of a whole read would cost
        // seconds and play no part in it.
        if (!ConnectToLogger(connection, context, ConnectScope::UploadRead)) {
            return;
        }
        app::InstrumentOperations& operations = connection.Operations();
        // `selected` holds 0-based indexes into this vector, so the same rows must be handed to
        // Upload along with it.
        const std::vector<UploadListRow> rows = operations.Logger().LoggerFiles();
        std::set<int> selected;
        if (options->all) {
            for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
                selected.insert(i);
            }
        } else {
            std::string error;
            // The upper limit is known only now that the table has been read, which is why a bad
            // list is a usage error found after connecting.
            const auto numbers = ParseFileNumbers(options->files, static_cast<int>(rows.size()), error);
            if (!numbers) {
                context.err << "Error: --files " << error << '\n';
                context.exitCode = kExitUsage;
                return;
            }
            selected = *numbers;
        }
        // Reached only by --all on an empty table: ParseFileNumbers returns at least one row or an
        // error.
        if (selected.empty()) {
            context.out << "The instrument's memory holds no files\n";
            context.exitCode = kExitOk;
            return;
        }

        UploadState upload(connection.Folders().Data());
        upload.FilePrefix = options->prefix;
        // One flag answers for both the received files and their translations.
        OptionUploadQuestions questions(options->yesToAll);
        OptionTranslateQuestions translateQuestions(options->yesToAll);
        ProgressPrinter printer(context.out, context.err, options->connection.verbose);
        // The lambda is called at once and exists to bound the life of stopSignals: it is
        // destroyed when Upload returns, before any result is reported.
        const app::LoggerUploadOutcome outcome = [&] {
            // Ctrl+C stops the transfer under way and clears the line for the instrument.
            StopSignals stopSignals([&operations] { operations.RequestAbort(); });
            return operations.Logger().Upload(rows, selected, upload, questions, translateQuestions, printer);
        }();
        const UploadResult& result = outcome.detail;
        // This has to come before ReportStopped, which ends the callback for any status but Done.
        // A run that is Done prints its list in the switch below, so the list never appears twice.
        if (outcome.status != app::OperationStatus::Done && !app::WrittenFiles(result).empty()) {
            PrintWrittenFiles(context.out, result); // what the stopped upload did keep
        }
        if (ReportStopped(connection, outcome.status, outcome.refusal, "upload")) {
            return;
        }
        // Done says only that the operation ran to its end; the upload's own outcome decides the
        // exit code from here.
        switch (result.outcome) {
        case UploadOutcome::Completed:
            PrintWrittenFiles(context.out, result);
            context.out << "Data Saved in " << result.folder.string() << '\n';
            // A completed upload can still give a failure status, so a calling script should look
            // at the exit code and not at the "Data Saved" line.
            context.exitCode = app::UploadSucceeded(result) ? kExitOk : kExitFailure;
            break;
        case UploadOutcome::NothingSelected:
            context.exitCode = kExitOk;
            break;
        case UploadOutcome::Cancelled:
        case UploadOutcome::Failed:
            // The engine has shown the reason.
            context.exitCode = kExitFailure;
            break;
        }
    });
}

void AddErase(CLI::App& app, CliContext& context) {
    auto options = std::make_shared<ConnectionOptions>();
    auto yes = std::make_shared<bool>(false);
    CLI::App* command = app.add_subcommand("erase", "Erase every file in the instrument's memory");
    AddConnectionOptions(*command, *options);
    command->add_flag("--yes", *yes, "Confirm: every file in the instrument's memory is lost");
    command->callback([options, yes, &context] {
        // Refused before a connection is made, so leaving out --yes cannot reach the instrument.
        if (!*yes) {
            context.err
                << "Error: erase deletes every file in the instrument's memory; give --yes to go ahead\n";
            context.exitCode = kExitUsage;
            return;
        }
        InstrumentConnection connection(context, *options);
        if (!ConnectToLogger(connection, context, ConnectScope::FullRead)) {
            return;
        }
        // --yes answers both confirmations.
        connection.Operator().SetAnswer(Answer::Yes);
        app::InstrumentOperations& operations = connection.Operations();
        const app::EraseOutcome outcome = operations.Logger().Erase();
        const bool portGone = outcome.status == app::OperationStatus::LinkLost && operations.PortLost();
        // Only a refusal or a lost port ends here. After any other stop the memory may already
        // have been erased, so the detail below is consulted instead of just reporting a stop.
        if ((outcome.status == app::OperationStatus::Refused || portGone) &&
            ReportStopped(connection, outcome.status, outcome.refusal, "erase")) {
            return;
        }
        const EraseResult& result = outcome.detail;
        const std::string problem = outcome.Problem();
        // Without confirmation the erase counts as failed, even when no problem text explains why.
        if (!result.Erased()) {
            context.err << "Error: " << (problem.empty() ? "the erase was not confirmed" : problem) << '\n';
            context.exitCode = kExitFailure;
            return;
        }
        context.out << "Memory erased\n";
        // The erase can succeed and a problem still be reported. Both are then printed, the status
        // is a failure, and the table is not shown.
        if (!problem.empty()) {
            context.err << "Error: " << problem << '\n';
            context.exitCode = kExitFailure;
            return;
        }
        PrintFileTable(context.out, operations.Logger().LoggerFiles());
        PrintMemory(context.out, connection.State().Config);
        context.exitCode = kExitOk;
    });
}

} // namespace

// Cuts the text at commas and gives up at the first bad item. Blanks around a number are dropped,
// and the set sorts and merges repeats, so "3, 1,3" gives {0, 2}. `error` is written only on
// failure.
std::optional<std::set<int>> ParseFileNumbers(std::string_view text, int count, std::string& error) {
    std::set<int> rows;
    std::size_t start = 0;
    // The test is <= so that an empty text or a trailing comma yields one last empty item, which
    // is refused below: "1," has size 2, and start reaches 2.
    while (start <= text.size()) {
        // Without a further comma find returns npos, the largest size_t, and min turns that into
        // the end of the text.
        const std::size_t end = std::min(text.find(',', start), text.size());
        std::string_view item = text.substr(start, end - start);
        while (!item.empty() && item.front() == ' ') {
            item.remove_prefix(1);
        }
        while (!item.empty() && item.back() == ' ') {
            item.remove_suffix(1);
        }
        int number = 0;
        const auto [ptr, ec] = std::from_chars(item.data(), item.data() + item.size(), number);
        // from_chars stops at the first character it cannot use, so "3x" is caught by ptr falling
        // short of the end. A number too large for int is caught by ec.
        if (item.empty() || ec != std::errc() || ptr != item.data() + item.size()) {
            error = "\"" + std::string(text) + "\" is not a list of file numbers such as 1,3";
            return std::nullopt;
        }
        // "0" and "-1" parse as numbers and are refused here. With a count of 0 no number passes.
        if (number < 1 || number > count) {
            error = "file " + std::to_string(number) + " is not in the table (" + std::to_string(count) +
                    (count == 1 ? " file)" : " files)");
            return std::nullopt;
        }
        rows.insert(number - 1);
        // Steps over the comma. For "1,3" start runs 0, 2, 4, and 4 is past the size of 3, which
        // ends the loop.
        start = end + 1;
    }
    return rows;
}

void AddUploadCommands(CLI::App& app, CliContext& context) {
    AddFiles(app, context);
    AddUpload(app, context);
    AddErase(app, context);
}

} // namespace halvane::cli
