#pragma once
// Reading the data files that survey conversion accepts: translated or recorded files of
// family A (line 1 contains "Previous") and recorded files of the compact series.

#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// Text lines with CR LF or LF endings.
class SurveyLineReader {
public:
    explicit SurveyLineReader(std::istream& in) : in_(in) {}
    // False at the end of the input.
    bool Next(std::string& line);

private:
    std::istream& in_;
};

// Reads the header lines up to the first data line; afterwards `lines` is positioned at
// that line.
SurveyHeader ReadSurveyHeader(SurveyLineReader& lines);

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
