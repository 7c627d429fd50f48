#pragma once
// Where one uploaded file goes: the file the upload chose, whatever name the instrument
// offers. Only the first file of a session is taken (the instrument was asked for one);
// progress is passed on. The data is written beside the target and replaces it only once
// complete, so a failed transfer leaves an older file as it was.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "transfer/zmodem_file_sink.h"

namespace halvane {

class UploadFileSink final : public ZmodemSink {
public:
    using Progress = std::function<void(std::uint64_t received, std::optional<std::uint64_t> total)>;

    UploadFileSink(std::filesystem::path target, Progress progress);

    ZmodemOfferReply OnFileOffered(const ZmodemFileOffer& offer) override;
    ZmodemSinkStatus OnFileData(std::uint64_t offset, std::span<const std::uint8_t> data) override;
    void OnProgress(std::uint64_t received, std::optional<std::uint64_t> total) override;
    ZmodemSinkStatus OnFileComplete(std::uint64_t size) override;
    void OnFileAbandoned() override;
    void OnFinished(const ZmodemResult& result) override;

    bool Stored() const { return stored_; }
    std::uint64_t Size() const { return size_; }

private:
    ZmodemFileSink file_;
    Progress progress_;
    bool offered_ = false;
    bool stored_ = false;
    std::uint64_t size_ = 0;
};

// Adds the bytes of `from` to the end of `to` and removes `from`. Returns an error naming
// the file and the reason, or an empty text.
std::string AppendAndRemove(const std::filesystem::path& from, const std::filesystem::path& to);

} // namespace halvane
