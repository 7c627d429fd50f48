/*
 * Gathers lines in buffer_ and writes them in blocks to one open temporary file at a time. Calls
 * run from CreateFirst through WriteHeader and WriteLine to Commit or Discard. parts_ is the
 * shared record: StartPart adds a part once its file exists, RenameParts cuts the list to those
 * that took their names, and Discard empties it. A failed write sets writeFailed_, after which
 * WriteOut refuses further blocks and Commit drops the broken part.
 */
#include "translate/part_writer.h"

#include <system_error>

#include "core/file_operations.h"
#include "core/open_file.h"
#include "translate/output_names.h"

namespace halvane {
namespace {

// Lines are handed to the operating system in blocks of about this size.
constexpr std::size_t kBlockBytes = 1u << 20;

} // namespace

PartWriter::PartWriter(std::filesystem::path firstPart, std::vector<std::filesystem::path> inputs)
    : firstPart_(std::move(firstPart)), inputs_(std::move(inputs)) {}

PartWriter::~PartWriter() {
    if (!finished_) {
        Discard();
    }
}

bool PartWriter::StartPart(const std::filesystem::path& part) {
    if (!file_.Create(TemporaryPartName(part), part)) {
        error_ = file_.Error();
        return false;
    }
    parts_.push_back(part);
    buffer_.reserve(kBlockBytes + 4096);
    return true;
}

bool PartWriter::CreateFirst() {
    // Must precede the clean-up: a marker's temporaries still have to take their names, and
    // RemoveTemporaryParts would delete them.
    FinishInterruptedCommit(firstPart_);
    RemoveTemporaryParts(firstPart_);
    return StartPart(firstPart_);
}

bool PartWriter::WriteHeader(std::string header) {
    header_ = std::move(header);
    buffer_ += header_;
    return buffer_.size() < kBlockBytes || WriteOut();
}

bool PartWriter::WriteOut() {
    // Later calls stop here, so they do not replace the first error.
    if (writeFailed_) {
        return false;
    }
    if (!buffer_.empty() && !file_.Write(buffer_)) {
        error_ = file_.Error();
        writeFailed_ = true;
        buffer_.clear();
        return false;
    }
    buffer_.clear();
    return true;
}

// Closes the file even when the last write failed, but reports a closing error only if the write
// succeeded, so the earlier message stays.
bool PartWriter::ClosePart() {
    const bool written = WriteOut();
    if (!file_.Close() && written) {
        // What the system failed to store on closing is lost: the part is not whole.
        error_ = file_.Error();
        writeFailed_ = true;
        return false;
    }
    return written;
}

bool PartWriter::StartNextPart() {
    if (!StartPart(ReplaceExtensionAfterFirstDot(firstPart_, PartExtension(partNumber_)))) {
        return false;
    }
    ++partNumber_;
    linesInPart_ = 0;
    partFull_ = false;
    buffer_ += header_;
    return true;
}

bool PartWriter::WriteLine(std::string_view line) {
    if (partFull_ && !StartNextPart()) {
        return false;
    }
    buffer_ += line;
    ++total_;
    ++linesInPart_;
    if (linesInPart_ == linesPerFile_) {
        partFull_ = true;
        return ClosePart();
    }
    return buffer_.size() < kBlockBytes || WriteOut();
}

bool PartWriter::IsInput(const std::filesystem::path& path) const {
    std::error_code ec;
    for (const auto& input : inputs_) {
        // Compares the files themselves, so another spelling or a link is recognised; a path that
        // does not exist yields false and counts as no input.
        if (std::filesystem::equivalent(path, input, ec)) {
            return true;
        }
    }
    return false;
}

bool PartWriter::Commit(bool removeOlderParts) {
    if (writeFailed_) {
        // The part being written may end inside a line: it goes, the finished ones stay.
        file_.Close();
        std::error_code ec;
        std::filesystem::remove(TemporaryPartName(parts_.back()), ec);
        parts_.pop_back();
    } else if (!ClosePart()) {
        Discard();
        return false;
    }
    // Checked for the whole list before any rename, so a refusal leaves the existing files
    // untouched.
    for (const auto& part : parts_) {
        if (IsInput(part)) {
            error_ = PathText(part) + " is an input of this operation and cannot be its output";
            Discard();
            return false;
        }
    }
    finished_ = true;
    if (!WriteCommitMarker(firstPart_, static_cast<int>(parts_.size()), removeOlderParts)) {
        error_ = "Cannot write " + PathText(CommitMarkerName(firstPart_));
        std::error_code ec;
        std::filesystem::remove(CommitMarkerName(firstPart_), ec);
        Discard();
        return false;
    }
    const bool done = RenameParts(removeOlderParts);
    std::error_code ec;
    // Removed after a failed rename too, since RenameParts has by then deleted the remaining
    // temporaries.
    std::filesystem::remove(CommitMarkerName(firstPart_), ec);
    return done;
}

bool PartWriter::RenameParts(bool removeOlderParts) {
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        std::error_code ec = MoveIntoPlace(TemporaryPartName(parts_[i]), parts_[i]);
        if (ec) {
            error_ = "Cannot replace " + PathText(parts_[i]) + ": " + ec.message();
            // If the third of four parts fails, the first two keep their new names, the other
            // temporaries go and Parts() holds two.
            for (std::size_t j = i; j < parts_.size(); ++j) {
                std::filesystem::remove(TemporaryPartName(parts_[j]), ec);
            }
            parts_.resize(i);
            return false;
        }
    }
    if (removeOlderParts) {
        for (const auto& old : ExistingParts(firstPart_)) {
            std::error_code ec;
            // remove returns false without an error when the file is already gone, which is no
            // failure.
            if (PartNumberOf(old, firstPart_) >= static_cast<int>(parts_.size()) && !IsInput(old) &&
                !std::filesystem::remove(old, ec) && ec) {
                error_ = "Cannot delete " + PathText(old) + ": " + ec.message();
                return false;
            }
        }
    }
    return true;
}

void PartWriter::Discard() {
    buffer_.clear();
    partFull_ = false;
    file_.Close();
    for (const auto& part : parts_) {
        std::error_code ec;
        std::filesystem::remove(TemporaryPartName(part), ec);
    }
    parts_.clear();
    finished_ = true;
}

} // namespace halvane
