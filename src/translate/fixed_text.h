#pragma once
// The texts of translated values: fixed notation with 7 significant digits and 3 decimals.

#include <string>

namespace halvane {

inline constexpr int kTranslatedPrecision = 7;
inline constexpr int kTranslatedDecimals = 3;

// Appends FormatFixed(value, 7, 3) to `out`. `readBack` receives the number the text
// reads back as (what a later step works on).
void AppendFixed73(double value, std::string& out, double& readBack);

// FormatFixed(value, 7, 3) as a new text.
std::string Fixed73(double value);

} // namespace halvane
