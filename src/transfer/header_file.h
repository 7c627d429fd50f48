#pragma once
// The header file written beside each data file uploaded from a family-A instrument: the
// instrument's identity and, per measured channel, its user calibration, name, unit and
// calibration type. The translator takes the software code and revision from it.

#include <filesystem>
#include <string>

#include "core/channel_store.h"
#include "core/instrument_config.h"

namespace halvane {

// The text of the header file, one item per line (CR LF). `fileNumber` is the entry's
// zero-based position in the file table.
std::string HeaderFileText(int fileNumber, const TInstrumentConfig& config, const ChannelStore& store);

// Writes `text` to `path`, replacing an older file. Returns an error naming the file and
// the reason, or an empty text.
std::string WriteTextFile(const std::filesystem::path& path, const std::string& text);

} // namespace halvane
