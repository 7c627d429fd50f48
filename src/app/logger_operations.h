#pragma once
// The logger memory of an instrument session: the file table as the upload list shows
// it, "Upload Files" and "Erase Memory". Each holds the session's gate while it runs; the
// session's abort, deadline and lost port stop it.

#include <set>
#include <string>
#include <vector>

#include "app/instrument_outcomes.h"
#include "app/upload_operation.h"

namespace halvane::app {

class InstrumentOperations;

class LoggerOperations {
public:
    // `link` owns the engine; both outlive this.
    LoggerOperations(InstrumentOperations& link, ProtocolEngine& engine) : link_(link), engine_(engine) {}
    LoggerOperations(const LoggerOperations&) = delete;
    LoggerOperations& operator=(const LoggerOperations&) = delete;

    // Why the connected instrument's logger memory cannot be listed, uploaded or erased
    // (it has none, or the last full read got no usable reply for its file table); empty
    // when it can.
    std::string LoggerMemoryRefusal() const;
    // Whether the last full read got the memory figures (free and fitted).
    bool MemoryFiguresRead() const;
    // The file table as the upload list shows it ("UNNAMED" entries numbered).
    std::vector<UploadListRow> LoggerFiles();
    // "Upload Files": receives the selected rows (0-based) into the folder of `upload`,
    // asking `questions` about files that exist. The line is in the transferring phase
    // throughout; the session's abort, the deadline and a lost port stop the transfer.
    LoggerUploadOutcome Upload(const std::vector<UploadListRow>& rows, const std::set<int>& selected,
                               UploadState& upload, UploadQuestions& questions,
                               TranslateQuestions& translateQuestions, UploadObserver& observer);
    // "Erase Memory": both confirmations through the Ui, the erase, and the read of the
    // memory figures and file table that follows.
    EraseOutcome Erase(EraseProgress* progress = nullptr);

private:
    class UploadWatch;

    InstrumentOperations& link_;
    ProtocolEngine& engine_;
};

} // namespace halvane::app
