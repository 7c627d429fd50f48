#pragma once

// Helpers shared by every command area of halvane-cli: exit codes, strict number input,
// number output and the parse-and-run entry point.

#include <CLI/CLI.hpp>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace halvane::cli {

enum ExitCode : int {
    kExitOk = 0,
    kExitFailure = 1,    // the command ran but could not produce a result
    kExitUsage = 2,      // missing, unknown or malformed options
    kExitNoAnswer = 3,   // the instrument did not answer ("Failed to Interrupt")
    kExitPortFailed = 4, // the serial port could not be opened
};

// Where commands write and what they report back to main.
struct CliContext {
    std::ostream& out;
    std::ostream& err;
    int exitCode = kExitOk;
};

// Parses a finite decimal number written with '.' whatever the locale ("-2", "+1.5",
// "1e3"); surrounding blanks are allowed. Returns nothing for anything else, including
// "nan" and "inf".
std::optional<double> ParseNumber(std::string_view text);

// The shortest text among printf "%.1g" .. "%.17g" that reads back to exactly the same
// double ("0.1", "100", "1e-05"); '.' whatever the locale.
std::string FormatShortest(double value);

// A required option whose text must satisfy ParseNumber; read it with NumberValue() after
// parsing.
CLI::Option* AddNumberOption(CLI::App& command, const std::string& name, std::string& text,
                             const std::string& description);
double NumberValue(const std::string& text);

// Prints a result as the number alone on one line, or as {"value": x} with json. A result
// that is not finite is reported on err instead and the exit code becomes kExitFailure.
void PrintResult(CliContext& context, double value, bool json);

// Parses the command line and runs the chosen command. --help prints help and gives 0;
// every parse error prints a message on err and gives kExitUsage.
int RunCli(CLI::App& app, int argc, const char* const* argv, CliContext& context);

} // namespace halvane::cli
