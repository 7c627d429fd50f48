#pragma once

#include "cli/cli_support.h"

namespace halvane::cli {

// Instrument work on a serial port, each command connecting as the comms wizard does
// (--port, --link, --baud):
//   identify             interrupt and identify the family and software
//   config [--json]      the whole configuration read, with the channels
//   setup ...            the setup wizard's changes, "Finish Setup" and the read-back
//   baud --to RATE       moves the instrument and the port to another baud rate
//   run                  direct reading: prints the data lines until stopped
//   log                  direct reading recorded to a data file
void AddInstrumentCommands(CLI::App& app, CliContext& context);

} // namespace halvane::cli
