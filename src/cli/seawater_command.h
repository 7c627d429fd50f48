#pragma once

#include "cli/cli_support.h"

namespace halvane::cli {

// "seawater" and its commands: sound-speed, salinity, conductivity, density-anomaly, depth.
void AddSeawaterCommands(CLI::App& app, CliContext& context);

} // namespace halvane::cli
