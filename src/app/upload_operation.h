#pragma once
// What the upload window and halvane-cli's files, upload and erase commands decide alike:
// whether an instrument's logger memory can be worked with, whether a file prefix can be
// used, which files an upload wrote and whether it fully succeeded, and what went wrong
// with an erase. The front ends only phrase the answers and ask the questions.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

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

} // namespace halvane::app
