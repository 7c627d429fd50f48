#include "protocol/reply_shapes.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <exception>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/date_time.h"
#include "core/number_format.h"
#include "protocol/family_a_replies.h"
#include "protocol/family_b_replies.h"
#include "protocol/reply_text.h"

namespace halvane {
namespace {

bool IsControl(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
}

bool IsPrintableAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 0x20 && u < 0x7F;
    });
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsAlnum(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 && static_cast<unsigned char>(c) < 0x80;
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

// Lines of a reply, without their CR; empty lines left out.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    for (std::string_view line : Split(text, '\n')) {
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (!line.empty()) {
            lines.push_back(line);
        }
    }
    return lines;
}

bool IsCapitalWord(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// A conversion of the family parsers succeeds on the reply.
template <typename F> bool Converts(F&& convert) {
    try {
        convert();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

int EditDistance(std::string_view a, std::string_view b) {
    std::vector<int> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        row[j] = static_cast<int>(j);
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = static_cast<int>(i);
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const int above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

bool OneOf(std::string_view text, std::initializer_list<std::string_view> choices) {
    return std::find(choices.begin(), choices.end(), text) != choices.end();
}

bool NumberIn(std::string_view text, double low, double high) {
    if (!IsNumberText(text)) {
        return false;
    }
    const auto value = ParseNumber(text);
    return value && *value >= low && *value <= high;
}

bool WholeNumberIn(std::string_view text, long long low, long long high) {
    if (!IsDigitsText(text) || text.size() > 12) {
        return false;
    }
    const long long value = std::stoll(std::string(text));
    return value >= low && value <= high;
}

// The rates a family-A instrument samples at.
bool SampleRateText(std::string_view text) {
    return OneOf(text, {"0.5", "1", "2", "4", "8", "16"});
}

} // namespace

bool IsPlainText(std::string_view text) {
    return std::none_of(text.begin(), text.end(), IsControl);
}

bool IsNumberText(std::string_view text) {
    // Signs, digits and one decimal point, nothing else ("1e5", "inf" are no readings).
    if (text.empty() || text.find_first_not_of("+-0123456789.") != std::string_view::npos) {
        return false;
    }
    return ParseNumber(text).has_value() && std::any_of(text.begin(), text.end(), IsDigit);
}

bool IsDigitsText(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), IsDigit);
}

bool IsDateTimeText(std::string_view text) {
    static constexpr std::string_view pattern = "99/99/9999 99:99:99";
    if (text.size() != pattern.size()) {
        return false;
    }
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '9' ? !IsDigit(text[i]) : text[i] != pattern[i]) {
            return false;
        }
    }
    return ParseDateTime(text).has_value();
}

bool LooksLikeDamagedError(std::string_view text) {
    return text.size() >= 4 && text.size() <= 6 && text != "ERROR" && EditDistance(text, "ERROR") <= 1;
}

std::string WithoutControls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (!IsControl(c)) {
            out += c;
        }
    }
    return out;
}

bool AnyText(std::string_view reply) {
    // Control characters or nothing at all mostly mean damage (a framing byte hit); the
    // same reply twice is taken as the instrument's, and kept without its controls.
    return !reply.empty() && IsPlainText(reply);
}

namespace {
// "NO PRESSURE CHANNEL": what the instrument says instead when it has none.
bool NoPressureChannelMessage(std::string_view reply) {
    return reply == "NO PRESSURE CHANNEL";
}
} // namespace

bool TripParameterShape(std::string_view reply) {
    const auto f = Split(reply, ';');
    if (f.size() == 1) {
        return NoPressureChannelMessage(reply);
    }
    return f.size() == 4 && WholeNumberIn(f[0], 1, 255) && WholeNumberIn(f[1], 1, 30) &&
           OneOf(f[2], {"ABS", "REL"}) && OneOf(f[3], {"INCREASE", "DECREASE"});
}

