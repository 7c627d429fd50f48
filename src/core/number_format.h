#pragma once
// Number texts as the program's files and screens show them. Every function rounds half
// away from zero on the value's 15-significant-digit decimal form (so 2.0005 shows as
// 2.001 even though the binary value lies just below it) and always writes "." as the
// decimal separator; callers that follow the system locale convert afterwards.

#include <optional>
#include <string>
#include <string_view>

namespace halvane {

// Picture formats such as "##0.000" or "###0.0": a "0" digit is always shown, a "#"
// digit only when significant. Handles an optional "," (thousands grouping) in the
// integer part of the picture.
std::string FormatPicture(double value, std::string_view picture);

// Fixed notation where `precision` counts significant digits and `digits` the decimals:
// FormatFixed(12345.6789, 7, 3) == "12345.680". When the integer part needs more than
// `precision` digits it switches to scientific form: "1.234568E+007".
std::string FormatFixed(double value, int precision, int digits);

// Appends FormatFixed(value, precision, digits) to `out` and returns the number that text
// reads back as (ParseNumber of it; NaN for the texts of non-finite values), without
// reading it.
double AppendFixed(double value, int precision, int digits, std::string& out);

// Scientific form with `precision` significant digits and a signed exponent of at
// least `exponentDigits` digits: FormatExponent(1234567.8, 7, 3) == "1.234568E+006".
std::string FormatExponent(double value, int precision, int exponentDigits);

// The shortest general text with at most 15 significant digits: 12.300 -> "12.3",
// 0.1 -> "0.1", 1e-5 -> "1E-5", 1e20 -> "1E20".
std::string FormatGeneral(double value);

// The number FormatGeneral(value) reads back as, without the text: the value rounded to
// 15 significant digits. nullopt for non-finite values, whose texts are not numbers.
std::optional<double> ReadBackGeneral(double value);

// Whole number with thousands separators, right-aligned to `width` characters (the
// "%8.0n" layout): FormatThousands(1234567, 8) == "1,234,567".
std::string FormatThousands(double value, int width = 8, char separator = ',');

// Reads a number written with "." as decimal separator, optionally signed, with an
// optional exponent; blanks around it are allowed. Anything else gives nullopt.
std::optional<double> ParseNumber(std::string_view text);
// True when ParseNumber reads the text, without computing the number: for validating
// many texts of which only a few are converted.
bool IsNumber(std::string_view text);

// Reads a whole number (optionally signed, blanks allowed around it).
std::optional<long long> ParseInteger(std::string_view text);

} // namespace halvane
