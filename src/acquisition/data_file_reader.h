#pragma once
// Reads a data file into the channel store, as "Open File" displays it. Two text formats,
// told apart by the first line: a family-A file (first line holds "Previous") and a
// compact-series file (anything else). The header fills the instrument configuration and
// defines the channels; every data line that can be read becomes a sample, and the store
// keeps the last 1439. Lines that cannot be read are reported with their numbers and
// skipped; reading goes on.
//
// The store is expected to be empty (the caller empties it, see OpenDataFile).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/channel_store.h"
#include "core/date_time.h"
#include "core/instrument_config.h"

namespace halvane {

enum class DataFileFormat { Compact, FamilyA };

enum class DataFileIssue {
    InvalidHeader,    // compact: a header value could not be read; no channels are defined
    NoColumnLine,     // family A: no "External PSU Voltage" line, or no column line after it
    EmptyColumnTitle, // family A: a column without a title was left out
    TooManyColumns,   // family A: columns beyond the 30th were ignored
    BadSampleRate,    // compact: the sample rate is no positive number; the time stands still
    InvalidDataLine,  // a data line could not be read; it is not counted
    CalculationError, // the derived channels of a sample could not be computed
};

struct DataFileWarning {
    std::int64_t Line = 0; // from 1
    DataFileIssue Issue = DataFileIssue::InvalidDataLine;
};

// What status panel 0 shows for an issue: "Invalid Data Format" or "Calculation Error".
const char* StatusTextOf(DataFileIssue issue);
// A short explanation for logs and the command line.
const char* DescriptionOf(DataFileIssue issue);

struct DataFileResult {
    bool Opened = false;
    // Set when the file cannot be opened or reading it failed: names the file and the
    // reason. Samples read before a failure stay in the store.
    std::string Error;
    DataFileFormat Format = DataFileFormat::Compact;
    std::int64_t LinesRead = 0;
    std::int64_t SamplesRead = 0; // data lines counted; the store keeps the last 1439
    bool EndMarkerFound = false;  // compact: a ">" line ended the data
    bool ModeLineRead = false;    // compact: the "Mode: " line was read
    bool Cancelled = false;
    // Every problem in line order: each line that could not be read, header problems,
    // and derived-channel failures of the samples kept.
    std::vector<DataFileWarning> Warnings;
    // What status panel 0 shows once reading is done; empty when nothing went wrong.
    std::string StatusText;
};

// Why a file that was read holds nothing to show: it is empty, its header defines no
// channels, or none of its data lines could be read. Empty when there is at least one
// sample (or the file could not be read at all, or reading was cancelled). "Open File"
// shows such a file as it is; the command line treats it as a failure.
std::string UnusableDataReason(const DataFileResult& result, const ChannelStore& store);

// Reading a data file overwrites the configuration fields its header describes (family,
// identity, site, calibration, latitude, sampling regime, tare and pressure unit, display
// mask). Copies exactly those fields, so that the connected instrument's values can be
// put back when the file is no longer displayed.
void CopyFileHeaderFields(const TInstrumentConfig& from, TInstrumentConfig& to);

struct DataFileOptions {
    // Converts every data line into the store, not only the ones that end up kept.
    // Slower, same result; tests compare the two.
    bool ConvertEveryLine = false;
    // Reads every line on its own instead of taking runs of plain compact data lines at
    // once. Slower, same result; tests compare the two.
    bool LineByLine = false;
    // Called every few thousand lines with the fraction read; false stops reading (the
    // samples found so far are stored).
    std::function<bool(double)> Progress;
};

// `now` is the start time of a compact file whose header has none, and the time the
// store is emptied with should reading have to start over.
DataFileResult ReadDataFile(const std::filesystem::path& path, ChannelStore& store, TInstrumentConfig& config,
                            DateTime now, const DataFileOptions& options = {});

// The same for a file's content held in memory.
DataFileResult ReadDataText(std::string_view text, ChannelStore& store, TInstrumentConfig& config,
                            DateTime now, const DataFileOptions& options = {});

} // namespace halvane