bool TareSettingsShape(std::string_view reply) {
    const auto f = Split(reply, ';');
    if (f.size() == 1) {
        return NoPressureChannelMessage(reply) || OneOf(reply, {"TARE", "NOTARE"});
    }
    return f.size() == 2 && WholeNumberIn(f[0], 1, 255) && OneOf(f[1], {"TARE", "NOTARE"});
}

bool ConditionalSamplingShape(std::string_view reply) {
    const auto f = Split(reply, ';');
    return f.size() == 5 && IsDigitsText(f[0]) && IsDigitsText(f[1]) && OnOffShape(f[2]) &&
           IsDigitsText(f[3]) && IsDigitsText(f[4]);
}

bool SalinityParametersShape(std::string_view reply) {
    const auto f = Split(reply, ';');
    return f.size() == 7 && OnOffShape(f[0]) &&
           std::all_of(f.begin() + 1, f.end(), [](std::string_view n) { return IsDigitsText(n); });
}

bool HeadDirectionShape(std::string_view reply) {
    if (!reply.empty() && reply.front() == '+') {
        reply.remove_prefix(1);
    }
    return WholeNumberIn(reply, 0, 360);
}

bool OnOffShape(std::string_view reply) {
    return OneOf(reply, {"ON", "OFF"});
}

bool FlagShape(std::string_view reply) {
    return OneOf(reply, {"0", "1"});
}

bool FittedShape(std::string_view reply) {
    return FlagShape(reply) || OnOffShape(reply);
}

bool OutputFormatShape(std::string_view reply) {
    return OneOf(reply, {"OSTREVAN", "NMEA"});
}

bool OperatingModeShapeA(std::string_view reply) {
    return OneOf(reply, {"BOTH", "LOG", "OUTPUT"});
}

bool LoggerFileNameShape(std::string_view name) {
    return !name.empty() && name.size() <= 12 && std::all_of(name.begin(), name.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u > 0x20 && u < 0x7F && std::string_view("/\\:*?\"<>|").find(c) == std::string_view::npos;
    });
}

bool OptionWord(std::string_view reply) {
    return !reply.empty() && reply.size() <= 16 && std::all_of(reply.begin(), reply.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || IsDigit(c);
    });
}

bool NumberShape(std::string_view reply) {
    return IsNumberText(reply);
}

bool WholeNumberShape(std::string_view reply) {
    if (!reply.empty() && (reply.front() == '+' || reply.front() == '-')) {
        reply.remove_prefix(1);
    }
    return IsDigitsText(reply);
}

bool DateTimeShape(std::string_view reply) {
    return IsDateTimeText(reply);
}

bool SerialNumberShape(std::string_view reply) {
    // It names the folder uploads go into: letters, digits and "-" only.
    return !reply.empty() && reply.size() <= 20 &&
           std::all_of(reply.begin(), reply.end(), [](char c) { return IsAlnum(c) || c == '-'; });
}

bool NameShape(std::string_view reply) {
    return !reply.empty() && reply.size() <= 40 && IsPrintableAscii(reply);
}

bool SoftwareCodeShape(std::string_view reply) {
    const auto codeThenTwo = [&](std::size_t digits) {
        return reply.size() == digits + 2 && IsDigitsText(reply.substr(0, digits)) &&
               IsAlnum(reply[digits]) && IsAlnum(reply[digits + 1]);
    };
    // A letter after seven digits starts the revision; otherwise the code has eight.
    if (reply.size() == 9 && reply[7] > '9') {
        return codeThenTwo(7) && !IsDigit(reply[7]);
    }
    return codeThenTwo(8);
}

bool LoggerVersionShape(std::string_view reply) {
    if (reply.empty() || reply.size() > 60 || !IsPrintableAscii(reply)) {
        return false;
    }
    int run = 0;
    for (const char c : reply) {
        run = IsDigit(c) ? run + 1 : 0;
        if (run >= 7) {
            return true;
        }
    }
    return false;
}

