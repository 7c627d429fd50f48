#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "cli/cli_support.h"

namespace halvane::cli {

// The logger memory of an instrument, each command connecting as the comms wizard does
// (--port, --link, --baud):
//   files                                   the file table, memory free and fitted
//   upload --files 1,3 | --all [--prefix P] [--yes-to-all]
//                                           receives files into Data/<serial>/<ddMMyyyy>,
//                                           family-A files with their header and translation
//   erase --yes                             erases the memory and lists the table again
void AddUploadCommands(CLI::App& app, CliContext& context);

// "1,3" gives the 0-based rows {0, 2} of a table of `count` files; nullopt (and `error`
// set) for anything that is not a list of file numbers within the table.
std::optional<std::set<int>> ParseFileNumbers(std::string_view text, int count, std::string& error);

} // namespace halvane::cli
