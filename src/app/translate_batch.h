#pragma once
// Translation of several uploaded logged files, one after another, as the start page's
// "Translate" and halvane-cli translate run it: each file numbered by its place in the
// list (the first one decides whether "Select File Size" is asked), the operator's
// questions answered by the caller, progress told per file, and a stop on request that
// ends the file being translated after its current record and starts no other.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "app/operation_gate.h"
#include "app/status_warnings.h"
#include "core/channel_store.h"
#include "core/date_time.h"
#include "core/instrument_config.h"
#include "core/ui.h"
#include "translate/translate_file.h"
#include "translate/translate_questions.h"

namespace halvane::app {

struct TranslateBatchEnvironment {
    StatusSink& Status;
    TranslateQuestions& Questions;
    const Clock& ClockSource;
    // Latitude and current-meter setting for the derived channels.
    const TInstrumentConfig& Config;
    // The "Translate File Size" choice and lines per part, kept between batches.
    TranslateSettings& Settings;
    // Where the save dialog starts; unset: the folder of the file being translated.
    std::optional<std::filesystem::path> DataFolder;
    // Takes the module flags of each completed translation, for the data file reader.
    ChannelStore* Store = nullptr;
    // Refuses the batch while another operation runs, and is held while it runs.
    OperationGate* Gate = nullptr;
};

struct TranslatedFile {
    int Ordinal = 0; // 1-based place in the batch
    std::filesystem::path Binary;
    TranslateResult Result;
    WarningCounts Warnings;
    // The file had no valid start time and the records start at the current time, the
    // answer left as it was prefilled.
    bool StartTimeDefaulted = false;
};

struct TranslateBatchResult {
    bool Refused = false;              // another operation (or batch) was running
    std::vector<TranslatedFile> Files; // every file started, in order
    bool Stopped = false;              // a stop was requested; later files were not started
};

struct TranslateBatchProgress {
    int Ordinal = 0;
    int Count = 0;
    const std::filesystem::path* Binary = nullptr;
    std::int64_t Records = 0;
    std::int64_t BytesRead = 0;
    std::int64_t BytesTotal = 0;
};

class TranslateBatch {
public:
    explicit TranslateBatch(TranslateBatchEnvironment environment) : env_(std::move(environment)) {}

    // Before each file is started.
    std::function<void(int ordinal, int count, const std::filesystem::path& binary)> OnFileStarted;
    // While a file is translated, just before window messages are let run.
    std::function<void(const TranslateBatchProgress&)> OnProgress;
    // When a file has ended, whatever its outcome; a failed file does not end the batch.
    std::function<void(const TranslatedFile&)> OnFileDone;

    TranslateBatchResult Run(const std::vector<std::filesystem::path>& files);

    // Asks the batch to stop: the translator ends the file after the record it is
    // writing (what was written stays, each line whole) and no further file starts.
    // Safe to call from the progress callbacks and from window messages.
    void RequestAbort();
    bool Running() const { return running_; }

private:
    TranslateBatchEnvironment env_;
    StopToken stop_; // the translator looks at it; a stopped batch starts no further file
    bool running_ = false;
};

} // namespace halvane::app
