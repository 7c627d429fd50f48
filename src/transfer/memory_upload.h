#pragma once
// Memory upload: receives chosen files of the instrument's logger memory with Zmodem into
// a folder per instrument and day (data folder / serial number / ddMMyyyy), writes a
// header file beside each family-A file and has each family-A file translated. No
// windows: questions go through UploadQuestions and TranslateQuestions, status texts,
// errors and the completion notice through the engine's Ui, progress to an observer.
//
//     UploadState upload{folders.Data()};
//     std::vector<UploadListRow> rows = BuildUploadList(state.Config);   // "Upload Screen"
//     MemoryUpload run(engine, upload, questions, translateQuestions, &observer);
//     UploadResult result = run.Run(rows, {0, 2});                       // rows 1 and 3

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "protocol/protocol_engine.h"
#include "transfer/upload_file_sink.h"
#include "transfer/upload_names.h"
#include "transfer/upload_questions.h"
#include "transfer/zmodem_sink.h"
#include "translate/translate_file.h"
#include "translate/translate_questions.h"

namespace halvane {

// The upload's own state, kept from one upload to the next by whoever owns the window.
struct UploadState {
    explicit UploadState(std::filesystem::path dataFolder = {})
        : DataFolder(dataFolder), UploadFolder(std::move(dataFolder)) {}

    std::filesystem::path DataFolder;   // fixed root of all uploads
    std::filesystem::path UploadFolder; // folder of the last upload (the translator's too)
    std::string FilePrefix = "FILE";
    std::string CurrentUploadName;
    std::string CurrentHeaderName;
    TranslateSettings Translate; // "Translate File Size" and the lines per part
};

// One row of the upload list.
struct UploadListRow {
    std::string name;           // as shown ("UNNAMED" already numbered); local names start from it
    std::string instrumentName; // as the instrument knows it; asked for by name in "$EXTZ;"
    std::string site;
    std::string date;
    std::string time;
    std::string size;
};

// "Upload Screen": numbers the unnamed entries of the file table and lists its rows.
std::vector<UploadListRow> BuildUploadList(TInstrumentConfig& config);

struct UploadFileReport {
    enum class Status {
        Received,          // the file is stored (and translated, for family A)
        TransferFailed,    // the Zmodem reception failed or was cancelled
        SizeMismatch,      // fewer or more bytes arrived than the file table or the sender gave;
                           // kept under a partial name (`partial`), never as the file
        SkippedEmpty,      // size 0: nothing to fetch, no command sent
        SkippedUnsafeName, // the name could become a path or change the command
        SkippedExisting,   // the local file exists and is to be left alone
        Failed,            // a local file could not be written or the command not sent
        Cancelled,         // the upload was cancelled before this file was fetched
    };

    int row = 0; // 0-based position in the list (and the file table)
    std::string entryName;
    Status status = Status::Failed;
    std::string message; // why, for everything but Received
    std::filesystem::path file;
    std::filesystem::path header;  // family A
    std::filesystem::path partial; // SizeMismatch: where the bytes that did arrive are kept
    // Why the file got another name than the prefixed one (it was taken in this upload).
    std::string nameNote;
    bool appended = false;
    std::uint64_t bytes = 0;
    int ordinal = 0; // 1 for the first file transferred in this upload
    std::optional<TranslateResult> translation;
};

enum class UploadOutcome {
    Completed,       // every selected row was dealt with ("Upload Complete !" only when none failed)
    NothingSelected, // empty list or no selection: nothing done
    Cancelled,       // the operator cancelled (no completion notice)
    Failed,          // the folder could not be made, or a size was no number
};

struct UploadResult {
    UploadOutcome outcome = UploadOutcome::NothingSelected;
    std::string message;
    std::filesystem::path folder;
    std::vector<UploadFileReport> files;
    // Files that were to be fetched but are not stored (transfer or storage failed, or an
    // unusable name); "Upload Complete !" is shown only when this is 0.
    int failedFiles = 0;
};

class UploadObserver {
public:
    virtual ~UploadObserver() = default;
    // The download command is about to be sent.
    virtual void OnFileStarting(const UploadFileReport& /*file*/) {}
    virtual void OnProgress(std::uint64_t /*received*/, std::optional<std::uint64_t> /*total*/) {}
    // The Zmodem session of the file is over (the line is the instrument's again); its
    // translation may follow.
    virtual void OnTransferEnded(const UploadFileReport& /*file*/) {}
    // Frames of this transfer that had to be asked for again.
    virtual void OnTransmissionErrors(int /*errors*/) {}
    // Every selected row ends here, whatever happened to it.
    virtual void OnFileDone(const UploadFileReport& /*file*/) {}
    // Every row is dealt with; true when the observer tells the operator how the upload
    // ended itself (the engine then shows neither "Upload Complete !" nor the failures).
    virtual bool OnUploadFinished(const UploadResult& /*result*/) { return false; }
};

// The download command of a family-A entry: "#051;" position ";" block flag ";" block
// count CR LF (8 KB blocks "1;8", 1 KB blocks "0;1").
std::string FamilyADownloadCommand(int position, bool largeBlocks);
// The compact series asks for a file by name.
std::string CompactDownloadCommand(const std::string& instrumentName);
// Family A with FskMode not "ON" uses 8 KB blocks; FSK links and the compact series 1 KB.
bool UsesLargeBlocks(const TInstrumentConfig& config);

// The longest one transfer may take before it is abandoned: 60 s (the handshake wait)
// plus four times the time the file's bytes need on the line at `baudRate` (10 bits a
// byte). A damaged link makes the sender repeat data and the receiver wait for it; this
// keeps the whole transfer bounded however the errors fall. 4 KB at 115200 baud: 61 s.
std::int64_t TransferTimeLimitMs(std::uint64_t fileSize, int baudRate);

class MemoryUpload {
public:
    MemoryUpload(ProtocolEngine& engine, UploadState& state, UploadQuestions& questions,
                 TranslateQuestions& translateQuestions, UploadObserver* observer = nullptr);

    // "Upload Files": receives the selected rows (0-based) in list order.
    UploadResult Run(const std::vector<UploadListRow>& rows, const std::set<int>& selected);

private:
    enum class RowEnd { Next, Cancel };

    bool PrepareFolder(UploadResult& result);
    void AssignNames(const std::vector<UploadListRow>& rows, const std::set<int>& selected);
    RowEnd UploadRow(const UploadListRow& row, int p, std::uint64_t size, UploadFileReport& report);
    bool SendDownloadCommand(const UploadListRow& row, int p);
    void Receive(UploadFileReport& report, std::uint64_t size, ExistingData existing);
    void Finish(UploadResult& result);
    void KeepSizeMismatch(UploadFileReport& report, const std::string& problem);
    std::string TransferFailureText(const UploadFileSink& sink, const std::string& reason) const;
    void Translate(UploadFileReport& report);
    void Skip(UploadFileReport& report, UploadFileReport::Status status, std::string message);
    // The operator stopped, or the port went away: the upload goes no further.
    bool StopAsked() const;

    ProtocolEngine& engine_;
    ProtocolContext& ctx_;
    UploadState& state_;
    UploadQuestions& questions_;
    TranslateQuestions& translateQuestions_;
    UploadObserver* observer_;
    bool overwriteAll_ = false;
    int ordinal_ = 0;
    std::map<int, AssignedNames> names_; // by row
};

} // namespace halvane
