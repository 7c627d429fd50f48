#include "transfer/memory_upload.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "core/text_helpers.h"
#include "transfer/header_file.h"
#include "transfer/upload_file_sink.h"
#include "transfer/upload_names.h"
#include "transfer/zmodem_link_reception.h"

namespace halvane {
namespace {

constexpr int kCompactCommandPacingMs = 100;

std::string PathText(const std::filesystem::path& path) {
    return path.string();
}

// Makes `folder` (an existing one is fine) and checks that it can be entered.
std::string EnterFolder(const std::filesystem::path& folder, bool create) {
    std::error_code ec;
    if (create) {
        std::filesystem::create_directory(folder, ec);
        if (ec) {
            return "Cannot create folder " + PathText(folder) + ": " + ec.message();
        }
    }
    if (!std::filesystem::is_directory(folder, ec)) {
        return "Cannot enter folder " + PathText(folder) + ": " +
               (ec ? ec.message() : std::string("No such folder"));
    }
    return {};
}

} // namespace

std::vector<UploadListRow> BuildUploadList(TInstrumentConfig& config) {
    const std::vector<std::string> original = NameUnnamedEntries(config);
    std::vector<UploadListRow> rows;
    rows.reserve(original.size());
    for (std::size_t i = 0; i < original.size(); ++i) {
        const FileTableEntry& e = config.FileTable[i];
        rows.push_back({e.FileName, original[i], e.SiteInfo, e.FileDate, e.FileTime, e.FileSize});
    }
    return rows;
}

std::string FamilyADownloadCommand(int position, bool largeBlocks) {
    return "#051;" + std::to_string(position) + (largeBlocks ? ";1;8" : ";0;1") + "\r\n";
}

std::string CompactDownloadCommand(const std::string& instrumentName) {
    return "$EXTZ;" + instrumentName + "\r\n";
}

bool UsesLargeBlocks(const TInstrumentConfig& config) {
    return config.CompactFamily != 1 && config.FskMode != "ON";
}

MemoryUpload::MemoryUpload(ProtocolEngine& engine, UploadState& state, UploadQuestions& questions,
                           TranslateQuestions& translateQuestions, UploadObserver* observer)
    : engine_(engine), ctx_(engine.Context()), state_(state), questions_(questions),
      translateQuestions_(translateQuestions), observer_(observer) {}

UploadResult MemoryUpload::Run(const std::vector<UploadListRow>& rows, const std::set<int>& selected) {
    UploadResult result;
    const bool anySelected = std::any_of(selected.begin(), selected.end(), [&rows](int p) {
        return p >= 0 && p < static_cast<int>(rows.size());
    });
    if (rows.empty() || !anySelected) {
        return result;
    }
    overwriteAll_ = false;
    ordinal_ = 0;
    ctx_.ui.SetBusy(true);
    struct NormalCursor {
        Ui& ui;
        ~NormalCursor() { ui.SetBusy(false); }
    } normalCursor{ctx_.ui};

    if (!PrepareFolder(result)) {
        return result;
    }
    result.folder = state_.UploadFolder;

    for (int p = 0; p < static_cast<int>(rows.size()); ++p) {
        if (selected.count(p) == 0) {
            continue;
        }
        const UploadListRow& row = rows[static_cast<std::size_t>(p)];
        long long size = 0;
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
        const RowEnd end = UploadRow(row, p, report);
        result.files.push_back(report);
        if (end == RowEnd::Cancel) {
            result.outcome = UploadOutcome::Cancelled;
            result.message = "Upload cancelled";
            return result;
        }
    }
    result.outcome = UploadOutcome::Completed;
    ctx_.ui.ShowMessage("Upload Complete !", "Data Saved in " + PathText(state_.UploadFolder));
    return result;
}

bool MemoryUpload::PrepareFolder(UploadResult& result) {
    const std::string serial = ctx_.Config().SerialNo;
    std::string error = EnterFolder(state_.DataFolder, false);
    if (error.empty()) {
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
    state_.UploadFolder = dayFolder;
    return true;
}

MemoryUpload::RowEnd MemoryUpload::UploadRow(const UploadListRow& row, int p, UploadFileReport& report) {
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
    const LocalNames names = UploadNamesFor(row.name, state_.FilePrefix, compact);
    if (reason.empty()) {
        reason = UnsafeNameReason(names.upload);
    }
    if (!reason.empty()) {
        Skip(report, Status::SkippedUnsafeName,
             "File \"" + (compact ? row.instrumentName : row.name) + "\" not uploaded: " + reason);
        return RowEnd::Next;
    }
    state_.CurrentUploadName = names.upload;
    state_.CurrentHeaderName = names.header;
    report.file = state_.UploadFolder / state_.CurrentUploadName;
    if (!compact) {
        report.header = state_.UploadFolder / state_.CurrentHeaderName;
    }

    // An existing file. With Yes to All (this time or earlier) it is replaced once the new
    // one is complete, so a failed transfer does not lose it.
    bool append = false;
    std::error_code ec;
    if (!overwriteAll_ && std::filesystem::exists(report.file, ec)) {
        engine_.KeepAlive().Start();
        const ExistingFileChoice choice = questions_.AskExistingFile(state_.CurrentUploadName);
        engine_.KeepAlive().Stop();
        switch (choice) {
        case ExistingFileChoice::Overwrite: {
            const std::filesystem::path backup = BackupPathFor(report.file);
            std::filesystem::remove(backup, ec);
            std::filesystem::rename(report.file, backup, ec);
            if (ec) {
                Skip(report, Status::Failed,
                     "Cannot rename " + PathText(report.file) + " to " + PathText(backup) + ": " +
                         ec.message());
                return RowEnd::Next;
            }
            break;
        }
        case ExistingFileChoice::Append:
            append = true;
            break;
        case ExistingFileChoice::OverwriteAll:
            overwriteAll_ = true;
            break;
        case ExistingFileChoice::Skip:
            Skip(report, Status::SkippedExisting, PathText(report.file) + " exists; not replaced");
            return RowEnd::Next;
        case ExistingFileChoice::Cancel:
            link.AbortRequested = 1;
            link.TransferInProgress = 0;
            engine_.KeepAlive().Start();
            Skip(report, Status::Cancelled, "Upload cancelled at " + state_.CurrentUploadName);
            TakeAbort();
            return RowEnd::Cancel;
        }
    }

    ctx_.pump.LetMessagesRun();
    if (TakeAbort()) {
        Skip(report, Status::Cancelled, "Upload cancelled");
        return RowEnd::Cancel;
    }

    if (!compact) {
        const std::string error =
            WriteTextFile(report.header, HeaderFileText(p, ctx_.Config(), ctx_.Store()));
        if (!error.empty()) {
            Skip(report, Status::Failed, error);
            return RowEnd::Next;
        }
    }

    link.AttemptCount = 1;
    if (TakeAbort()) {
        Skip(report, Status::Cancelled, "Upload cancelled");
        return RowEnd::Cancel;
    }
    if (observer_ != nullptr) {
        observer_->OnFileStarting(report);
    }
    ctx_.Status(0, "Getting Data");
    if (!SendDownloadCommand(row, p)) {
        ctx_.FlushBoth();
        Skip(report, Status::Failed, "Cannot send the download command: " + ctx_.port.LastError());
        return RowEnd::Next;
    }
    link.AttemptCount = 2;

    ctx_.pump.WaitWithMessages(ctx_.Config().LinkSettleDelayMs);
    Receive(report, append);
    if (report.status == Status::Received && !compact) {
        Translate(report);
    }
    if (observer_ != nullptr) {
        observer_->OnFileDone(report);
    }
    return RowEnd::Next;
}

bool MemoryUpload::SendDownloadCommand(const UploadListRow& row, int p) {
    TInstrumentConfig& config = ctx_.Config();
    if (!ctx_.CompactFamily()) {
        return ctx_.port.Send(FamilyADownloadCommand(p + 1, UsesLargeBlocks(config)));
    }
    if (Contains(config.CommsMode, "RS485")) {
        ctx_.state.Flags.ZmodemSlowLink = "ON";
    }
    LineBusyGuard busy(ctx_.LinkState());
    const std::string command = CompactDownloadCommand(row.instrumentName);
    for (std::size_t i = 0; i < command.size(); ++i) {
        if (i > 0) {
            ctx_.pump.WaitWithMessages(kCompactCommandPacingMs);
        }
        if (!ctx_.port.SendChar(command[i])) {
            return false;
        }
    }
    return true;
}

void MemoryUpload::Receive(UploadFileReport& report, bool append) {
    using Status = UploadFileReport::Status;
    report.ordinal = ++ordinal_;
    report.appended = append;
    std::filesystem::path target = report.file;
    if (append) {
        target += ".append";
    }
    UploadFileSink sink(target, [this](std::uint64_t received, std::optional<std::uint64_t> total) {
        if (observer_ != nullptr) {
            observer_->OnProgress(received, total);
        }
    });
    ReceptionSettings settings;
    settings.slowLink = ZmodemSlowLinkIsOn(ctx_.state.Flags.ZmodemSlowLink);
    settings.settleDelayMs = ctx_.Config().LinkSettleDelayMs;
    ZmodemLinkReception reception(ctx_.port, ctx_.pump, ctx_.LinkState());
    TLinkState& link = ctx_.LinkState();
    const ZmodemResult zmodem =
        reception.Receive(sink, settings, [&link] { return link.AbortRequested != 0; });

    if (!sink.Stored()) {
        report.status = Status::TransferFailed;
        report.message = "Transfer of " + state_.CurrentUploadName + " failed: " +
                         (zmodem.reason.empty() ? std::string("no file was sent") : zmodem.reason);
        ctx_.Status(0, report.message);
        return;
    }
    report.bytes = sink.Size();
    if (append) {
        if (const std::string error = AppendAndRemove(target, report.file); !error.empty()) {
            report.status = Status::Failed;
            report.message = error;
            ctx_.ui.ShowError(error);
            return;
        }
    }
    report.status = Status::Received;
}

void MemoryUpload::Translate(UploadFileReport& report) {
    TranslateEnvironment environment{ctx_.ui,       translateQuestions_, ctx_.clock,
                                     ctx_.Config(), state_.UploadFolder, &ctx_.LinkState().AbortRequested};
    report.translation = TranslateFile(report.file, report.ordinal, state_.Translate, environment);
}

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

bool MemoryUpload::TakeAbort() {
    TLinkState& link = ctx_.LinkState();
    if (link.AbortRequested == 0) {
        return false;
    }
    link.AbortRequested = 0;
    return true;
}

} // namespace halvane
