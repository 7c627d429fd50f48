#pragma once
// The rules of the "File Conversion" page apart from its widgets: which fields each
// survey format uses, the ranges of the numeric edits, the values "Convert" stores and
// the check that the chosen file is a text data file at all.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "translate/survey_convert.h"

namespace halvane::app {

struct NumericFieldRule {
    const char* label;
    double minimum;
    double maximum;
    int decimals;
    double initial;
};

// Depths below the surface; latitude and longitude may be south or west.
inline constexpr NumericFieldRule kCastStartField{"Cast Start", 0, 9999, 1, 0.5};
inline constexpr NumericFieldRule kLatitudeField{"Latitude", -9999, 9999, 4, 50.432};
inline constexpr NumericFieldRule kLongitudeField{"Longitude", -9999, 9999, 4, 3.684};

// The number in a numeric edit ("." as decimal separator, at most the rule's decimals,
// within its range); nullopt with `message` naming the field otherwise.
std::optional<double> ReadNumericField(std::string_view text, const NumericFieldRule& rule,
                                       std::string& message);

// Which fields a format uses, and the text it puts into "Message".
struct FormatFieldStates {
    bool vesselAndLocation = true;
    bool message = true;
    bool latitudeAndLongitude = true;
    std::optional<std::string> messageText;
};
FormatFieldStates FieldStatesFor(SurveyFormat format);

// "DOWN", "UP", "ALL".
std::string CastDirectionName(CastDirection cast);

// The page's texts as the operator left them.
struct ConversionPageValues {
    SurveyFormat format = SurveyFormat::ResonSvp;
    CastDirection cast = CastDirection::Down;
    std::string castStart = "0.5";
    // The header fields start empty for the operator to fill (the engine's own defaults
    // are sample survey names, not this survey's).
    std::string vessel;
    std::string location;
    std::string message;
    std::string latitude = "50.432";
    std::string longitude = "3.684";
};

// Every value "Convert" stores, whatever the format.
struct StoredConversion {
    SurveyFormat format = SurveyFormat::ResonSvp;
    ConversionOptions options;
    double latitude = 50.432; // becomes LocalLatitude
};

// nullopt with `message` when a numeric field is refused.
std::optional<StoredConversion> ReadConversionPage(const ConversionPageValues& values, std::string& message);

// A message naming the file when it cannot be read or is not a text data file (empty,
// or with binary bytes in its first block, such as a logged ".bin"; a FIFO or a device is
// refused without waiting on it); nullopt when the conversion may go ahead. The
// conversion itself (ConvertToSurveyFormat) makes this check for both front ends.
std::optional<std::string> RefuseNonDataFile(const std::filesystem::path& file);

// The same check with both phrasings: the page's text (starting with the file's name) and
// the command line's ("\"<path>\": " and the reason), as the other conversion failures.
struct NonDataFile {
    std::string pageText;
    std::string message;
};
std::optional<NonDataFile> NonDataFileProblem(const std::filesystem::path& file);

// "Data Saved in " + the folder's text.
std::string DataSavedText(std::string_view folderText);

} // namespace halvane::app
