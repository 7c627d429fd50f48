/*
 * Holds the rules that decide how header and record fields are laid out and turns single fields
 * into names, time stamps, flags and calibration polynomials. The functions keep no state and
 * depend only on their arguments. Number to name conversions accept unknown input, while time
 * stamps and calibration lines that cannot be interpreted give nullopt.
 */
#include "translate/logged_file_format.h"

#include "core/number_format.h"
#include "core/text_helpers.h"

namespace halvane {
namespace {

constexpr std::array<std::string_view, 5> kRevisionGatedGainCodes = {"3815520", "3815680", "3815540",
                                                                     "3815650", "3815610"};
constexpr std::array<std::string_view, 5> kLaterCodes = {"3815710", "3815720", "3815730", "38157560",
                                                         "38157610"};

// Two decimal digits of a time-stamp byte; above 99 the first two digits of its number.
void AppendTwoDigits(std::uint8_t byte, std::string& out) {
    // Keeps the result at two characters for every byte: 7 gives 07, 123 gives 12 and 255 gives
    // 25.
    const unsigned shown = byte > 99 ? byte / 10u : byte;
    out += static_cast<char>('0' + shown / 10);
    out += static_cast<char>('0' + shown % 10);
}

} // namespace

bool RecordsCarryStandardDeviations(unsigned sampleMode, unsigned averageMode, unsigned sdSelected) {
    return sampleMode == static_cast<unsigned>(SampleMode::Burst) &&
           (averageMode == static_cast<unsigned>(AverageMode::Fixed) ||
            averageMode == static_cast<unsigned>(AverageMode::Moving)) &&
           sdSelected == 1;
}

std::string AverageModeName(unsigned value) {
    switch (value) {
    case 0:
        return "NONE";
    case 1:
        return "FIXED";
    case 2:
        return "MOVING";
    default:
        return std::to_string(value);
    }
}

std::string SampleModeName(unsigned value) {
    static constexpr const char* names[] = {"HOLD", "SINGLE", "CONT", "TRIP", "BURST"};
    // The value is unsigned, so this one comparison guards both ends of the table.
    return value < 5 ? names[value] : std::to_string(value);
}

bool HasGainControlBlock(std::string_view softwareCode, std::string_view revision) {
    // The revision is compared as text, character by character: "F" itself does not qualify, "F1"
    // and "G" do. The later codes have the block at every revision.
    return (IsOneOf(softwareCode, kRevisionGatedGainCodes) && revision > "F") ||
           IsOneOf(softwareCode, kLaterCodes);
}

bool HasSingleSampleRate(std::string_view softwareCode, std::string_view revision) {
    return IsOneOf(softwareCode, kLaterCodes) && revision > "U";
}

int ValueBytesForCalType(long long calType) {
    switch (calType) {
    case 1:
    case 4:
        return 2;
    case 2:
    case 5:
    case 6:
        return 4;
    default:
        return 0;
    }
}

void AppendTimeStampText(const TimeStampBytes& b, std::string& out) {
    AppendTwoDigits(b[0], out);
    out += '/';
    AppendTwoDigits(b[1], out);
    out += "/20";
    AppendTwoDigits(b[2], out);
    out += ' ';
    AppendTwoDigits(b[3], out);
    out += ':';
    AppendTwoDigits(b[4], out);
    out += ':';
    AppendTwoDigits(b[5], out);
}

std::string TimeStampText(const TimeStampBytes& bytes) {
    std::string text;
    AppendTimeStampText(bytes, text);
    return text;
}

std::optional<DateTime> TimeStampDateTime(const TimeStampBytes& bytes) {
    for (std::uint8_t b : bytes) {
        if (b > 99) {
            return std::nullopt;
        }
    }
    // Tested apart from the validity check, since year 00 would otherwise become 2000, an ordinary
    // calendar year.
    if (bytes[0] == 99 || bytes[2] == 0) {
        return std::nullopt;
    }
    const int year = 2000 + bytes[2];
    if (!IsValidDate(year, bytes[1], bytes[0]) || !IsValidTime(bytes[3], bytes[4], bytes[5])) {
        return std::nullopt;
    }
    return EncodeDate(year, bytes[1], bytes[0]) + EncodeTime(bytes[3], bytes[4], bytes[5]);
}

std::array<bool, 3> SecondaryCalFlags(unsigned byte) {
    if (byte > 7) {
        return {false, false, false};
    }
    // A byte of 5 sets the flags of parameters 1 and 3.
    return {(byte & 1) != 0, (byte & 2) != 0, (byte & 4) != 0};
}

double CalibrationPolynomial::Apply(double x) const {
    const double x2 = x * x;
    const double x3 = x2 * x;
    const double x4 = x3 * x;
    const double x5 = x4 * x;
    // Coefficients run from the highest power down. The default set has only c[4] = 1, so it
    // returns x unchanged.
    return c[0] * x5 + c[1] * x4 + c[2] * x3 + c[3] * x2 + c[4] * x + c[5];
}

std::optional<CalibrationPolynomial> ParseUserCalibration(std::string_view line) {
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    CalibrationPolynomial poly;
    // Reached after the carriage return is removed, so a line holding only that also means
    // identity.
    if (line.empty()) {
        return poly;
    }
    // Field 0 is ignored; fields 1..6 are the coefficients, anything after them too.
    std::size_t start = line.find(';');
    // `start` stays on the semicolon before the field to be read. "X;0;0;0;0;2;1" gives c4 = 2 and
    // c5 = 1, that is y = 2x + 1.
    for (int i = 0; i < 6; ++i) {
        if (start == std::string_view::npos) {
            return std::nullopt;
        }
        const std::size_t end = line.find(';', start + 1);
        const auto value =
            ParseNumber(line.substr(start + 1, end == std::string_view::npos ? end : end - start - 1));
        if (!value) {
            return std::nullopt;
        }
        poly.c[i] = *value;
        // When the line ends here `start` becomes npos: fine after the sixth coefficient, but in
        // an earlier round the next pass reports too few fields.
        start = end;
    }
    return poly;
}

} // namespace halvane
