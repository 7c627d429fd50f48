/*
 * Registers the instrument subcommands with CLI11 and holds the bodies of identify, config and
 * baud. Each of these three parses into its own shared options object, and its callback builds an
 * InstrumentConnection, then runs Prepare and Connect in that order. If either returns false the
 * callback just returns, because the message and exit status are already set. Otherwise the result
 * goes to context.out, complaints go to context.err, and context.exitCode is set last.
 */
#include "cli/instrument_commands.h"

#include <memory>

#include "app/baud_rates.h"
#include "cli/config_report.h"
#include "cli/instrument_connection.h"
#include "cli/json_text.h"
#include "cli/setup_command.h"
#include "cli/stream_commands.h"

namespace halvane::cli {
namespace {

// Used by identify and config, one instance each. CLI11 writes to the members through references,
// so an instance must not move once its options are added.
struct ReportOptions {
    ConnectionOptions connection;
    bool json = false;
};

void AddIdentify(CLI::App& app, CliContext& context) {
    auto options = std::make_shared<ReportOptions>();
    CLI::App* command = app.add_subcommand(
        "identify", "Interrupt the instrument and identify its family and software from its code");
    AddConnectionOptions(*command, options->connection);
    command->add_flag("--json", options->json, "Print JSON");
    // The pointer is captured by value, which keeps the options alive after this function returns.
    // The context is captured by reference and must outlive the parsing of the app.
    command->callback([options, &context] {
        InstrumentConnection connection(context, options->connection);
        if (!connection.Prepare() || !connection.Connect(ConnectScope::Identify)) {
            return;
        }
        const TInstrumentConfig& config = connection.State().Config;
        if (options->json) {
            // The writer's destructor ends the output with a line break when this block closes,
            // before anything goes to the error stream.
            JsonWriter json(context.out);
            json.BeginObject();
            WriteIdentityJson(json, config);
            json.EndObject();
        } else {
            WriteIdentityText(context.out, config);
        }
        // A field that got no usable reply is not shown as read.
        const bool whole = IdentityFieldsNotRead(connection.Operations().LastConnect().read).empty();
        // What was read has been printed by now, so a partial identity still reaches the user; the
        // exit status is what tells a script not to rely on it.
        if (!whole) {
            context.err << "Error: the identification was not read whole\n";
        }
        context.exitCode = whole ? kExitOk : kExitFailure;
    });
}

void AddConfig(CLI::App& app, CliContext& context) {
    auto options = std::make_shared<ReportOptions>();
    CLI::App* command = app.add_subcommand(
        "config", "Read the instrument's whole configuration, as \"Communicate\" does, and print it");
    AddConnectionOptions(*command, options->connection);
    command->add_flag("--json", options->json,
                      "Print JSON: every field under its own name, and the channels");
    command->callback([options, &context] {
        InstrumentConnection connection(context, options->connection);
        if (!connection.Prepare() || !connection.Connect(ConnectScope::FullRead)) {
            return;
        }
        // Refers to state owned by the connection, so it is valid only until this callback
        // returns.
        const InstrumentState& state = connection.State();
        const std::set<std::string>& notRead = connection.Operations().State().FieldsNotRead;
        if (options->json) {
            JsonWriter json(context.out);
            WriteConfigJson(json, state.Config, state.Store, notRead);
        } else {
            WriteConfigText(context.out, state.Config, state.Store, notRead);
        }
        // An incomplete configuration is no result to build on.
        context.exitCode = notRead.empty() ? kExitOk : kExitFailure;
        if (!notRead.empty()) {
            context.err << "Error: " << notRead.size()
                        << " fields of the configuration got no usable reply and are shown as not read\n";
        }
    });
}

struct BaudOptions {
    ConnectionOptions connection;
    // The 0 never reaches the callback: --to is required and must be one of the listed rates.
    int to = 0;
};

void AddBaud(CLI::App& app, CliContext& context) {
    auto options = std::make_shared<BaudOptions>();
    CLI::App* command = app.add_subcommand(
        "baud", "Change the instrument's baud rate and follow it, as \"Change Baud Rate\" does");
    AddConnectionOptions(*command, options->connection);
    command->add_option("--to", options->to, "The new baud rate")
        ->required()
        ->check(CLI::IsMember(app::InstrumentBaudRates()));
    command->callback([options, &context] {
        InstrumentConnection connection(context, options->connection);
        if (!connection.Prepare() || !connection.Connect(ConnectScope::Identify)) {
            return;
        }
        const app::BaudOutcome outcome = connection.Operations().ChangeBaud(options->to);
        // Notices are shown before the status is tested, so that those of a failed change are not
        // lost.
        for (const app::Notice& notice : outcome.notices) {
            connection.ReportNotice(notice);
        }
        if (outcome.status != app::OperationStatus::Done) {
            context.err << "Error: Failed to Interrupt at " << options->to
                        << " baud: if the instrument stops responding, connect with --baud auto and reapply "
                           "power to the instrument\n";
            context.exitCode = kExitNoAnswer;
            return;
        }
        context.out << "Baud Rate Changed to " << options->to << " baud\n";
        context.exitCode = kExitOk;
    });
}

} // namespace

// Callbacks registered here keep a reference to the context, so it must live until the app has
// been parsed and run.
void AddInstrumentCommands(CLI::App& app, CliContext& context) {
    AddIdentify(app, context);
    AddConfig(app, context);
    AddSetupCommand(app, context);
    AddBaud(app, context);
    AddStreamCommands(app, context);
}

} // namespace halvane::cli
