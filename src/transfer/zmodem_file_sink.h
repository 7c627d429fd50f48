#pragma once
// A ZmodemSink that stores each accepted file on disk under a name the caller chooses,
// never the sender's. Data goes to "<name>.part" beside the target; only a complete file
// replaces the target, so a failed or cancelled transfer leaves no partial file and an
// older file of the same name untouched.

#include "transfer/zmodem_sink.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace halvane {

class ZmodemFileSink : public ZmodemSink {
public:
    // Local path for an offered file; no value skips the file.
    using ChoosePath = std::function<std::optional<std::filesystem::path>(const ZmodemFileOffer&)>;

    // Every offered file is stored as `target`, whatever name the sender gives.
    explicit ZmodemFileSink(std::filesystem::path target);
    explicit ZmodemFileSink(ChoosePath choosePath);
    ~ZmodemFileSink() override;

    ZmodemFileSink(const ZmodemFileSink&) = delete;
    ZmodemFileSink& operator=(const ZmodemFileSink&) = delete;

    ZmodemOfferReply OnFileOffered(const ZmodemFileOffer& offer) override;
    ZmodemSinkStatus OnFileData(std::uint64_t offset, std::span<const std::uint8_t> data) override;
    ZmodemSinkStatus OnFileComplete(std::uint64_t size) override;
    void OnFileAbandoned() override;
    void OnFinished(const ZmodemResult& result) override;

    const std::vector<std::filesystem::path>& StoredFiles() const { return stored_; }
    const std::optional<ZmodemResult>& Result() const { return result_; }

    // Where the data of `target` is written until the file is complete.
    static std::filesystem::path PartialPath(const std::filesystem::path& target);

private:
    void CloseAndRemovePartial();

    ChoosePath choosePath_;
    std::FILE* file_ = nullptr;
    std::filesystem::path target_;
    std::filesystem::path partial_;
    std::uint64_t written_ = 0;
    std::vector<char> buffer_;
    std::vector<std::filesystem::path> stored_;
    std::optional<ZmodemResult> result_;
};

} // namespace halvane
