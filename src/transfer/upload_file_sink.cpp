#include "transfer/upload_file_sink.h"

#include <cerrno>
#include <cstdio>
#include <system_error>
#include <vector>

namespace halvane {
namespace {

std::FILE* Open(const std::filesystem::path& path, bool append) {
#ifdef _WIN32
    return _wfopen(path.c_str(), append ? L"ab" : L"rb");
#else
    return std::fopen(path.c_str(), append ? "ab" : "rb");
#endif
}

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
    errno = 0;
    std::FILE* in = Open(from, false);
    if (in == nullptr) {
        return "Cannot read " + from.string() + ": " + Reason();
    }
    std::FILE* out = Open(to, true);
    if (out == nullptr) {
        const std::string error = "Cannot append to " + to.string() + ": " + Reason();
        std::fclose(in);
        return error;
    }
    std::vector<char> buffer(64 * 1024);
    std::string error;
    while (error.empty()) {
        const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), in);
        if (n > 0 && std::fwrite(buffer.data(), 1, n, out) != n) {
            error = "Cannot append to " + to.string() + ": " + Reason();
        }
        if (n < buffer.size()) {
            if (std::ferror(in)) {
                error = "Cannot read " + from.string() + ": " + Reason();
            }
            break;
        }
    }
    std::fclose(in);
    if (std::fclose(out) != 0 && error.empty()) {
        error = "Cannot append to " + to.string() + ": " + Reason();
    }
    if (error.empty()) {
        std::error_code ec;
        std::filesystem::remove(from, ec);
    }
    return error;
}

} // namespace halvane
