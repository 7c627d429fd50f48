#pragma once

#include "cli/cli_support.h"

namespace halvane::cli {

// "show FILE [--json]": opens a data file as "Open File" does and prints its channels and
// the samples the store keeps (the last 1439), with every problem found and its line.
void AddDataFileCommands(CLI::App& app, CliContext& context);

} // namespace halvane::cli
