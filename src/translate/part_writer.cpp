#include "translate/part_writer.h"

#include <system_error>

#include "translate/output_names.h"

namespace halvane {

PartWriter::PartWriter(std::filesystem::path firstPart) : firstPart_(std::move(firstPart)) {}

bool PartWriter::CreateFirst() {
    if (!file_.Create(firstPart_)) {
        error_ = file_.Error();
        return false;
    }
    parts_.push_back(firstPart_);
    return true;
}

bool PartWriter::WriteHeader(std::string header) {
    header_ = std::move(header);
    return WriteKeptHeader();
}

bool PartWriter::WriteKeptHeader() {
    if (!file_.Write(header_)) {
        error_ = file_.Error();
        return false;
    }
    return true;
}

bool PartWriter::StartNextPart() {
    const std::filesystem::path next = ReplaceExtensionAfterFirstDot(firstPart_, PartExtension(partNumber_));
    std::error_code ec;
    std::filesystem::remove(next, ec);
    if (!file_.Create(next)) {
        error_ = file_.Error();
        return false;
    }
    parts_.push_back(next);
    ++partNumber_;
    linesInPart_ = 0;
    partFull_ = false;
    return WriteKeptHeader();
}

bool PartWriter::WriteLine(std::string_view line) {
    if (partFull_ && !StartNextPart()) {
        return false;
    }
    if (!file_.Write(line)) {
        error_ = file_.Error();
        return false;
    }
    ++total_;
    ++linesInPart_;
    if (linesInPart_ == linesPerFile_) {
        partFull_ = true;
        if (!file_.Close()) {
            error_ = file_.Error();
            return false;
        }
    }
    return true;
}

bool PartWriter::Close() {
    if (!file_.Close()) {
        error_ = file_.Error();
        return false;
    }
    return true;
}

} // namespace halvane
