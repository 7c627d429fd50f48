/*
 * Takes command text apart and checks the pieces: a numbered command yields its number and raw
 * arguments, which can then be split into fields and tested as whole numbers, listed choices or
 * line rates.
 */
#include "sim/text_fields.h"

#include "core/number_format.h"
#include "core/text_helpers.h"

#include <cctype>

namespace halvane::sim {

// Empty fields are kept, so there is one more field than there are separators: "1;;3" gives "1",
// "" and "3", and an empty text gives one empty field.
std::vector<std::string> SplitFields(std::string_view text, char separator) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            fields.emplace_back(text.substr(start));
            return fields;
        }
        fields.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
}

bool IsOneOfTexts(std::string_view text, std::initializer_list<std::string_view> choices) {
    return IsOneOf(text, choices);
}

std::optional<long long> WholeNumberIn(std::string_view text, long long low, long long high) {
    // Outer spaces are refused here, before ParseInteger sees the text.
    if (text.empty() || text.front() == ' ' || text.back() == ' ') {
        return std::nullopt;
    }
    const auto value = ParseInteger(text);
    if (!value || *value < low || *value > high) {
        return std::nullopt;
    }
    return value;
}

bool IsStandardLineRate(long long rate) {
    switch (rate) {
    case 2400:
    case 4800:
    case 9600:
    case 19200:
    case 38400:
    case 57600:
    case 115200:
        return true;
    default:
        return false;
    }
}

std::optional<NumberedCommand> ParseNumberedCommand(std::string_view line) {
    if (line.size() < 4 || line[0] != '#') {
        return std::nullopt;
    }
    NumberedCommand command;
    for (std::size_t i = 1; i < 4; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(line[i]))) {
            return std::nullopt;
        }
        command.number = command.number * 10 + (line[i] - '0');
    }
    if (line.size() == 4) {
        return command;
    }
    if (line[4] != ';') {
        return std::nullopt;
    }
    // Nothing after the ";" gives empty arguments rather than nullopt: "#012;" has the arguments
    // "", while "#012" has none.
    command.args = std::string(line.substr(5));
    return command;
}

} // namespace halvane::sim
