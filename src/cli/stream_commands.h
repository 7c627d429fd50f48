#pragma once

#include "cli/cli_support.h"

namespace halvane::cli {

// "run": starts the instrument in direct reading and prints its data lines as they come,
// until --lines N, --seconds S, SIGINT or SIGTERM; then interrupts it so it stops.
// "log": the same, but the lines become samples (with the derived channels) recorded to
// a data file in the recorder's format, until --samples N, --seconds S or a signal.
void AddStreamCommands(CLI::App& app, CliContext& context);

} // namespace halvane::cli
