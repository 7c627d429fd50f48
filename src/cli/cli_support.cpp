/*
 * Gives command-line tools shared handling of numbers, output and exit codes. An option's number
 * is checked while parsing but kept as text, then converted by NumberValue with the same
 * ParseNumber, so both steps accept the same input. PrintResult records success or failure in the
 * context, and RunCli returns that code unless parsing ended early.
 */
#include "cli/cli_support.h"

#include <charconv>
#include <cmath>

namespace halvane::cli {

std::optional<double> ParseNumber(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return std::nullopt;
    }
    text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
    // from_chars refuses a leading plus, so it is removed here; the second test keeps "+-5" from
    // passing as -5.
    if (text.front() == '+') {
        text.remove_prefix(1);
        if (text.empty() || text.front() == '-') {
            return std::nullopt;
        }
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up, so "1.5x" fails, and so do "inf" and "nan", which from_chars
    // itself accepts.
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::string FormatShortest(double value) {
    // Fewer digits do not always mean less text ("1e+02" against "100"), so every
    // precision is tried and the shortest text that reads back wins.
    std::string best;
    for (int precision = 1; precision <= 17; ++precision) {
        char buffer[64];
        const auto end =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, precision).ptr;
        double readBack = 0.0;
        std::from_chars(buffer, end, readBack);
        const auto length = static_cast<std::size_t>(end - buffer);
        // For 100, precisions 1 and 2 give "1e+02" and precision 3 gives the shorter "100".
        // Accepting precision 17 regardless gives NaN a text too, as it never equals itself.
        if ((readBack == value || precision == 17) && (best.empty() || length < best.size())) {
            best.assign(buffer, end);
        }
    }
    return best;
}

CLI::Option* AddNumberOption(CLI::App& command, const std::string& name, std::string& text,
                             const std::string& description) {
    const CLI::Validator isNumber(
        [](std::string& input) -> std::string {
            // CLI11 takes an empty string as valid and other text as the error message.
            return ParseNumber(input) ? std::string{} : "'" + input + "' is not a number";
        },
        "");
    return command.add_option(name, text, description)->required()->type_name("NUMBER")->check(isNumber);
}

double NumberValue(const std::string& text) {
    // Throws if the text is not a number, so it needs text that has passed the option's check.
    return ParseNumber(text).value();
}

void PrintResult(CliContext& context, double value, bool json) {
    if (!std::isfinite(value)) {
        context.err << "Error: the result is not a finite number for these inputs\n";
        context.exitCode = kExitFailure;
        return;
    }
    if (json) {
        context.out << "{\"value\": " << FormatShortest(value) << "}\n";
    } else {
        context.out << FormatShortest(value) << '\n';
    }
    context.exitCode = kExitOk;
}

int RunCli(CLI::App& app, int argc, const char* const* argv, CliContext& context) {
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        context.out << app.help();
        return kExitOk;
    } catch (const CLI::CallForVersion& version) {
        context.out << version.what() << '\n';
        return kExitOk;
    } catch (const CLI::CallForAllHelp&) {
        context.out << app.help("", CLI::AppFormatMode::All);
        return kExitOk;
    } catch (const CLI::ParseError& error) {
        if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
            return kExitOk;
        }
        context.err << "Error: " << error.what() << "\nRun with --help for more information.\n";
        return kExitUsage;
    }
    return context.exitCode;
}

} // namespace halvane::cli
