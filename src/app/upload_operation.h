#pragma once
// What the upload window and halvane-cli's files, upload and erase commands decide alike:
// whether an instrument's logger memory can be worked with, whether a file prefix can be
// used, which files an upload wrote and whether it fully succeeded, and what went wrong
// with an erase. The front ends only phrase the answers and ask the questions.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/instrument_outcomes.h"
#include "core/instrument_config.h"
#include "transfer/memory_erase.h"
#include "transfer/memory_upload.h"

namespace halvane::app {

// Why the logger memory cannot be listed, uploaded or erased; empty when it can.
// `fileTableUnread`: the configuration read got no usable reply for the file table (an
// empty table in the record is then no statement of the instrument).
std::string LoggerMemoryRefusal(const TInstrumentConfig& config, bool fileTableUnread);

// Why `prefix` cannot replace the first four characters of the uploaded names, as the
// end of a sentence naming it ("is at most 20 characters", "cannot be used: ..."); empty
// when it can. An empty prefix is allowed (the names lose their first four characters).
std::string FilePrefixProblem(std::string_view prefix);

struct WrittenFile {
    std::filesystem::path path;
    // The file-table entry for the data file itself; empty for its header and text files.
    std::string entryName;
    bool appended = false;
};

// Every file the upload wrote, in order: each data file, its header, its text files.
std::vector<WrittenFile> WrittenFiles(const UploadResult& result);

// Translations that were tried and did not complete (a kept text file is no failure).
int FailedTranslations(const UploadResult& result);

// Every selected file is stored and every translation that was tried is written.
bool UploadSucceeded(const UploadResult& result);

// What went wrong with a confirmed erase, as a sentence ("the instrument did not
// acknowledge the erase"); empty when the memory was erased and its figures read again,
// or when the erase was not confirmed.
std::string EraseProblem(const EraseResult& result);

// How an upload through the instrument operations went. Done: every selected row was
// dealt with (or the upload ended as the engine reported: no selection, a folder that
// could not be made); `detail` tells how each file went. Aborted: RequestAbort() or the
// operator's Cancel; TimedOut: the deadline; LinkLost: the port went away. The file being
// received when it stopped is dropped and older files stay whole.
struct LoggerUploadOutcome {
    OperationStatus status = OperationStatus::Refused;
    // With Refused: why the memory or the prefix cannot be used; empty when another
    // operation was running.
    std::string refusal;
    UploadResult detail;

    bool Ok() const { return status == OperationStatus::Done && UploadSucceeded(detail); }
};

// How "Erase Memory" through the instrument operations went; Problem() says what went
// wrong with a confirmed erase.
struct EraseOutcome {
    OperationStatus status = OperationStatus::Refused;
    std::string refusal; // as for an upload
    EraseResult detail;

    std::string Problem() const { return EraseProblem(detail); }
};

} // namespace halvane::app
