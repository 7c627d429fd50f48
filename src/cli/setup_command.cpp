/*
 * Turns the options of "setup" into one request and carries it through to the instrument.
 * AddSetupCommand binds the options to a shared SetupOptions; once they are parsed, the callback
 * connects with a full read, has RequestOf build the request, applies it to the connection's state
 * and only then lets FinishSetup write it and read back. The validators run during parsing, and
 * RequestOf relies on them when it uses parsed values without testing them again. Settings are
 * printed to context.out, problems to context.err.
 */
#include "cli/setup_command.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "app/field_limits.h"
#include "app/setup_walk.h"
#include "cli/config_report.h"
#include "cli/instrument_connection.h"
#include "cli/json_text.h"

namespace halvane::cli {
namespace {

using app::SamplingChoice;
using app::SetupRequest;
using app::TareRequest;

// An empty string or an empty optional means that the option was not given. The units start at
// "metric" instead, so a request states its units even when the user names none.
struct SetupOptions {
    ConnectionOptions connection;
    std::string mode;
    std::string rate;
    std::optional<int> burstSamples;
    std::optional<int> burstInterval;
    std::string averaging;
    std::optional<int> burstSelection;
    bool syncClock = false;
    bool noSyncClock = false;
    std::string delayStart;
    bool noDelayStart = false;
    std::string units = "metric";
    bool depth = false;
    std::string profileStart;
    std::string profileInterval;
    std::optional<std::string> site;
    std::string latitude;
    std::string tare;
    bool json = false;
};

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char may hold for bytes outside ASCII.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// CLI11 reads an empty result as accepted and any other text as the error to show. RequestOf
// parses with the same function, which is why it can dereference the rate without a test.
const CLI::Validator kNumber(
    [](std::string& input) -> std::string {
        return ParseNumber(input) ? std::string{} : "'" + input + "' is not a number";
    },
    "NUMBER");

// Applies the parser that RequestOf uses for the delayed start, so a text that passes here also
// yields a time there.
const CLI::Validator kDateTime(
    [](std::string& input) -> std::string {
        return ParseDateTime(input) ? std::string{}
                                    : "'" + input + "' is not a date and time dd/MM/yyyy HH:mm";
    },
    "DATETIME");

// Fields whose option was not given keep the value SetupRequest starts with. Words are compared
// through Lower because the checks ignore case but check() does not rewrite the value: "Burst"
// arrives as typed and matches only as "burst".
SetupRequest RequestOf(const SetupOptions& o) {
    SetupRequest request;
    const std::string mode = Lower(o.mode);
    if (mode == "continuous") {
        request.mode = SamplingChoice::Continuous;
    } else if (mode == "burst") {
        request.mode = SamplingChoice::Burst;
    } else if (mode == "profile") {
        request.mode = SamplingChoice::Profile;
    }
    if (!o.rate.empty()) {
        // Parsing and formatting again gives a rate one spelling: "8" and "8.0" are the same
        // number and so produce the same text.
        request.rate = FormatShortest(*ParseNumber(o.rate));
    }
    request.burstSamples = o.burstSamples;
    request.burstIntervalMinutes = o.burstInterval;
    if (!o.averaging.empty()) {
        request.averageOnly = Lower(o.averaging) == "average";
    }
    request.burstSelection = o.burstSelection;
    // There are three outcomes: --sync-clock gives true, --no-sync-clock gives false, and neither
    // leaves the field alone. The flags exclude each other, so syncClock alone decides the value.
    if (o.syncClock || o.noSyncClock) {
        request.syncClock = o.syncClock;
    }
    if (!o.delayStart.empty()) {
        request.delayStart = true;
        request.delayStartTime = ParseDateTime(o.delayStart);
    } else if (o.noDelayStart) {
        request.delayStart = false;
    }
    request.imperial = Lower(o.units) == "imperial";
    request.applyToPressure = o.depth;
    if (!o.profileStart.empty()) {
        request.profileStart = ParseNumber(o.profileStart);
    }
    if (!o.profileInterval.empty()) {
        request.profileInterval = ParseNumber(o.profileInterval);
    }
    request.siteInfo = o.site;
    if (!o.latitude.empty()) {
        request.latitude = ParseNumber(o.latitude);
    }
    const std::string tare = Lower(o.tare);
    // None is reached only when --tare is absent, because its check admits nothing but set and
    // zero.
    request.tare = tare == "set" ? TareRequest::Set : tare == "zero" ? TareRequest::Zero : TareRequest::None;
    return request;
}

void AddOptions(CLI::App& command, SetupOptions& o) {
    command.add_option("--mode", o.mode, "Sampling mode")
        ->check(CLI::IsMember({"continuous", "burst", "profile"}, CLI::ignore_case));
    const std::vector<std::string> rates = app::AllRateChoices();
    // Joins the rates for the help text: three entries a, b and c become "a, b or c", two become
    // "a or b", and a single one stands alone.
    std::string rateList;
    for (std::size_t i = 0; i < rates.size(); ++i) {
        rateList += (i == 0 ? "" : i + 1 == rates.size() ? " or " : ", ") + rates[i];
    }
    command.add_option("--rate", o.rate, "Sample rate in Hz (" + rateList + ", as the instrument offers)")
        ->check(kNumber);
    // One range serves both the sample count and the interval in minutes, so a change to
    // kBurstEditLimit moves both.
    const CLI::Range burstRange(app::kBurstEditLimit.least, app::kBurstEditLimit.most);
    command.add_option("--burst-samples", o.burstSamples, "Samples in a burst")->check(burstRange);
    command.add_option("--burst-interval", o.burstInterval, "Minutes from one burst to the next")
        ->check(burstRange);
    command.add_option("--averaging", o.averaging, "Burst data: all data points, or just the average")
        ->check(CLI::IsMember({"all", "average"}, CLI::ignore_case));
    command
        .add_option("--burst-selection", o.burstSelection,
                    "Tide gauge burst: 1 (30 s / 1 min), 2 (40 s / 5 min), 3 (40 s / 10 min), "
                    "4 (40 s / 15 min), 5 (60 s / 30 min)")
        ->check(CLI::Range(app::kTideBurstSelectionLimit.least, app::kTideBurstSelectionLimit.most));
    auto* sync = command.add_flag("--sync-clock", o.syncClock, "Set the instrument's clock from the PC's");
    command.add_flag("--no-sync-clock", o.noSyncClock, "Leave the instrument's clock alone")->excludes(sync);
    auto* delay = command
                      .add_option("--delay-start", o.delayStart,
                                  "Delayed start (burst sampling on KORVA / RUNDA): \"dd/MM/yyyy HH:mm\"")
                      ->check(kDateTime);
    command.add_flag("--no-delay-start", o.noDelayStart, "No delayed start")->excludes(delay);
    command
        .add_option("--units", o.units, "Units: metric (the default, as the units page opens) or imperial")
        ->check(CLI::IsMember({"metric", "imperial"}, CLI::ignore_case));
    command.add_flag("--depth", o.depth, "Apply the units to pressure: output depth (m or feet)");
    command.add_option("--profile-start", o.profileStart, "Profile start point (KORVA / RUNDA)")
        ->check(kNumber);
    command.add_option("--profile-interval", o.profileInterval, "Profile interval")->check(kNumber);
    command.add_option("--site", o.site,
                       "Site information (at most " + std::to_string(app::kSiteInfoMaxLength) +
                           " characters)");
    command.add_option("--latitude", o.latitude, "Local latitude in degrees")->check(kNumber);
    command.add_option("--tare", o.tare, "Pressure tare: set (measure it now, in air) or zero (turn it off)")
        ->check(CLI::IsMember({"set", "zero"}, CLI::ignore_case));
    command.add_flag("--json", o.json, "Print the configuration read back as JSON");
}

} // namespace

void AddSetupCommand(CLI::App& app, CliContext& context) {
    // The options must outlive this function: CLI11 keeps references to the fields and fills them
    // while parsing, and the callback reads them after that. The context is captured by reference
    // and has to live as long.
    auto options = std::make_shared<SetupOptions>();
    CLI::App* command = app.add_subcommand(
        "setup", "Change how the instrument samples, as the setup wizard does, and read the settings back");
    AddConnectionOptions(*command, options->connection);
    AddOptions(*command, *options);
    command->callback([options, &context] {
        InstrumentConnection connection(context, options->connection);
        if (!connection.Prepare() || !connection.Connect(ConnectScope::FullRead)) {
            return;
        }
        InstrumentState& state = connection.State();
        // Works on the state that the full read filled, so it has to follow Connect. An error
        // returns before FinishSetup, the step that writes, and counts as a usage error.
        const app::SetupWalkResult outcome = app::ApplySetup(RequestOf(*options), state);
        if (!outcome.Ok()) {
            context.err << "Error: " << outcome.error << "; nothing was written\n";
            context.exitCode = kExitUsage;
            return;
        }
        const app::SetupOutcome setup = connection.Operations().FinishSetup();
        const app::FinishSetupVerdict verdict = app::JudgeFinishSetup(setup.write, setup.read);
        if (verdict.linkLost) {
            // What was written is unknown, and nothing read back can be shown.
            connection.ReportLinkLost(setup.EndedSequence());
            return;
        }

        // The settings are printed even if the write or the read had a problem; those messages
        // follow below.
        if (options->json) {
            JsonWriter json(context.out);
            WriteConfigJson(json, state.Config, state.Store, setup.notRead);
        } else {
            WriteSetupText(context.out, state.Config, state.Store);
        }
        // Starts from success and lets either problem turn it into failure. Both texts are tested,
        // so a write problem does not hide a read problem; an empty text means there was none.
        context.exitCode = kExitOk;
        for (const std::string& problem : {verdict.WriteProblem(), verdict.ReadProblem()}) {
            if (!problem.empty()) {
                context.err << "Error: " << problem << '\n';
                context.exitCode = kExitFailure;
            }
        }
    });
}

} // namespace halvane::cli