bool SeparatorShape(std::string_view reply) {
    // A blank separator is trimmed away entirely.
    return reply.size() <= 4;
}

bool FieldsShape(std::string_view reply) {
    return IsPlainText(reply) && reply.find(';') != std::string_view::npos;
}

bool LabelsShape(std::string_view reply) {
    // Module names and units ("STP/THT", "DBAR", "MS/CM"), " " for no unit, separated by
    // ";" and line breaks.
    if (reply.find(';') == std::string_view::npos) {
        return false;
    }
    for (std::string_view line : Split(reply, '\n')) {
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        for (const std::string_view token : Split(line, ';')) {
            const bool word = std::all_of(token.begin(), token.end(), [](char c) {
                return (c >= 'A' && c <= 'Z') || IsDigit(c) || c == '/' || c == '%' || c == '.' || c == '-';
            });
            if (!word && token != " ") {
                return false;
            }
        }
    }
    return true;
}

std::size_t LabelFieldCount(std::string_view labels) {
    return static_cast<std::size_t>(std::count(labels.begin(), labels.end(), ';')) +
           static_cast<std::size_t>(std::count(labels.begin(), labels.end(), '\n'));
}

bool DevicesFittedShape(std::string_view reply) {
    const auto lines = Lines(reply);
    if (lines.empty()) {
        return false;
    }
    for (const std::string_view line : lines) {
        const auto f = Split(line, ';');
        // The code is read as hexadecimal (its last digit is the calibration type).
        const auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
        if (f.size() < 4 || !WholeNumberIn(f[0], 1, 255) || f[1].empty() || !IsPrintableAscii(f[1]) ||
            !WholeNumberIn(f[2], 0, 30) || f[3].empty() || !std::all_of(f[3].begin(), f[3].end(), hex) ||
            !IsPlainText(line)) {
            return false;
        }
    }
    return Converts([&] { ParseDevicesFitted(reply); });
}

bool SamplingRegimeShape(std::string_view reply) {
    const auto f = Split(reply, ';');
    return f.size() >= 6 && IsPlainText(reply) && OneOf(f[0], {"CONT", "BURST", "TRIP", "DEPTH"}) &&
           SampleRateText(f[1]) && WholeNumberIn(f[2], 1, 65535) && WholeNumberIn(f[3], 1, 86400) &&
           OneOf(f[4], {"NONE", "FIXED", "MOVING"});
}

bool PressureTareReplyA(std::string_view reply) {
    const std::size_t semicolon = reply.find(';');
    if (semicolon == std::string_view::npos || semicolon < 4 || !IsPlainText(reply)) {
        return false;
    }
    // The tare, then a three-letter unit code.
    return IsNumberText(reply.substr(0, semicolon - 3));
}

bool TripParametersShape(std::string_view reply) {
    const auto f = Split(reply, ';');
    return f.size() == 2 && IsNumberText(f[0]) && IsNumberText(f[1]);
}

bool DelayedStartShape(std::string_view reply) {
    const auto f = Split(reply, ';');
    return f.size() == 2 && IsDateTimeText(f[0]) && IsDigitsText(f[1]);
}

namespace {
// The bytes used and in total, words `used` and `total` of the reply: used within total.
bool MemoryFigures(std::string_view reply, int used, int total) {
    long long u = 0;
    long long t = 0;
    return IsPlainText(reply) && Converts([&] {
               u = BlankSeparatedNumber(reply, used);
               t = BlankSeparatedNumber(reply, total);
           }) &&
           u >= 0 && u <= t;
}
} // namespace

bool MemoryReplyA(std::string_view reply) {
    return MemoryFigures(reply, 1, 4);
}

bool PsuStatusShape(std::string_view reply) {
    const std::size_t at = reply.find(';');
    return at != std::string_view::npos && IsPlainText(reply) && IsNumberText(reply.substr(at + 1));
}

