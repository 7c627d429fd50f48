#include "transfer/upload_file_sink.h"

#include <cerrno>
#include <cstdio>
#include <system_error>
#include <vector>

#include "core/open_file.h"

namespace halvane {
namespace {

std::string Reason() {
    return std::generic_category().message(errno);
}

} // namespace

UploadFileSink::UploadFileSink(std::filesystem::path target, Progress progress)
    : file_(std::move(target)), progress_(std::move(progress)) {}

ZmodemOfferReply UploadFileSink::OnFileOffered(const ZmodemFileOffer& offer) {
    if (offered_) {
        return ZmodemOfferReply::Skip();
    }
    offered_ = true;
    return file_.OnFileOffered(offer);
}

ZmodemSinkStatus UploadFileSink::OnFileData(std::uint64_t offset, std::span<const std::uint8_t> data) {
    return file_.OnFileData(offset, data);
}

void UploadFileSink::OnProgress(std::uint64_t received, std::optional<std::uint64_t> total) {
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

std::string AppendAndRemove(const std::filesystem::path& from, const std::filesystem::path& to) {
    UniqueFile in = OpenFile(from, "rb");
    if (!in) {
        return "Cannot read " + from.string() + ": " + Reason();
    }
    UniqueFile out = OpenFile(to, "ab");
    if (!out) {
        return "Cannot append to " + to.string() + ": " + Reason();
    }
    std::vector<char> buffer(64 * 1024);
    std::string error;
    while (error.empty()) {
        const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), in.get());
        if (n > 0 && std::fwrite(buffer.data(), 1, n, out.get()) != n) {
            error = "Cannot append to " + to.string() + ": " + Reason();
        }
        if (n < buffer.size()) {
            if (std::ferror(in.get())) {
                error = "Cannot read " + from.string() + ": " + Reason();
            }
            break;
        }
    }
    in.reset();
    if (std::fclose(out.release()) != 0 && error.empty()) {
        error = "Cannot append to " + to.string() + ": " + Reason();
    }
    if (error.empty()) {
        std::error_code ec;
        std::filesystem::remove(from, ec);
    }
    return error;
}

} // namespace halvane
