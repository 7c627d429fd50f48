/*
 * Takes the chosen list rows from the instrument to stored and, for family A, translated files.
 * Run settles the folder first, then the local names, then passes the rows one by one to
 * UploadRow, which stages the header, sends the download command and hands over to Receive and
 * Translate. The folder and current names travel in state_, the names given per row in names_. A
 * new file takes its final name through CommitUpload, after its size has been checked. Rows leave
 * reports behind, from which Finish draws the closing message.
 */
#include "transfer/memory_upload.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <system_error>

#include "core/open_file.h"
#include "core/text_helpers.h"
#include "transfer/header_file.h"
#include "transfer/upload_file_sink.h"
#include "transfer/upload_names.h"
#include "transfer/zmodem_link_reception.h"

namespace halvane {
namespace {

// The compact series' interpreter takes the download command one character at a time and
// answers nothing until the whole line is in: there is no event to pace by.
constexpr int kCompactCommandPacingMs = 100;

// Makes `folder` (an existing one is fine) and checks that it can be entered.
std::string EnterFolder(const std::filesystem::path& folder, bool create) {
    std::error_code ec;
    if (create) {
        std::filesystem::create_directory(folder, ec);
        if (ec) {
            return "Cannot create folder " + PathText(folder) + ": " + ec.message();
        }
    }
    // Checked after creation as well, since the path may exist as something other than a folder.
    // The fallback text covers the case where the system reports no error but the path is no
    // directory.
    if (!std::filesystem::is_directory(folder, ec)) {
        return "Cannot enter folder " + PathText(folder) + ": " +
               (ec ? ec.message() : std::string("No such folder"));
    }
    return {};
}

} // namespace

std::vector<UploadListRow> BuildUploadList(TInstrumentConfig& config) {
    // This call must come first: it returns the instrument's own names while the table entries
    // read below already carry the numbered ones. Both are indexed alike, so original[i] belongs
    // to FileTable[i].
    const std::vector<std::string> original = NameUnnamedEntries(config);
    std::vector<UploadListRow> rows;
    rows.reserve(original.size());
    for (std::size_t i = 0; i < original.size(); ++i) {
        const FileTableEntry& e = config.FileTable[i];
        rows.push_back({e.FileName, original[i], e.SiteInfo, e.FileDate, e.FileTime, e.FileSize});
    }
    return rows;
}

// The position is 1-based here, unlike the row index used elsewhere. Position 3 with large blocks
// gives "#051;3;1;8" and CR LF.
std::string FamilyADownloadCommand(int position, bool largeBlocks) {
    return "#051;" + std::to_string(position) + (largeBlocks ? ";1;8" : ";0;1") + "\r\n";
}

std::string CompactDownloadCommand(const std::string& instrumentName) {
    return "$EXTZ;" + instrumentName + "\r\n";
}

bool UsesLargeBlocks(const TInstrumentConfig& config) {
    return config.CompactFamily != InstrumentFamily::Vesk && config.FskMode != "ON";
}

// The engine, the state and both question objects are held by reference and must outlive this
// object. The observer may be null, so it is tested before each use.
MemoryUpload::MemoryUpload(ProtocolEngine& engine, UploadState& state, UploadQuestions& questions,
                           TranslateQuestions& translateQuestions, UploadObserver* observer)
    : engine_(engine), ctx_(engine.Context()), state_(state), questions_(questions),
      translateQuestions_(translateQuestions), observer_(observer) {}

// Rates below 300, including 0, count as 300, which keeps the division defined. The line time is
// capped at 2^40 ms before it is multiplied, so the sum fits the signed result. For 300 bytes at
// rate 0 the line time is 300 * 10 * 1000 / 300 = 10000 ms and the limit 60000 + 4 * 10000 =
// 100000 ms.
std::int64_t TransferTimeLimitMs(std::uint64_t fileSize, int baudRate) {
    constexpr std::int64_t kHandshakeWaitMs = 60000;
    const std::uint64_t baud = static_cast<std::uint64_t>(std::max(baudRate, 300));
    const std::uint64_t lineMs = fileSize * 10 * 1000 / baud;
    return kHandshakeWaitMs + static_cast<std::int64_t>(std::min<std::uint64_t>(lineMs, 1ULL << 40) * 4);
}

UploadResult MemoryUpload::Run(const std::vector<UploadListRow>& rows, const std::set<int>& selected) {
    UploadResult result;
    // Positions outside the list are ignored, so a selection made up of nothing else counts as no
    // selection. The default outcome, NothingSelected, is then returned with no folder made.
    const bool anySelected = std::any_of(selected.begin(), selected.end(), [&rows](int p) {
        return p >= 0 && p < static_cast<int>(rows.size());
    });
    if (rows.empty() || !anySelected) {
        return result;
    }
    // Both values belong to one run: an earlier "overwrite all" must not carry over, and the
    // ordinals start at 1 again.
    overwriteAll_ = false;
    ordinal_ = 0;
    ctx_.ui.SetBusy(true);
    // The destructor ends the busy state on every way out of Run, including the early returns
    // below.
    struct NormalCursor {
        Ui& ui;
        ~NormalCursor() { ui.SetBusy(false); }
    } normalCursor{ctx_.ui};

    // Has to precede AssignNames, which looks for leftovers of interrupted uploads in the folder
    // chosen here.
    if (!PrepareFolder(result)) {
        return result;
    }
    result.folder = state_.UploadFolder;
    AssignNames(rows, selected);

    for (int p = 0; p < static_cast<int>(rows.size()); ++p) {
        if (selected.count(p) == 0) {
            continue;
        }
        const UploadListRow& row = rows[static_cast<std::size_t>(p)];
        long long size = 0;
        // A size that is no number ends the whole upload, not just this row. Reports of rows
        // already handled stay in the result.
        if (!ParseFileSize(row.size, size)) {
            result.outcome = UploadOutcome::Failed;
            result.message = "File " + row.name + ": '" + row.size + "' is not a valid integer value";
            ctx_.ui.ShowError(result.message);
            return result;
        }
        UploadFileReport report;
        report.row = p;
        report.entryName = row.name;
        if (size <= 0) {
            Skip(report, UploadFileReport::Status::SkippedEmpty,
                 "File " + row.name + " is empty; nothing to upload");
            result.files.push_back(report);
            continue;
        }
        // A Cancel during the previous transfer ends the upload before anything is asked
        // about this file.
        if (StopAsked()) {
            Skip(report, UploadFileReport::Status::Cancelled, "Upload cancelled");
            result.files.push_back(report);
            result.outcome = UploadOutcome::Cancelled;
            result.message = "Upload cancelled";
            return result;
        }
        // The report is stored before the outcome is looked at, so the row at which the operator
        // cancelled is listed too.
        const RowEnd end = UploadRow(row, p, static_cast<std::uint64_t>(size), report);
        result.files.push_back(report);
        if (end == RowEnd::Cancel) {
            result.outcome = UploadOutcome::Cancelled;
            result.message = "Upload cancelled";
            return result;
        }
    }
    Finish(result);
    return result;
}

void MemoryUpload::AssignNames(const std::vector<UploadListRow>& rows, const std::set<int>& selected) {
    // Every name this upload may write is known before the first transfer, so what an
    // interrupted upload of these names left behind can go first.
    names_.clear();
    UploadNameBook book(ctx_.CompactFamily());
    // The set is sorted, so names are given out in list order, and when two entries want the same
    // local name the earlier row is served first.
    for (const int p : selected) {
        if (p < 0 || p >= static_cast<int>(rows.size())) {
            continue;
        }
        const UploadListRow& row = rows[static_cast<std::size_t>(p)];
        long long size = 0;
        // Rows that Run will not fetch take no name, so they cannot push a later file off its
        // prefixed name. Such a row has no entry in names_, which UploadRow must allow for.
        if (!ParseFileSize(row.size, size) || size <= 0 || !UnsafeNameReason(row.name).empty()) {
            continue;
        }
        const AssignedNames& assigned = names_[p] = book.Assign(row.name, state_.FilePrefix);
        // The compact series has no header file. An empty path is passed on for it, because
        // joining an empty name to the folder would give the folder itself.
        const std::filesystem::path header = assigned.names.header.empty()
                                                 ? std::filesystem::path()
                                                 : state_.UploadFolder / assigned.names.header;
        if (FinishInterruptedUpload(state_.UploadFolder / assigned.names.upload, header)) {
            ctx_.Status(0,
                        "Finished putting the interrupted upload of " + assigned.names.upload + " in place");
        }
    }
}

void MemoryUpload::Finish(UploadResult& result) {
    using Status = UploadFileReport::Status;
    std::string failedNames;
    for (const UploadFileReport& f : result.files) {
        // Empty files and files the operator chose to keep are not failures. Neither is a failed
        // translation, since the data itself is stored.
        if (f.status == Status::TransferFailed || f.status == Status::Failed ||
            f.status == Status::SkippedUnsafeName || f.status == Status::SizeMismatch) {
            ++result.failedFiles;
            failedNames += (failedNames.empty() ? "" : ", ") + f.entryName;
        }
    }
    // Completed means that the rows were worked through, even if some of them failed; failedFiles
    // tells the two cases apart.
    result.outcome = UploadOutcome::Completed;
    const std::string saved = "Data Saved in " + PathText(state_.UploadFolder);
    if (result.failedFiles == 0) {
        if (observer_ == nullptr || !observer_->OnUploadFinished(result)) {
            ctx_.ui.ShowMessage("Upload Complete !", saved);
        }
        return;
    }
    // Rows that needed no transfer are left out of the total. With five rows selected, one empty,
    // one kept and one failed, the text says "1 of 3 files failed".
    const int tried =
        static_cast<int>(std::count_if(result.files.begin(), result.files.end(), [](const auto& f) {
            return f.status != Status::SkippedEmpty && f.status != Status::SkippedExisting;
        }));
    // Set before the observer is called, so an observer that informs the operator itself has the
    // full text at hand.
    result.message = "Upload incomplete: " + std::to_string(result.failedFiles) + " of " +
                     std::to_string(tried) + (tried == 1 ? " file" : " files") + " failed (" + failedNames +
                     "). " + saved;
    if (observer_ == nullptr || !observer_->OnUploadFinished(result)) {
        ctx_.ui.ShowError(result.message);
    }
}

bool MemoryUpload::PrepareFolder(UploadResult& result) {
    const std::string serial = ctx_.Config().SerialNo;
    // The data folder must already exist; only the two levels below it are created, one at a time,
    // because create_directory makes no missing parents.
    std::string error = EnterFolder(state_.DataFolder, false);
    if (error.empty()) {
        // The serial number comes from the configuration and becomes part of a path, so it is
        // checked before any folder is made from it.
        if (const std::string reason = UnsafeNameReason(serial); !reason.empty()) {
            error = "The serial number \"" + serial + "\" cannot name a folder: " + reason;
        }
    }
    const std::filesystem::path serialFolder = state_.DataFolder / serial;
    if (error.empty()) {
        error = EnterFolder(serialFolder, true);
    }
    const std::filesystem::path dayFolder = serialFolder / DayFolderName(std::floor(ctx_.clock.Now()));
    if (error.empty()) {
        error = EnterFolder(dayFolder, true);
    }
    if (!error.empty()) {
        result.outcome = UploadOutcome::Failed;
        result.message = error;
        ctx_.ui.ShowError(error);
        return false;
    }
    // Changed only after all three folders have passed, so a failure leaves the folder of the last
    // upload in place.
    state_.UploadFolder = dayFolder;
    return true;
}

MemoryUpload::RowEnd MemoryUpload::UploadRow(const UploadListRow& row, int p, std::uint64_t size,
                                             UploadFileReport& report) {
    using Status = UploadFileReport::Status;
    TLinkState& link = ctx_.LinkState();
    const bool compact = ctx_.CompactFamily();
    engine_.KeepAlive().Stop();

    // Names from the instrument become local paths, and for the compact series part of
    // the command that fetches the file.
    std::string reason = UnsafeNameReason(row.name);
    if (reason.empty() && compact) {
        reason = UnsafeNameReason(row.instrumentName);
    }
    const auto assigned = names_.find(p);
    // The order of these tests matters: the entry is dereferenced further down only while reason
    // is empty, and this test makes sure that it then exists.
    if (reason.empty() && assigned == names_.end()) {
        reason = "no local name could be given to it";
    }
    if (reason.empty()) {
        reason = UnsafeNameReason(assigned->second.names.upload);
    }
    if (!reason.empty()) {
        Skip(report, Status::SkippedUnsafeName,
             "File \"" + (compact ? row.instrumentName : row.name) + "\" not uploaded: " + reason);
        return RowEnd::Next;
    }
    const LocalNames& names = assigned->second.names;
    report.nameNote = assigned->second.note;
    state_.CurrentUploadName = names.upload;
    state_.CurrentHeaderName = names.header;
    report.file = state_.UploadFolder / state_.CurrentUploadName;
    // For the compact series report.header stays empty, and the steps below write no header.
    if (!compact) {
        report.header = state_.UploadFolder / state_.CurrentHeaderName;
    }

    // An existing file is kept, backed up, appended to or replaced only once the new one
    // is whole, so a failed transfer leaves it as it was.
    ExistingData existing = ExistingData::Replace;
    std::error_code ec;
    // overwriteAll_ is tested first, so after that answer no further question about existing files
    // comes up in this run.
    if (!overwriteAll_ && std::filesystem::exists(report.file, ec)) {
        // The operator may take any time to answer, so keep-alive runs while the question is open.
        // It is stopped again before the download command uses the line.
        engine_.KeepAlive().Start();
        const ExistingFileChoice choice = questions_.AskExistingFile(state_.CurrentUploadName);
        engine_.KeepAlive().Stop();
        switch (choice) {
        // Overwriting a single file keeps a backup of the old one.
        case ExistingFileChoice::Overwrite:
            existing = ExistingData::Backup;
            break;
        case ExistingFileChoice::Append:
            existing = ExistingData::Append;
            break;
        // existing stays at Replace here, so unlike the single overwrite this asks for no backup,
        // for this file and for the later ones of the run.
        case ExistingFileChoice::OverwriteAll:
            overwriteAll_ = true;
            break;
        case ExistingFileChoice::Skip:
            Skip(report, Status::SkippedExisting, PathText(report.file) + " exists; not replaced");
            return RowEnd::Next;
        case ExistingFileChoice::Cancel:
            // The answer ends this upload only: nothing is left asked for the next one.
            engine_.KeepAlive().Start();
            Skip(report, Status::Cancelled, "Upload cancelled at " + state_.CurrentUploadName);
            return RowEnd::Cancel;
        }
    }

    // Lets waiting events in, so that a stop asked for in the meantime is seen by the test below.
    ctx_.pump.LetMessagesRun();
    if (StopAsked()) {
        Skip(report, Status::Cancelled, "Upload cancelled");
        return RowEnd::Cancel;
    }

    // The header is staged before the command goes out, so a disk that cannot be written is
    // noticed before the instrument starts sending. It is given the 0-based row, while the command
    // counts from 1.
    if (!compact) {
        const std::string error =
            WriteTextFile(StagingPath(report.header), HeaderFileText(p, ctx_.Config(), ctx_.Store()));
        if (!error.empty()) {
            RemoveStagedUploadFiles(report.file, report.header);
            Skip(report, Status::Failed, error);
            return RowEnd::Next;
        }
    }

    if (StopAsked()) {
        // From here on a staged header may exist, so the early exits have to remove it.
        RemoveStagedUploadFiles(report.file, report.header);
        Skip(report, Status::Cancelled, "Upload cancelled");
        return RowEnd::Cancel;
    }
    if (observer_ != nullptr) {
        observer_->OnFileStarting(report);
    }
    ctx_.Status(0, "Getting Data");
    if (!SendDownloadCommand(row, p)) {
        ctx_.FlushBoth();
        RemoveStagedUploadFiles(report.file, report.header);
        Skip(report, Status::Failed, "Cannot send the download command: " + ctx_.port.LastError());
        return RowEnd::Next;
    }

    // The settling delay before the reception ends when the instrument starts its
    // transfer (its first bytes arrive): the line has turned round by then.
    const unsigned long long bytesBefore = link.BytesReceived;
    ctx_.pump.WaitUntil([&link, bytesBefore] { return link.BytesReceived != bytesBefore; },
                        ctx_.Config().LinkSettleDelayMs);
    Receive(report, size, existing);
    if (observer_ != nullptr) {
        observer_->OnTransferEnded(report);
    }
    bool stopped = false;
    // Only a file that was committed whole is translated; failed and mismatched transfers go
    // straight to the final notice.
    if (report.status == Status::Received && !compact) {
        Translate(report);
        // The operator's stop reached the translation: the rest of the upload stops too.
        stopped = report.translation && report.translation->outcome == TranslateOutcome::Aborted;
    }
    if (observer_ != nullptr) {
        observer_->OnFileDone(report);
    }
    return stopped ? RowEnd::Cancel : RowEnd::Next;
}

bool MemoryUpload::SendDownloadCommand(const UploadListRow& row, int p) {
    TInstrumentConfig& config = ctx_.Config();
    if (!ctx_.CompactFamily()) {
        return ctx_.port.Send(FamilyADownloadCommand(p + 1, UsesLargeBlocks(config)));
    }
    // Must be set before the command is sent, as Receive reads this flag for its link settings
    // right afterwards.
    if (Contains(config.CommsMode, "RS485")) {
        ctx_.state.Flags.ZmodemSlowLink = "ON";
    }
    // Marks the line as busy until the function returns, so the pauses between the characters are
    // covered as well.
    LineBusyGuard busy(ctx_.LinkState());
    const std::string command = CompactDownloadCommand(row.instrumentName);
    for (std::size_t i = 0; i < command.size(); ++i) {
        // Waits between characters but not before the first. "$EXTZ;AB" with CR LF has 10
        // characters and so takes at least 9 * 100 = 900 ms.
        if (i > 0) {
            ctx_.pump.WaitWithMessages(kCompactCommandPacingMs);
        }
        if (!ctx_.port.SendChar(command[i])) {
            return false;
        }
    }
    return true;
}

void MemoryUpload::Receive(UploadFileReport& report, std::uint64_t size, ExistingData existing) {
    using Status = UploadFileReport::Status;
    // Counts transfers begun, not files stored: if the first transfer fails, the next file has
    // ordinal 2.
    report.ordinal = ++ordinal_;
    UploadFileSink sink(
        report.file,
        [this](std::uint64_t received, std::optional<std::uint64_t> total) {
            if (observer_ != nullptr) {
                observer_->OnProgress(received, total);
            }
        },
        [this](int errors) {
            if (observer_ != nullptr) {
                observer_->OnTransmissionErrors(errors);
            }
        });
    ReceptionSettings settings;
    settings.slowLink = ZmodemSlowLinkIsOn(ctx_.state.Flags.ZmodemSlowLink);
    settings.settleDelayMs = ctx_.Config().LinkSettleDelayMs;
    ZmodemLinkReception reception(ctx_.port, ctx_.pump, ctx_.LinkState());
    const std::int64_t limitMs = TransferTimeLimitMs(size, ctx_.Config().BaudRate);
    // Measured on the pump's own tick count, the same clock the stop test below compares with.
    const std::int64_t deadline = ctx_.pump.TickMs() + limitMs;
    bool timedOut = false;
    // A whole file is put in place while the instrument answers the lines that close the
    // session: the line is idle then.
    std::optional<std::string> commitError;
    const auto commit = [&] {
        // Has to be read before the commit, because afterwards the file exists in either case.
        report.appended = existing == ExistingData::Append && std::filesystem::exists(report.file);
        commitError = CommitUpload(report.file, report.header, existing);
    };
    const ZmodemResult zmodem = reception.Receive(
        sink, settings,
        [&] {
            // Recorded apart from the stop request, so that the failure text can name the time
            // limit instead of the reception's own reason.
            timedOut = ctx_.pump.TickMs() >= deadline;
            return StopAsked() || timedOut;
        },
        [&] {
            // Commits early only if the stored size is right. Otherwise commitError stays unset
            // and the checks after the reception decide.
            if (sink.Stored() && UploadSizeProblem(sink.Size(), size, sink.Announced()).empty()) {
                commit();
            }
        });

    // The sink decides whether a file arrived, not the reception's result, which serves here only
    // for the reason text. A session that ends badly after the file was stored therefore does not
    // lose it.
    if (!sink.Stored()) {
        RemoveStagedUploadFiles(report.file, report.header);
        report.status = Status::TransferFailed;
        report.message =
            TransferFailureText(sink, timedOut ? "it took longer than " + std::to_string(limitMs / 1000) +
                                                     " s, the limit for its size"
                                               : zmodem.reason);
        ctx_.Status(0, report.message);
        return;
    }
    report.bytes = sink.Size();
    // A sender that stops early or adds bytes still ends its session normally: the size
    // is what tells a whole file.
    if (const std::string problem = UploadSizeProblem(sink.Size(), size, sink.Announced());
        !problem.empty()) {
        KeepSizeMismatch(report, problem);
        return;
    }
    // Catches the case where the callback did not commit. A set commitError means the attempt was
    // made, an empty text that it succeeded, so a failed commit is not tried again.
    if (!commitError) {
        commit();
    }
    if (!commitError->empty()) {
        report.status = Status::Failed;
        report.message = *commitError;
        ctx_.ui.ShowError(*commitError);
        return;
    }
    report.status = Status::Received;
}

// Sets the partial path only when the bytes were really kept, so a filled report.partial can be
// relied on to name the result of this step. The file's final name is not used for them.
void MemoryUpload::KeepSizeMismatch(UploadFileReport& report, const std::string& problem) {
    report.status = UploadFileReport::Status::SizeMismatch;
    const std::filesystem::path kept = KeptPartialPath(report.file);
    const std::string error = KeepPartialUpload(report.file, report.header);
    std::string text = PathText(report.file.filename()) + " is not whole: " + problem;
    if (error.empty()) {
        report.partial = kept;
        text += "; what arrived is kept as " + PathText(kept.filename()) + " and was not translated";
    } else {
        text += "; what arrived could not be kept (" + error + ")";
    }
    report.message = text;
    ctx_.ui.ShowError(text);
}

std::string MemoryUpload::TransferFailureText(const UploadFileSink& sink, const std::string& reason) const {
    // Says how far the file got, so a failure after the last byte is not mistaken for
    // one at the start, nor a full progress bar for a stored file.
    std::string text = "Transfer of " + state_.CurrentUploadName + " failed";
    const std::uint64_t received = sink.Received();
    const std::optional<std::uint64_t> total = sink.Announced();
    // An announced size of 0 falls through to the next branch and reads "after 0 of 0 bytes". With
    // no announced size and nothing received, no count is given at all.
    if (total && *total > 0 && received >= *total) {
        text += " after all " + std::to_string(*total) + " bytes had arrived";
    } else if (total) {
        text += " after " + std::to_string(received) + " of " + std::to_string(*total) + " bytes";
    } else if (received > 0) {
        text += " after " + std::to_string(received) + " bytes";
    }
    text += ": " + (reason.empty() ? std::string("no file was sent") : reason);
    return text;
}

void MemoryUpload::Translate(UploadFileReport& report) {
    // The stop request is passed along, so a stop during translation comes back as an aborted
    // outcome, which UploadRow turns into the end of the upload.
    TranslateEnvironment environment{ctx_.ui,       translateQuestions_, ctx_.clock,
                                     ctx_.Config(), state_.UploadFolder, ctx_.stop};
    report.translation = TranslateFile(report.file, report.ordinal, state_.Translate, environment);
}

// Ends a row without a stored file and sends the final notice to the observer itself, so callers
// return afterwards without sending it again. Unsafe names and local failures open an error
// message; the other reasons go to the status line.
void MemoryUpload::Skip(UploadFileReport& report, UploadFileReport::Status status, std::string message) {
    report.status = status;
    report.message = std::move(message);
    if (status == UploadFileReport::Status::SkippedUnsafeName || status == UploadFileReport::Status::Failed) {
        ctx_.ui.ShowError(report.message);
    } else {
        ctx_.Status(0, report.message);
    }
    if (observer_ != nullptr) {
        observer_->OnFileDone(report);
    }
}

bool MemoryUpload::StopAsked() const {
    // A lost port counts as a stop, because the rows still to come could not be fetched either.
    return ctx_.stop.Requested() || ctx_.LinkState().PortLost;
}

} // namespace halvane