bool LithiumVoltsShape(std::string_view reply) {
    return reply.find('=') != std::string_view::npos && IsPlainText(reply) &&
           IsNumberText(LithiumVoltsFromReply(reply));
}

bool FileTableReplyA(std::string_view reply) {
    if (reply == "MEMORY EMPTY!") {
        return true;
    }
    const auto lines = Lines(reply);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == "FAT CORRUPTION" && i + 1 == lines.size()) {
            break;
        }
        const auto f = Split(lines[i], '\t');
        if (f.size() != 4 || !LoggerFileNameShape(f[0]) || !IsPlainText(f[1]) || !IsDateTimeText(f[2]) ||
            !IsDigitsText(f[3])) {
            return false;
        }
    }
    return !lines.empty();
}

bool PressureUnitsShape(std::string_view reply) {
    const std::string_view unit = reply.substr(0, reply.find(' '));
    return IsPlainText(reply) && OneOf(unit, {"dBar", "DBAR", "Metres", "M", "m", "Feet", "FEET", "PSI"});
}

bool OperatingModeReplyB(std::string_view reply) {
    return !reply.empty() && reply.size() <= 20 && IsPrintableAscii(reply);
}

namespace {
// "B3", "M4": the letter and the preset or rate.
bool LetterThenNumber(std::string_view text, char letter) {
    return text.size() >= 2 && text.front() == letter && IsDigitsText(text.substr(1));
}
} // namespace

bool OperatingModeFirstFormB(std::string_view reply) {
    if (reply == "Profile" || LetterThenNumber(reply, 'B')) {
        return true;
    }
    const std::size_t colon = reply.find(':');
    return colon != std::string_view::npos && IsCapitalWord(reply.substr(0, colon)) &&
           LetterThenNumber(reply.substr(colon + 1), 'M');
}

bool OperatingModeSecondFormB(std::string_view reply) {
    if (reply.size() >= 2 && reply.front() == 'P') {
        return NumberIn(reply.substr(1), 0, 1e6);
    }
    return LetterThenNumber(reply, 'B') || LetterThenNumber(reply, 'M');
}

bool LatitudeShape(std::string_view reply) {
    return NumberIn(reply, -90, 90);
}

bool CalibrationDateShape(std::string_view reply) {
    const auto f = Split(reply, ';');
    return f.size() == 3 && WholeNumberIn(f[0], 1, 31) && WholeNumberIn(f[1], 1, 12) &&
           (f[2].size() == 2 || f[2].size() == 4) && IsDigitsText(f[2]);
}

bool VoltReplyB(std::string_view reply) {
    return IsNumberText(PsuVoltsFromVoltReply(reply));
}

bool MemoryReplyB(std::string_view reply) {
    return MemoryFigures(reply, 3, 5);
}

bool DirListingShape(std::string_view reply) {
    const std::size_t headingEnd = reply.find('\n');
    const std::string_view heading = reply.substr(0, headingEnd);
    if (heading.find('\t') != std::string_view::npos || !IsPlainText(TrimControls(heading))) {
        return false;
    }
    if (headingEnd == std::string_view::npos) {
        return true;
    }
    for (const std::string_view line : Lines(reply.substr(headingEnd + 1))) {
        // index, name, "date time", "[size]" and the closing text with ")"
        const auto f = Split(line, '\t');
        if (f.size() != 4 || !std::all_of(f.begin(), f.end(), IsPlainText) || !LoggerFileNameShape(f[1]) ||
            !IsDateTimeText(f[2])) {
            return false;
        }
        const std::string_view size = f[3];
        const std::size_t close = size.find(']');
        if (size.empty() || size.front() != '[' || close == std::string_view::npos ||
            !IsDigitsText(size.substr(1, close - 1)) || size.find(')', close) == std::string_view::npos) {
            return false;
        }
    }
    return true;
}

} // namespace halvane
