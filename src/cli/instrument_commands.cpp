#include "cli/instrument_commands.h"

#include <memory>

#include "cli/config_report.h"
#include "cli/instrument_connection.h"
#include "cli/json_text.h"

namespace halvane::cli {
namespace {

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
    command->callback([options, &context] {
        InstrumentConnection connection(context, options->connection);
        if (!connection.Prepare() || !connection.Connect(ConnectScope::Identify)) {
            return;
        }
        const TInstrumentConfig& config = connection.State().Config;
        if (options->json) {
            JsonWriter json(context.out);
            json.BeginObject();
            WriteIdentityJson(json, config);
            json.EndObject();
        } else {
            WriteIdentityText(context.out, config);
        }
        context.exitCode = kExitOk;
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
        const InstrumentState& state = connection.State();
        if (options->json) {
            JsonWriter json(context.out);
            WriteConfigJson(json, state.Config, state.Store);
        } else {
            WriteConfigText(context.out, state.Config, state.Store);
        }
        context.exitCode = kExitOk;
    });
}

} // namespace

void AddInstrumentCommands(CLI::App& app, CliContext& context) {
    AddIdentify(app, context);
    AddConfig(app, context);
}

} // namespace halvane::cli
