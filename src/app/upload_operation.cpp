/*
 * Condenses the records of an upload or an erase into answers a front end can show: reason texts
 * that stay empty when there is nothing to report, a flat list of written paths, and a yes-or-no
 * verdict. The functions keep no state and only read their arguments. UploadSucceeded rests on
 * FailedTranslations, so changing what counts as a failed translation changes the verdict too.
 */
#include "app/upload_operation.h"

#include "transfer/upload_names.h"

namespace halvane::app {

std::string LoggerMemoryRefusal(const TInstrumentConfig& config, bool fileTableUnread) {
    if (config.DirectReadingOnly == 1) {
        return "this instrument is direct reading only; it has no logger memory";
    }
    // Comes second, so a direct-reading instrument gets its own reason even when its file table
    // was unread as well.
    if (fileTableUnread) {
        return "the instrument's file table could not be read (no usable reply)";
    }
    return {};
}

std::string FilePrefixProblem(std::string_view prefix) {
    if (prefix.size() > kMaxFilePrefixLength) {
        return "is at most " + std::to_string(kMaxFilePrefixLength) + " characters";
    }
    if (!prefix.empty()) {
        if (const std::string reason = UnsafeNameReason(prefix); !reason.empty()) {
            return "cannot be used: " + reason;
        }
    }
    return {};
}

std::vector<WrittenFile> WrittenFiles(const UploadResult& result) {
    std::vector<WrittenFile> written;
    for (const UploadFileReport& f : result.files) {
        if (f.status != UploadFileReport::Status::Received) {
            continue;
        }
        written.push_back({f.file, f.entryName, f.appended});
        if (!f.header.empty()) {
            written.push_back({f.header, {}, false});
        }
        // The parts of a translation that did not complete are left out, though its data file
        // stays listed.
        if (f.translation && f.translation->outcome == TranslateOutcome::Completed) {
            for (const auto& part : f.translation->parts) {
                written.push_back({part, {}, false});
            }
        }
    }
    return written;
}

int FailedTranslations(const UploadResult& result) {
    int failed = 0;
    for (const UploadFileReport& f : result.files) {
        // A cancelled translation is no failure: one completed and one cancelled give 0, so the
        // upload can still count as succeeded.
        if (f.translation && f.translation->outcome != TranslateOutcome::Completed &&
            f.translation->outcome != TranslateOutcome::Cancelled) {
            ++failed;
        }
    }
    return failed;
}

bool UploadSucceeded(const UploadResult& result) {
    return result.outcome == UploadOutcome::Completed && result.failedFiles == 0 &&
           FailedTranslations(result) == 0;
}

std::string EraseProblem(const EraseResult& result) {
    // Tested first, so an erase that was not confirmed yields no text whatever the other fields
    // hold.
    if (!result.confirmed) {
        return {};
    }
    if (!result.Erased()) {
        return "the instrument did not acknowledge the erase";
    }
    if (!result.read.ran || !result.read.completed || !result.read.skippedSteps.empty()) {
        // The figures from before the erase would be wrong now.
        return "the file table and memory figures could not be read again after the erase";
    }
    return {};
}

} // namespace halvane::app
