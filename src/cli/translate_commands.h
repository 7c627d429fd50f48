#pragma once

#include "cli/cli_support.h"

namespace halvane::cli {

// "translate FILE.bin..." (logged binary files to text) and "convert FILE --format ..."
// (data files to survey sound-velocity formats).
void AddTranslateCommands(CLI::App& app, CliContext& context);

} // namespace halvane::cli
