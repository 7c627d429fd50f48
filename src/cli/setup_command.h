#pragma once

#include "cli/cli_support.h"

namespace halvane::cli {

// "setup": connects, answers the setup wizard's pages from the options (an option left
// out keeps what the page shows; the units page always starts at metric and pressure),
// runs "Finish Setup" (the write and the short read-back) and prints what was read back.
void AddSetupCommand(CLI::App& app, CliContext& context);

} // namespace halvane::cli
