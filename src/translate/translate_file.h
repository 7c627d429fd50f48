#pragma once
// Translation of an uploaded logged binary file and its HDR file into a tab-separated
// text file: a labelled header, a column-title line and one line per record, cut into
// numbered parts of a chosen number of lines.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/date_time.h"
#include "core/instrument_config.h"
#include "core/stop_token.h"
#include "core/ui.h"
#include "translate/logged_file_format.h"

namespace halvane {

class TranslateQuestions;
struct LoggedFileHeader;

// Kept from one translation to the next (the upload window's "Translate File Size"
// choice and the lines per part last chosen).
struct TranslateSettings {
    // 0 "Default 16360 Lines", 1 "Select Lines For All Files", 2 "Select Lines For Each File".
    int sizeChoice = 0;
    int linesPerFile = kDefaultLinesPerFile;
};

struct TranslateEnvironment {
    StatusSink& status;
    TranslateQuestions& questions;
    const Clock& clock;
    // Latitude and current-meter setting for the derived channels.
    const TInstrumentConfig& config;
    // Where the save dialog starts when the output is not to be overwritten.
    std::filesystem::path dataFolder;
    // The operator's stop, owned by whoever started the translation: found asked, the
    // translation ends (its owner clears it for the next one).
    const StopToken& stop;
};

enum class TranslateOutcome {
    Completed, // the whole file was read (a record cut short by its end is not written)
    Cancelled, // the save dialog was cancelled; nothing was written
    Aborted,   // the stop was found asked
    Failed,    // the file could not be translated; `message` says why
};

struct TranslateResult {
    TranslateOutcome outcome = TranslateOutcome::Failed;
    std::string message;
    // Every part written, the translated file first.
    std::vector<std::filesystem::path> parts;
    // The existing output the overwrite question last named (the one kept when Cancelled).
    std::filesystem::path existingOutput;
    std::int64_t records = 0;
    std::int64_t estimatedBytes = 0;
    bool lastRecordCutShort = false;
    // Module flags from the fitted addresses, for the data file reader.
    bool conductivityModuleFitted = false;
    bool address49Fitted = false;
};

// The column-title line (with CR LF) of a translation: date and time, each channel's name
// and unit (and "SD" columns), then the calculated columns when the file has
// conductivity or the current meter's X component.
std::string ColumnTitleLine(const LoggedFileHeader& header, bool conductivity, bool currentComponents);

// Translates `binaryPath` (its HDR file lies beside it). `ordinal` is the 1-based number
// of the file in its batch; it decides whether "Select File Size" is asked.
TranslateResult TranslateFile(const std::filesystem::path& binaryPath, int ordinal,
                              TranslateSettings& settings, TranslateEnvironment& environment);

} // namespace halvane
