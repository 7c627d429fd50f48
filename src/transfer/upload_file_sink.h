#pragma once
// Where one uploaded file goes, and how it and its header file are put in place.
//
// The data arrives under a temporary name ("<name>.part" beside its final name), whatever
// name the instrument offers; only the first file of a session is taken (the instrument
// was asked for one). The header is written under its own temporary name before the
// transfer. Only when the data is whole is the pair put in place, each by renaming a
// complete file: the data first, its header after it, with a marker ("<data>.commit")
// written before the first rename and removed after the second. A failed, cancelled or
// killed upload therefore leaves an older pair whole, and the next upload of the same
// names finishes renames a kill cut short or removes what an interrupted one left.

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
    using Errors = std::function<void(int errors)>;

    // `target` is the final name; the data is kept whole at StagingPath(target).
    UploadFileSink(std::filesystem::path target, Progress progress, Errors errors = {});

    ZmodemOfferReply OnFileOffered(const ZmodemFileOffer& offer) override;
    ZmodemSinkStatus OnFileData(std::uint64_t offset, std::span<const std::uint8_t> data) override;
    void OnProgress(std::uint64_t received, std::optional<std::uint64_t> total) override;
    void OnTransmissionError(int errors) override;
    ZmodemSinkStatus OnFileComplete(std::uint64_t size) override;
    void OnFileAbandoned() override;
    void OnFinished(const ZmodemResult& result) override;

    // The whole file is at StagingPath(target).
    bool Stored() const { return stored_; }
    std::uint64_t Size() const { return size_; }
    // The most bytes of the file that arrived intact, and the size the sender announced.
    std::uint64_t Received() const { return received_; }
    std::optional<std::uint64_t> Announced() const { return announced_; }

private:
    ZmodemFileSink file_;
    Progress progress_;
    Errors errors_;
    bool offered_ = false;
    bool stored_ = false;
    std::uint64_t size_ = 0;
    std::uint64_t received_ = 0;
    std::optional<std::uint64_t> announced_;
};

// The temporary name of an upload's file until it is whole: "<name>.part".
std::filesystem::path StagingPath(const std::filesystem::path& file);

// Removes the temporary files an interrupted upload of `data` (and its `header`, when not
// empty) may have left beside them; the files themselves are not touched.
void RemoveStagedUploadFiles(const std::filesystem::path& data, const std::filesystem::path& header);

// Run before `data` and `header` are written again: an upload killed between renaming its
// data file and its header into place (both were whole by then) is finished, so the pair
// matches; every other temporary file of these names is removed. True when renames were
// finished.
bool FinishInterruptedUpload(const std::filesystem::path& data, const std::filesystem::path& header);

// Why `received` bytes are not the whole file when the instrument's file table lists
// `listed` bytes and the sender announced `announced`, with how far they are apart
// ("1193 bytes arrived where the instrument's file table lists 2386 (1193 short)");
// empty when every size agrees.
std::string UploadSizeProblem(std::uint64_t received, std::uint64_t listed,
                              std::optional<std::uint64_t> announced);

// Where the bytes of a file that did not arrive whole are kept: "<name>.partial" beside it.
std::filesystem::path KeptPartialPath(const std::filesystem::path& data);

// Keeps the staged data of `data` as KeptPartialPath(data) (replacing an older one) and
// removes the other temporary files, the staged header included; the files `data` and
// `header` themselves are not touched. Returns an error naming the file and the reason,
// or an empty text.
std::string KeepPartialUpload(const std::filesystem::path& data, const std::filesystem::path& header);

// What becomes of a data file that is already there.
enum class ExistingData {
    Replace, // the new file takes its place
    Backup,  // it is kept as ".BAK" (an older ".BAK" is replaced), then replaced
    Append,  // the new data is added to its end
};

// Puts the staged data file (and then the staged header, when `header` is not empty) in
// place. Returns an error naming the file and the reason, or an empty text. When the
// files cannot be made ready, the staged files are removed and the older files stay as
// they were. When a whole file cannot replace the older one (on Windows: another program
// holds it open), the new file is kept beside it as "<name>.new" and the error names it:
// an upload is never lost to a failed replace.
std::string CommitUpload(const std::filesystem::path& data, const std::filesystem::path& header,
                         ExistingData existing);

// Adds the bytes of `from` to the end of `to` and removes `from`. Returns an error naming
// the file and the reason, or an empty text.
std::string AppendAndRemove(const std::filesystem::path& from, const std::filesystem::path& to);

} // namespace halvane
