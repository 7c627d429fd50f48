#pragma once
// The recorded data file: the header of each family and one line per sample, in the
// layout that "Open File" reads back. Lines are returned without their CR LF.

#include <optional>
#include <string>
#include <vector>

#include "core/channel_store.h"
#include "core/date_time.h"
#include "core/instrument_config.h"

namespace halvane {

inline constexpr const char* kLineEnd = "\r\n";
inline constexpr const char* kRecordDefaultExtension = "000";

// Standard deviations are recorded in "BURST" mode with averaging other than "NONE".
bool RecordsStandardDeviations(const TInstrumentConfig& config);

// The 28 header lines of a family-A file, the last being the column line.
// `fullPath` is the recorded file's full name; `startedAt` the PC time recording began.
std::vector<std::string> FamilyARecordHeader(const TInstrumentConfig& config, const ChannelStore& store,
                                             const std::string& fullPath, DateTime startedAt);

// The header of a compact-series file: nine lines, eight when the sampling mode is not
// one of "CONT", "TRIP" and "BURST" (no mode line).
std::vector<std::string> CompactRecordHeader(const TInstrumentConfig& config, DateTime startedAt);

// Appends one sample line: the PC date and time of writing, TAB, then the newest value
// of every channel (and its standard deviation when `withSD`), each followed by TAB.
void AppendSampleLine(std::string& line, const ChannelStore& store, bool withSD, DateTime writtenAt);

struct ProposedName {
    std::string Name;  // as the "Save File" dialog proposes it, without the default extension
    std::string Error; // set when no name can be made (a family-A serial number that is no integer)
};

// Today's date as yyyyMMdd, "_", then the serial number: family A adds RecordCounter to
// it (1234, 1234.001, 1234.002 ...), the compact series appends ".txt". Every proposal
// adds 0.001 to `recordCounter`; a failed one changes nothing.
ProposedName ProposeRecordFileName(const TInstrumentConfig& config, DateTime today, double& recordCounter);

// The dialog's default extension "000", added only to a name that has no extension.
std::string WithDefaultExtension(const std::string& name);

} // namespace halvane
