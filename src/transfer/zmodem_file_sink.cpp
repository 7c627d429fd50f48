/*
 * Takes one file at a time from offer through data to completion, with file_, partial_ and
 * written_ describing the current one. An offer opens the partial file, data is appended strictly
 * in sequence, and completion flushes, closes and, if asked, renames. A non-empty partial_ means
 * that the file on disk is still ours to delete, so every other way out runs through
 * CloseAndRemovePartial.
 */
#include "transfer/zmodem_file_sink.h"

#include "core/names_beside.h"

#include <cerrno>
#include <fmt/format.h>
#include <system_error>

#include "core/file_operations.h"
#include "core/open_file.h"

namespace halvane {
namespace {

constexpr std::size_t kWriteBuffer = 64 * 1024;

std::FILE* OpenForWriting(const std::filesystem::path& path) {
    return OpenFile(path, "wb").release();
}

std::string ErrnoText() {
    return std::generic_category().message(errno);
}

} // namespace

ZmodemFileSink::ZmodemFileSink(std::filesystem::path target, WhenComplete whenComplete)
    : ZmodemFileSink([target = std::move(target)](const ZmodemFileOffer&) { return std::optional(target); },
                     whenComplete) {}

ZmodemFileSink::ZmodemFileSink(ChoosePath choosePath, WhenComplete whenComplete)
    : choosePath_(std::move(choosePath)), whenComplete_(whenComplete) {}

ZmodemFileSink::~ZmodemFileSink() {
    // Must run in the destructor body, while buffer_ still exists: fclose writes out what the
    // stream holds there.
    CloseAndRemovePartial();
}

std::filesystem::path ZmodemFileSink::PartialPath(const std::filesystem::path& target) {
    return NameBeside(target, ".part");
}

ZmodemOfferReply ZmodemFileSink::OnFileOffered(const ZmodemFileOffer& offer) {
    // Closes a file left open by an earlier offer before buffer_ and the paths are reused.
    CloseAndRemovePartial();
    const std::optional<std::filesystem::path> target = choosePath_(offer);
    if (!target) {
        return ZmodemOfferReply::Skip();
    }
    target_ = *target;
    partial_ = PartialPath(target_);
    // Cleared so that the message cannot report an older, unrelated error.
    errno = 0;
    file_ = OpenForWriting(partial_);
    if (file_ == nullptr) {
        return ZmodemOfferReply::Refuse(fmt::format("Cannot create {}: {}", PathText(partial_), ErrnoText()));
    }
    buffer_.resize(kWriteBuffer);
    // setvbuf has to come before any other operation on the stream, and buffer_ must not be
    // resized while the file is open.
    std::setvbuf(file_, buffer_.data(), _IOFBF, buffer_.size());
    written_ = 0;
    return ZmodemOfferReply::Accept();
}

ZmodemSinkStatus ZmodemFileSink::OnFileData(std::uint64_t offset, std::span<const std::uint8_t> data) {
    // Offsets must follow on exactly: after 1024 bytes only offset 1024 is taken, so a gap or a
    // repeat fails instead of damaging the file.
    if (file_ == nullptr || offset != written_) {
        return ZmodemSinkStatus::Failure(fmt::format(
            "Data for {} arrived out of order (byte {}, expected {})", PathText(target_), offset, written_));
    }
    errno = 0;
    if (std::fwrite(data.data(), 1, data.size(), file_) != data.size()) {
        return ZmodemSinkStatus::Failure(fmt::format("Cannot write {}: {}", PathText(partial_), ErrnoText()));
    }
    written_ += data.size();
    return ZmodemSinkStatus::Success();
}

ZmodemSinkStatus ZmodemFileSink::OnFileComplete(std::uint64_t size) {
    std::string error;
    if (file_ == nullptr || size != written_) {
        error = fmt::format("{} is incomplete", PathText(target_));
    } else {
        errno = 0;
        // A staged file is renamed into place later by its owner, together with other
        // files: its bytes go to the disk first, so that rename cannot outlive them.
        const bool flushed = whenComplete_ == WhenComplete::KeepStaged
                                 ? FlushToDisk(file_)
                                 : std::fflush(file_) == 0 && std::ferror(file_) == 0;
        if (!flushed) {
            error = fmt::format("Cannot write {}: {}", PathText(partial_), ErrnoText());
        }
        errno = 0;
        const bool closed = std::fclose(file_) == 0;
        // fclose ends the stream even when it reports an error, so the pointer is dropped either
        // way and never closed twice.
        file_ = nullptr;
        // Closing can fail after a good flush; if the flush failed, its message is kept.
        if (flushed && !closed) {
            error = fmt::format("Cannot write {}: {}", PathText(partial_), ErrnoText());
        }
    }
    if (error.empty() && whenComplete_ == WhenComplete::Rename) {
        if (const std::error_code renameError = MoveIntoPlace(partial_, target_)) {
            error = fmt::format("Cannot store {}: {}", PathText(target_), renameError.message());
        }
    }
    if (!error.empty()) {
        CloseAndRemovePartial();
        return ZmodemSinkStatus::Failure(std::move(error));
    }
    stored_.push_back(whenComplete_ == WhenComplete::Rename ? target_ : partial_);
    // Gives up ownership: with KeepStaged the finished file still has this name, and the next
    // cleanup would delete it.
    partial_.clear();
    return ZmodemSinkStatus::Success();
}

void ZmodemFileSink::OnFileAbandoned() {
    CloseAndRemovePartial();
}

void ZmodemFileSink::OnFinished(const ZmodemResult& result) {
    CloseAndRemovePartial();
    result_ = result;
}

void ZmodemFileSink::CloseAndRemovePartial() {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!partial_.empty()) {
        // Removal is best effort; the error code overload keeps a failure from throwing, which
        // matters because the destructor calls this.
        std::error_code ignored;
        std::filesystem::remove(partial_, ignored);
        partial_.clear();
    }
}

} // namespace halvane
