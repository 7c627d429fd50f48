#pragma once
// Conversion of a data file to a survey sound-velocity format, as the "File Conversion"
// page and halvane-cli convert run it.

#include <filesystem>
#include <optional>
#include <string>

#include "app/operation_gate.h"
#include "app/status_warnings.h"
#include "translate/survey_convert.h"

namespace halvane::app {

// What a conversion to `format` starts from: the defaults, with the format's own message
// where it brings one (Neptune, Hypack).
ConversionOptions ConversionOptionsFor(SurveyFormat format);

struct SurveyConversion {
    bool Refused = false; // another operation was running
    // The input is no text data file or cannot be read: the page's message naming it;
    // nothing was written (Result is Failed with the command line's phrasing).
    std::optional<std::string> NotDataFile;
    ConversionResult Result;
    // Shown while converting; a failure's message already says what was wrong.
    WarningCounts Warnings;
};

// Converts `input` with `options`, once it is known to be a text data file;
// `environment.config.LocalLatitude` is the Neptune latitude. `gate`, when given, refuses the conversion
// while another operation runs and is held meanwhile.
SurveyConversion ConvertToSurveyFormat(SurveyFormat format, const std::filesystem::path& input,
                                       const ConversionOptions& options, ConvertEnvironment& environment,
                                       OperationGate* gate = nullptr);

} // namespace halvane::app
