#pragma once
// A ZmodemSink that stores each accepted file on disk under a name the caller chooses,
// never the sender's. Data goes to "<name>.part" beside the target; only a complete file
// replaces the target, so a failed or cancelled transfer leaves no partial file and an
// older file of the same name untouched. A caller that must put several files in place
// together keeps the complete file under its ".part" name and renames it itself.

#include "transfer/zmodem_sink.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "core/file_operations.h" // FlushToDisk, for the sinks that stage files

namespace halvane {

class ZmodemFileSink : public ZmodemSink {
public:
    // Local path for an offered file; no value skips the file.
    using ChoosePath = std::function<std::optional<std::filesystem::path>(const ZmodemFileOffer&)>;

    enum class WhenComplete {
        Rename,    // the complete file replaces the target
        KeepStaged // the complete file stays whole at PartialPath(target)
    };

    // Every offered file is stored as `target`, whatever name the sender gives.
    explicit ZmodemFileSink(std::filesystem::path target, WhenComplete whenComplete = WhenComplete::Rename);
    explicit ZmodemFileSink(ChoosePath choosePath, WhenComplete whenComplete = WhenComplete::Rename);
    ~ZmodemFileSink() override;

    ZmodemFileSink(const ZmodemFileSink&) = delete;
    ZmodemFileSink& operator=(const ZmodemFileSink&) = delete;

    ZmodemOfferReply OnFileOffered(const ZmodemFileOffer& offer) override;
    ZmodemSinkStatus OnFileData(std::uint64_t offset, std::span<const std::uint8_t> data) override;
    ZmodemSinkStatus OnFileComplete(std::uint64_t size) override;
    void OnFileAbandoned() override;
    void OnFinished(const ZmodemResult& result) override;

    // Where each complete file is (the partial path with KeepStaged).
    const std::vector<std::filesystem::path>& StoredFiles() const { return stored_; }
    const std::optional<ZmodemResult>& Result() const { return result_; }

    // Where the data of `target` is written until the file is complete.
    static std::filesystem::path PartialPath(const std::filesystem::path& target);

private:
    void CloseAndRemovePartial();

    ChoosePath choosePath_;
    WhenComplete whenComplete_;
    std::FILE* file_ = nullptr;
    std::filesystem::path target_;
    std::filesystem::path partial_;
    std::uint64_t written_ = 0;
    std::vector<char> buffer_;
    std::vector<std::filesystem::path> stored_;
    std::optional<ZmodemResult> result_;
};

} // namespace halvane
