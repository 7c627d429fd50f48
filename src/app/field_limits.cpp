/*
 * Builds the refusal texts from the limit constants, so a changed limit reaches the message
 * without a second edit. Integer limits are written by Whole, while the decimal ones go through
 * the number formatter. The functions keep no state.
 */
#include "app/field_limits.h"

#include "core/number_format.h"

namespace halvane::app {
namespace {

std::string Whole(int value) {
    return std::to_string(value);
}

} // namespace

std::string BurstEditRefusal() {
    return "burst samples and interval must lie between " + Whole(kBurstEditLimit.least) + " and " +
           Whole(kBurstEditLimit.most);
}

std::string TideBurstSelectionRefusal() {
    return "choose a burst selection from " + Whole(kTideBurstSelectionLimit.least) + " to " +
           Whole(kTideBurstSelectionLimit.most);
}

std::string ProfilePointRefusal() {
    // Values from 0.0 up to the least point are taken (and raised), so the least point is
    // what the operator is told.
    const int decimals = kProfilePointLimit.decimals;
    // The limit's own decimals format both ends, so the text matches the precision of the edit:
    // one place writes 9999 as 9999.0.
    return "the profile start and interval must lie between " +
           FormatFixed(kLeastProfilePoint, 15, decimals) + " and " +
           FormatFixed(kProfilePointLimit.most, 15, decimals);
}

std::string SiteInfoRefusal() {
    // This limit is a std::size_t, which Whole would narrow to int.
    return "the site information holds at most " + std::to_string(kSiteInfoMaxLength) + " characters";
}

std::string LatitudeRefusal() {
    return "the latitude must lie between " + FormatGeneral(kLatitudeLimit.least) + " and " +
           FormatGeneral(kLatitudeLimit.most) + " degrees";
}

std::string SpreadsheetLinesRefusal() {
    return "Enter the number of spreadsheet lines: a whole number from " +
           Whole(kSpreadsheetLinesLimit.least) + " to " + Whole(kSpreadsheetLinesLimit.most);
}

} // namespace halvane::app
