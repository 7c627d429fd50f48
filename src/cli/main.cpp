// halvane-cli: the engines of Halvane and Brinewise without windows. Each command area adds
// its commands here with one call.
#include "cli/cli_support.h"
#include "cli/data_file_commands.h"
#include "cli/instrument_commands.h"
#include "cli/seawater_command.h"
#include "cli/translate_commands.h"
#include "cli/upload_commands.h"
#include "core/file_operations.h"

#include <QCoreApplication>

#include <iostream>

int main(int argc, char** argv) {
    // Instrument commands run Qt's event loop and serial ports, so the application object
    // exists for every command.
    QCoreApplication application(argc, argv);
    // Text written to standard output is the same bytes on every platform (no CR LF added).
    halvane::UseBinaryStandardOutput();

    halvane::cli::CliContext context{std::cout, std::cerr};
    CLI::App app{"Halvane command line", "halvane-cli"};
    app.require_subcommand(1);
    app.set_version_flag("--version", "halvane-cli " HALVANE_VERSION);

    halvane::cli::AddSeawaterCommands(app, context);
    halvane::cli::AddDataFileCommands(app, context);
    halvane::cli::AddTranslateCommands(app, context);
    halvane::cli::AddInstrumentCommands(app, context);
    halvane::cli::AddUploadCommands(app, context);

    return halvane::cli::RunCli(app, argc, argv, context);
}
