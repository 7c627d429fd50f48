#pragma once
// The straightforward number texts that the fast implementation is checked against.

#include <optional>
#include <string>
#include <string_view>

namespace halvane::reference {

std::string FormatPicture(double value, std::string_view picture);
std::string FormatFixed(double value, int precision, int digits);
std::string FormatExponent(double value, int precision, int exponentDigits);
std::string FormatGeneral(double value);
std::string FormatThousands(double value, int width = 8, char separator = ',');
std::optional<double> ParseNumber(std::string_view text);
std::optional<long long> ParseInteger(std::string_view text);

} // namespace halvane::reference
