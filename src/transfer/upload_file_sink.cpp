/*
 * Takes in one file from a ZMODEM session under a temporary name, then renames it and an optional
 * header file into their final places. UploadFileSink passes the data to its inner sink and notes
 * sizes and completion; after that, CommitUpload handles a whole file and KeepPartialUpload a cut
 * one. FinishInterruptedUpload belongs before a new upload of the same names, since it clears
 * their temporary files. The functions share no variables: they derive the same temporary names
 * from the final path, so the files on disk are the state that carries over between runs.
 */
#include "transfer/upload_file_sink.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <system_error>
#include <vector>

#include "core/file_operations.h"
#include "core/names_beside.h"
#include "core/open_file.h"
#include "transfer/header_file.h"
#include "transfer/upload_names.h"

namespace halvane {
namespace {

std::string Reason() {
    return std::generic_category().message(errno);
}

} // namespace

UploadFileSink::UploadFileSink(std::filesystem::path target, Progress progress, Errors errors)
    : file_(std::move(target), ZmodemFileSink::WhenComplete::KeepStaged), progress_(std::move(progress)),
      errors_(std::move(errors)) {}

void UploadFileSink::OnTransmissionError(int errors) {
    if (errors_) {
        errors_(errors);
    }
}

ZmodemOfferReply UploadFileSink::OnFileOffered(const ZmodemFileOffer& offer) {
    if (offered_) {
        return ZmodemOfferReply::Skip();
    }
    // Set before the inner sink answers, so a first offer it turns down still uses up the one
    // place and later offers are skipped.
    offered_ = true;
    announced_ = offer.size;
    return file_.OnFileOffered(offer);
}

ZmodemSinkStatus UploadFileSink::OnFileData(std::uint64_t offset, std::span<const std::uint8_t> data) {
    return file_.OnFileData(offset, data);
}

void UploadFileSink::OnProgress(std::uint64_t received, std::optional<std::uint64_t> total) {
    received_ = std::max(received_, received);
    if (progress_) {
        progress_(received, total);
    }
}

ZmodemSinkStatus UploadFileSink::OnFileComplete(std::uint64_t size) {
    ZmodemSinkStatus status = file_.OnFileComplete(size);
    if (status.Ok()) {
        stored_ = true;
        size_ = size;
    }
    return status;
}

void UploadFileSink::OnFileAbandoned() {
    file_.OnFileAbandoned();
}

void UploadFileSink::OnFinished(const ZmodemResult& result) {
    file_.OnFinished(result);
}

std::filesystem::path StagingPath(const std::filesystem::path& file) {
    // The name comes from the inner sink's class, so commit and cleanup look for the same file the
    // transfer wrote.
    return ZmodemFileSink::PartialPath(file);
}

namespace {

std::filesystem::path WithSuffix(const std::filesystem::path& file, const char* suffix) {
    return NameBeside(file, suffix);
}

// Where an appended file is put together before it replaces the old one.
std::filesystem::path JoinPath(const std::filesystem::path& data) {
    return WithSuffix(data, ".append");
}

// Written once the data and its header are both whole, before the first rename; it names
// the file that becomes the data file, so a later run can finish renames cut short.
std::filesystem::path CommitMarkerPath(const std::filesystem::path& data) {
    return WithSuffix(data, ".commit");
}

void RemoveQuietly(const std::filesystem::path& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

std::string RenameError(const std::filesystem::path& from, const std::filesystem::path& to,
                        const std::error_code& ec) {
    return "Cannot store " + PathText(to) + " (from " + PathText(from.filename()) + "): " + ec.message();
}

// When the old file cannot be replaced (on Windows: another program holds it open), the
// new one is whole: it stays beside the old one under a name of its own, never deleted.
std::string KeepBesideAfterFailedReplace(const std::filesystem::path& ready,
                                         const std::filesystem::path& target,
                                         const std::error_code& replaceError) {
    const std::filesystem::path kept = NameBeside(target, ".new");
    // Built before the second move, so the message gives the cause of the failed replace. After an
    // append, `ready` is the joined file with old and new bytes.
    std::string text = RenameError(ready, target, replaceError);
    if (const std::error_code ec = MoveIntoPlace(ready, kept)) {
        return text + "; the uploaded file is kept as " + PathText(ready);
    }
    return text + "; the uploaded file is kept as " + PathText(kept);
}

// Makes the new content of `data` whole under a temporary name and returns that name.
std::string PrepareData(const std::filesystem::path& data, ExistingData existing,
                        std::filesystem::path& ready) {
    const std::filesystem::path staged = StagingPath(data);
    ready = staged;
    std::error_code ec;
    const bool exists = std::filesystem::exists(data, ec);
    if (existing == ExistingData::Append && exists) {
        const std::filesystem::path joined = JoinPath(data);
        // The bytes are added to a copy, so a full disk or a kill halfway leaves `data` intact.
        // With 100 old and 50 new bytes the copy ends at 150 and becomes `ready`, while
        // AppendAndRemove deletes the staged file.
        std::filesystem::copy_file(data, joined, std::filesystem::copy_options::overwrite_existing, ec);
        if (ec) {
            return "Cannot copy " + PathText(data) + " to append to it: " + ec.message();
        }
        if (std::string error = AppendAndRemove(staged, joined); !error.empty()) {
            return error;
        }
        ready = joined;
    }
    if (existing == ExistingData::Backup && exists) {
        // A copy, so the old file stays under its own name until the new one replaces it.
        const std::filesystem::path backup = BackupPathFor(data);
        // The backup gets a staging name of its own, so an older backup is replaced by a finished
        // copy, not overwritten piece by piece.
        const std::filesystem::path stagedBackup = StagingPath(backup);
        std::filesystem::copy_file(data, stagedBackup, std::filesystem::copy_options::overwrite_existing, ec);
        if (ec) {
            return "Cannot copy " + PathText(data) + " to " + PathText(backup) + ": " + ec.message();
        }
        if (const std::error_code moveError = MoveIntoPlace(stagedBackup, backup)) {
            return RenameError(stagedBackup, backup, moveError);
        }
    }
    return {};
}

} // namespace

void RemoveStagedUploadFiles(const std::filesystem::path& data, const std::filesystem::path& header) {
    // The marker goes first: if it outlived the staged data, a later FinishInterruptedUpload could
    // still find the staged header and put it beside a data file it does not belong to.
    RemoveQuietly(CommitMarkerPath(data));
    RemoveQuietly(StagingPath(data));
    RemoveQuietly(JoinPath(data));
    RemoveQuietly(StagingPath(BackupPathFor(data)));
    if (!header.empty()) {
        RemoveQuietly(StagingPath(header));
    }
}

bool FinishInterruptedUpload(const std::filesystem::path& data, const std::filesystem::path& header) {
    const std::filesystem::path marker = CommitMarkerPath(data);
    std::error_code ec;
    bool finished = false;
    if (!header.empty() && std::filesystem::is_regular_file(marker, ec)) {
        std::string readyName;
        std::ifstream in(marker, std::ios::binary);
        std::getline(in, readyName);
        // Only one of our own temporary names is taken from the marker.
        for (const std::filesystem::path& ready : {StagingPath(data), JoinPath(data)}) {
            // A missing temporary file is taken as already renamed and skipped. After a kill
            // between the two renames, neither temporary data name exists and just the header is
            // moved.
            if (PathText(ready.filename()) == readyName && std::filesystem::exists(ready, ec)) {
                ec = MoveIntoPlace(ready, data);
            }
        }
        const std::filesystem::path stagedHeader = StagingPath(header);
        if (!ec && std::filesystem::exists(stagedHeader, ec)) {
            ec = MoveIntoPlace(stagedHeader, header);
        }
        finished = !ec;
    }
    RemoveStagedUploadFiles(data, header);
    return finished;
}

std::string CommitUpload(const std::filesystem::path& data, const std::filesystem::path& header,
                         ExistingData existing) {
    std::filesystem::path ready;
    std::string error = PrepareData(data, existing, ready);
    if (error.empty() && !header.empty()) {
        // The marker promises that both temporary files are whole, so it follows PrepareData and
        // relies on the caller having finished the staged header. FinishInterruptedUpload compares
        // the stored name with the staged and the joined name.
        error = WriteTextFile(CommitMarkerPath(data), PathText(ready.filename()));
    }
    if (!error.empty()) {
        RemoveStagedUploadFiles(data, header);
        return error;
    }
    if (const std::error_code replaceError = MoveIntoPlace(ready, data)) {
        error = KeepBesideAfterFailedReplace(ready, data, replaceError);
        if (!header.empty()) {
            // The header moves to its own ".new" name so the new pair stays together; its message
            // is dropped in favour of the data file's error. The cleanup below also removes the
            // marker, so the next run does not retry the renames.
            KeepBesideAfterFailedReplace(StagingPath(header), header, replaceError);
        }
        RemoveStagedUploadFiles(data, header);
        return error;
    }
    if (!header.empty()) {
        const std::filesystem::path staged = StagingPath(header);
        if (const std::error_code replaceError = MoveIntoPlace(staged, header)) {
            // The new data is already in place. Just the marker is removed here, because the
            // staged header is still needed for the move to its ".new" name.
            RemoveQuietly(CommitMarkerPath(data));
            return PathText(data.filename()) + " was stored but its header file was not: " +
                   KeepBesideAfterFailedReplace(staged, header, replaceError);
        }
        RemoveQuietly(CommitMarkerPath(data));
    }
    return {};
}

std::string UploadSizeProblem(std::uint64_t received, std::uint64_t listed,
                              std::optional<std::uint64_t> announced) {
    // The smaller number is taken from the larger, because an unsigned difference would otherwise
    // wrap round to a huge value: 300 received against 200 expected gives "100 too many".
    const auto apart = [received](std::uint64_t expected) {
        return received < expected ? std::to_string(expected - received) + " short"
                                   : std::to_string(received - expected) + " too many";
    };
    if (received != listed) {
        std::string text = std::to_string(received) +
                           " bytes arrived where the instrument's file table lists " +
                           std::to_string(listed) + " (" + apart(listed);
        if (announced && *announced != listed) {
            text += "; the sender announced " + std::to_string(*announced);
        }
        return text + ")";
    }
    if (announced && *announced != received) {
        return std::to_string(received) + " bytes arrived, the sender announced " +
               std::to_string(*announced) + " (" + apart(*announced) + ")";
    }
    return {};
}

std::filesystem::path KeptPartialPath(const std::filesystem::path& data) {
    return NameBeside(data, ".partial");
}

std::string KeepPartialUpload(const std::filesystem::path& data, const std::filesystem::path& header) {
    const std::filesystem::path staged = StagingPath(data);
    const std::filesystem::path kept = KeptPartialPath(data);
    // The move has to come before the cleanup, which deletes what is under the staging name but
    // does not touch ".partial".
    const std::error_code ec = MoveIntoPlace(staged, kept);
    RemoveStagedUploadFiles(data, header);
    return ec ? RenameError(staged, kept, ec) : std::string();
}

std::string AppendAndRemove(const std::filesystem::path& from, const std::filesystem::path& to) {
    UniqueFile in = OpenFile(from, "rb");
    if (!in) {
        return "Cannot read " + PathText(from) + ": " + Reason();
    }
    // Mode "ab" creates a missing file. After a failure some bytes may already have been added, so
    // a caller that needs the old content intact passes a copy, as PrepareData does.
    UniqueFile out = OpenFile(to, "ab");
    if (!out) {
        return "Cannot append to " + PathText(to) + ": " + Reason();
    }
    std::vector<char> buffer(64 * 1024);
    std::string error;
    while (error.empty()) {
        const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), in.get());
        if (n > 0 && std::fwrite(buffer.data(), 1, n, out.get()) != n) {
            error = "Cannot append to " + PathText(to) + ": " + Reason();
        }
        // A short read means the end or an error, which ferror tells apart. 150000 bytes come as
        // 65536, 65536 and 18928; a file of exactly 65536 ends with a read of 0 bytes.
        if (n < buffer.size()) {
            if (std::ferror(in.get())) {
                error = "Cannot read " + PathText(from) + ": " + Reason();
            }
            break;
        }
    }
    in.reset();
    // The source may be removed only once its bytes are on disk, so flush and close both have to
    // succeed first.
    if (error.empty() && !FlushToDisk(out.get())) {
        error = "Cannot append to " + PathText(to) + ": " + Reason();
    }
    // Closed after an error too, but the first error is kept; release prevents a second close by
    // the owner.
    if (std::fclose(out.release()) != 0 && error.empty()) {
        error = "Cannot append to " + PathText(to) + ": " + Reason();
    }
    if (error.empty()) {
        std::error_code ec;
        std::filesystem::remove(from, ec);
    }
    return error;
}

} // namespace halvane
