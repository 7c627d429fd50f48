#pragma once
// The texts of translated values: fixed notation with 7 significant digits and 3 decimals,
// exactly as FormatFixed(value, 7, 3) writes them, but without its general decimal
// conversion for the values a translation meets (below 10^7 in magnitude), which makes
// formatting the largest part of translating a record.

#include <string>

namespace halvane {

// Appends FormatFixed(value, 7, 3) to `out`. `readBack` receives the number the text
// reads back as (what a later step works on).
void AppendFixed73(double value, std::string& out, double& readBack);

// FormatFixed(value, 7, 3) as a new text.
std::string Fixed73(double value);

} // namespace halvane
