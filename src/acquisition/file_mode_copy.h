#pragma once
// "Save File" while a compact-series data file is displayed: the displayed file is copied
// line by line into the new file, and every sample line gets the values of all channels
// appended, the calculated ones included, with the sample time in front (except in
// profile mode). A ">" line ends the copy.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "acquisition/acquisition_state.h"
#include "core/channel_store.h"
#include "core/instrument_config.h"
#include "core/ui.h"

namespace halvane {

struct FileModeCopyResult {
    bool EndedAtMarker = false; // a ">" line ended the copy
    std::int64_t SamplesCopied = 0;
    std::int64_t LinesSkipped = 0; // data lines that could not be read
    std::string Error;             // the source cannot be read or the copy cannot be written
};

// Copies `source` into `out`, the open file `target` (the caller closes it). The channels are
// those of `displayed` (the store filled by opening the source); the store itself is
// left as it is, since it already holds what the copy computes. The mode line is read
// into `config` again, as opening the file did. `now` stands in for a start time that
// the header does not give.
FileModeCopyResult CopyCompactFileWithValues(const std::filesystem::path& source, std::FILE* out,
                                             const std::filesystem::path& target,
                                             const ChannelStore& displayed, TInstrumentConfig& config,
                                             DateTime now, StatusSink& status, const MessagePump& pump = {});

} // namespace halvane
