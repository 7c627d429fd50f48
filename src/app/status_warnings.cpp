/*
 * Turns panel 0 status texts and data file issues into warnings that can be counted; an issue is
 * first mapped to its status text and then matched like any other, so a problem counts alike
 * whichever way it arrives.
 */
#include "app/status_warnings.h"

#include <utility>

#include "acquisition/text_fields.h"
#include "core/derived_channels.h"

namespace halvane::app {

const char* StatusWarningText(StatusWarning warning) {
    return warning == StatusWarning::CalculationError ? kCalculationError : kInvalidDataFormat;
}

std::optional<StatusWarning> StatusWarningOf(std::string_view statusText) {
    for (const StatusWarning warning : kStatusWarnings) {
        if (statusText == StatusWarningText(warning)) {
            return warning;
        }
    }
    return std::nullopt;
}

StatusWarning StatusWarningOf(DataFileIssue issue) {
    // Every issue shows one of the two texts.
    return StatusWarningOf(StatusTextOf(issue)).value_or(StatusWarning::InvalidDataFormat);
}

WarningCounts CountWarnings(const DataFileResult& result) {
    WarningCounts counts;
    for (const DataFileWarning& warning : result.Warnings) {
        counts.Add(StatusWarningOf(warning.Issue));
    }
    return counts;
}

void WarningCountingStatus::SetStatus(int panel, const std::string& text) {
    if (panel == 0) {
        // Only a text equal to a whole warning text counts, and the text is passed on below
        // whether it counted or not.
        if (const auto warning = StatusWarningOf(text)) {
            counts_.Add(*warning);
        }
    }
    next_.SetStatus(panel, text);
}

WarningCounts WarningCountingStatus::Take() {
    // Leaves zeros behind, so that one sink can serve several files and give each its own counts.
    return std::exchange(counts_, WarningCounts{});
}

} // namespace halvane::app
