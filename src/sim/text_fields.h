#pragma once
// Small helpers for the ";"-separated arguments of instrument commands.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halvane::sim {

std::vector<std::string> SplitFields(std::string_view text, char separator = ';');
bool IsOneOfTexts(std::string_view text, std::initializer_list<std::string_view> choices);
// A whole number within [low, high].
std::optional<long long> WholeNumberIn(std::string_view text, long long low, long long high);

// The line speeds instruments can be switched to.
bool IsStandardLineRate(long long rate);

// "#" and three digits, then optionally ";" and the arguments.
struct NumberedCommand {
    int number = 0;
    std::optional<std::string> args; // nullopt when there is no ";"
};
std::optional<NumberedCommand> ParseNumberedCommand(std::string_view line);

} // namespace halvane::sim
