#pragma once
// Reading the data files that survey conversion accepts: translated or recorded files of
// family A (line 1 contains "Previous") and recorded files of the compact series.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "acquisition/line_reader.h"
#include "core/date_time.h"

namespace halvane {

enum class SurveyInputKind { FamilyA, Compact };

struct SurveyHeader {
    SurveyInputKind kind = SurveyInputKind::Compact;
    // Data lines are converted only for a sound-velocity instrument.
    bool soundVelocityInstrument = false;
    // Each value is missing when its line is missing or does not parse; converters
    // report "Invalid Data Format" for the ones they use.
    std::optional<DateTime> startTime;
    std::optional<double> supplyVolts;
    std::optional<std::string> serialNo;
    std::optional<std::string> siteText;
    // Compact files carry their latitude.
    std::optional<double> latitude;
    // False when the file ends before its first data line.
    bool complete = true;
};

// Reads the header lines up to the first data line; afterwards `lines` is positioned at
// that line. Lines are read with the reader's length limit, as "Open File" reads them,
// and only the first kSurveyHeaderLineLimit characters of a header line are kept.
SurveyHeader ReadSurveyHeader(LineReader& lines);

inline constexpr std::size_t kSurveyHeaderLineLimit = 64u << 10;

// One data line's values in survey terms.
struct SurveyRecord {
    double depth = 0;
    double soundVelocity = 0;
    double temperature = 0;
    std::optional<DateTime> time; // family-A lines only
};

enum class SurveyLineStatus { Record, EndOfData, Invalid };

// What a converter needs from a data line.
struct SurveyFields {
    bool temperature = false;
    bool time = false;
};

// Prepares and parses one data line: a compact line with ">" ends the data; a compact
// line with ":" loses its leading time column; fields are depth, temperature, sound
// velocity (compact) or date and time, sound velocity, depth, temperature (family A).
SurveyLineStatus ParseSurveyLine(std::string_view line, SurveyInputKind kind, SurveyFields needed,
                                 SurveyRecord& record);

} // namespace halvane
