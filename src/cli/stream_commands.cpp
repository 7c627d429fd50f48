/*
 * Registers "run" and "log", which start the instrument and stay until the run ends. Both
 * callbacks keep one order: prepare the connection, catch stop signals, connect with a full read
 * and check the channels, start the run, wait, then stop the instrument. "run" prints each line
 * through a function it hands to StartRunning, while "log" opens its recording before the start
 * and closes it after the stop. Results travel through context.exitCode, which is set to success
 * before the start and overwritten by whichever step fails.
 */
#include "cli/stream_commands.h"

#include <filesystem>
#include <memory>

#include "cli/instrument_connection.h"
#include "core/open_file.h"
#include "platform/stop_signals.h"

namespace halvane::cli {
namespace {

// Used by both commands, though only "log" binds out and overwrite. An empty seconds or count
// means that no such limit was given, and an empty out asks for a proposed name.
struct StreamOptions {
    ConnectionOptions connection;
    std::optional<double> seconds;
    std::optional<long long> count; // --lines or --samples
    std::string out;
    bool overwrite = false;
};

void AddStopOptions(CLI::App& command, StreamOptions& o, const char* countName, const char* countHelp) {
    // The upper bound of 2.0e6 seconds is 2.0e9 milliseconds, which still fits a 32-bit int (at
    // most 2147483647), the kind of value StreamLoop::Run converts its time to.
    command.add_option("--seconds", o.seconds, "Stop after this many seconds")->check(CLI::Range(0.0, 2.0e6));
    command.add_option(countName, o.count, countHelp)->check(CLI::Range(1LL, 1'000'000'000LL));
}

// Connects with the whole read; false (with the message) when that failed or the read
// did not give what the data lines need.
bool ConnectForData(InstrumentConnection& connection, bool recording) {
    if (!connection.Connect(ConnectScope::FullRead)) {
        return false;
    }
    CliContext& context = connection.Context();
    // The cases other than Ready print their own message and then share the failure exit code
    // below.
    switch (connection.Operations().Run().ReadinessForData(recording)) {
    case app::DataReadiness::Ready:
        return true;
    case app::DataReadiness::ChannelsNotRead:
        context.err
            << "Error: the instrument's channels could not be read; its data lines cannot be checked\n";
        break;
    case app::DataReadiness::NoChannels:
        context.err << "Error: the instrument reported no channels; there is nothing to record\n";
        break;
    }
    context.exitCode = kExitFailure;
    return false;
}

// Starts the instrument running; false (with the message) when the run command could not
// be sent.
bool StartRunning(InstrumentConnection& connection, app::DataUse use, const StreamOptions& options,
                  std::function<void(const std::string&)> onLine = {}) {
    // The line function may be empty: "log" passes none, because its samples go to the recorder
    // and not to the screen.
    const app::RunStartOutcome run =
        connection.Operations().Run().StartRun(use, {options.count, options.seconds}, std::move(onLine));
    // Notices are passed on before the result is tested, so they also appear when the start
    // failed.
    for (const app::Notice& notice : run.notices) {
        connection.ReportNotice(notice);
    }
    if (!run.Ok()) {
        connection.Context().err << "Error: the run command could not be sent on " << connection.PortName()
                                 << '\n';
        connection.Context().exitCode = kExitFailure;
        return false;
    }
    return true;
}

// Waits for the end of the run and stops the instrument; false when the run ended as a
// failure (the message is printed and the exit status set).
bool RunUntilItEnds(InstrumentConnection& connection) {
    app::InstrumentOperations& operations = connection.Operations();
    CliContext& context = connection.Context();
    const app::RunEnd end = operations.Run().AwaitRunEnd();
    // StopRun is still called, but its outcome is not looked at: the lost port is the failure to
    // report, and it has its own exit code.
    if (end == app::RunEnd::PortLost) {
        operations.Run().StopRun();
        context.err << "Error: the serial port closed while the instrument was running\n";
        context.exitCode = kExitPortFailed;
        return false;
    }
    // The stop comes before the other endings are judged, so the instrument has been sent its
    // interrupt by the time a message appears.
    const app::StopOutcome stop = operations.Run().StopRun();
    // This ending and the next need a silence limit to be set, since the optional is dereferenced.
    // It is in milliseconds, so 5000 is printed as 5 s.
    if (end == app::RunEnd::Silent) {
        context.err << "Error: Communications Failed! the instrument on " << connection.PortName()
                    << " stopped answering after it was started: no data for "
                    << *operations.Run().RunSilenceLimitMs() / 1000 << " s\n";
        context.exitCode = kExitNoAnswer;
        return false;
    }
    if (end == app::RunEnd::NoUsableData) {
        context.err << "Error: Invalid Data Format: the instrument on " << connection.PortName()
                    << " sent no usable data line for " << *operations.Run().RunSilenceLimitMs() / 1000
                    << " s\n";
        context.exitCode = kExitFailure;
        return false;
    }
    // An unacknowledged interrupt sets the exit code but does not by itself make the result false,
    // so a caller has to look at both.
    if (stop.interrupt != InterruptOutcome::Acknowledged) {
        context.err << "Error: Failed to Interrupt: the instrument on " << connection.PortName()
                    << " may still be sending data\n";
        context.exitCode = stop.interrupt == InterruptOutcome::PortFailed ? kExitPortFailed : kExitNoAnswer;
    }
    // A failed recording gets no message or exit code of its own here; AddLog turns the false into
    // kExitFailure.
    return end != app::RunEnd::RecordingFailed;
}

void AddRun(CLI::App& app, CliContext& context) {
    auto options = std::make_shared<StreamOptions>();
    CLI::App* command = app.add_subcommand(
        "run", "Start direct reading and print the data lines as they arrive (Ctrl+C stops)");
    AddConnectionOptions(*command, options->connection);
    AddStopOptions(*command, *options, "--lines", "Stop after this many lines");
    command->callback([options, &context] {
        InstrumentConnection connection(context, options->connection);
        if (!connection.Prepare()) {
            return;
        }
        // Caught from here on, so that Ctrl+C while connecting ends the connection cleanly.
        StopSignals stopSignals([&connection] { connection.Operations().RequestAbort(); });
        if (!ConnectForData(connection, false)) {
            return;
        }
        context.exitCode = kExitOk;
        // Flushing after each line lets a program at the other end of a pipe see the data as it
        // arrives, not in buffered blocks.
        const auto print = [&context](const std::string& line) { context.out << line << '\n' << std::flush; };
        if (!StartRunning(connection, app::DataUse::Lines, *options, print)) {
            return;
        }
        RunUntilItEnds(connection);
        // Damaged lines are counted up after the run, however it ended, and do not change the exit
        // code.
        if (const long long invalid = connection.Operations().Run().InvalidLines(); invalid > 0) {
            context.err << "Invalid Data Format: " << invalid << " damaged lines left out\n";
        }
    });
}

// True means the command must stop. With overwrite the file system is not asked at all. The
// error_code overload of exists does not throw and gives false on an error, so a path that cannot
// be examined is left for the later steps to judge.
bool RefuseExisting(const std::filesystem::path& path, bool overwrite, CliContext& context) {
    std::error_code ec;
    if (!overwrite && std::filesystem::exists(path, ec)) {
        context.err << "Error: " << PathText(path) << " exists; give another --out or add --overwrite\n";
        context.exitCode = kExitUsage;
        return true;
    }
    return false;
}

void AddLog(CLI::App& app, CliContext& context) {
    auto options = std::make_shared<StreamOptions>();
    CLI::App* command = app.add_subcommand(
        "log", "Start direct reading and record the samples to a data file (Ctrl+C stops)");
    AddConnectionOptions(*command, options->connection);
    AddStopOptions(*command, *options, "--samples", "Stop after this many samples");
    command->add_option("--out", options->out,
                        "Data file to write; default: the name \"Save File\" proposes, in the data folder");
    command->add_flag("--overwrite", options->overwrite, "Replace a file of that name");
    command->callback([options, &context] {
        // A name given by the user is tested before connecting, so a refusal does not disturb the
        // instrument.
        if (!options->out.empty() &&
            RefuseExisting(PathFromText(options->out), options->overwrite, context)) {
            return;
        }
        InstrumentConnection connection(context, options->connection);
        if (!connection.Prepare()) {
            return;
        }
        // Declared after the connection and therefore destroyed before it, which the handler needs
        // because it holds a reference to the connection.
        StopSignals stopSignals([&connection] { connection.Operations().RequestAbort(); });
        if (!ConnectForData(connection, true)) {
            return;
        }
        app::InstrumentOperations& operations = connection.Operations();
        std::filesystem::path path = PathFromText(options->out);
        if (options->out.empty()) {
            std::string error;
            const auto proposed = operations.Run().ProposeRecordPath(options->overwrite, error);
            // A message alone does not end the command; only a missing path or a refused one does.
            if (!error.empty()) {
                context.err << "Error: " << error << '\n';
            }
            if (!proposed || RefuseExisting(*proposed, options->overwrite, context)) {
                // For a refused proposal RefuseExisting has already set kExitUsage, which is kept;
                // only a missing proposal needs a code here.
                context.exitCode = proposed ? context.exitCode : kExitFailure;
                return;
            }
            path = *proposed;
        }

        // The file is opened before the instrument starts, so the first sample already finds a
        // recorder to take it.
        if (!operations.Run().StartRecording(path).FileCreated || !operations.Run().Recording()) {
            context.exitCode = kExitFailure; // the Ui showed why
            return;
        }
        context.exitCode = kExitOk;
        if (!StartRunning(connection, app::DataUse::Samples, *options)) {
            operations.Run().StopRecording();
            return;
        }
        const bool ok = RunUntilItEnds(connection);
        // Comes after the instrument was stopped and before the totals are read, so the counts
        // below are final.
        operations.Run().StopRecording();
        // Only lines that reached the file whole count; a file removed meanwhile was saved
        // elsewhere, and that is where its samples are now.
        const Recorder& recorder = operations.Chain().Recording();
        const std::filesystem::path& rescued = recorder.RescuePath();
        context.out << "File: " << PathText(rescued.empty() ? path : rescued) << '\n'
                    << "Samples: " << recorder.SamplesWritten() << '\n';
        context.out << "Invalid lines: " << operations.Chain().Parser().InvalidLines() << '\n';
        context.out << "Implausible samples: " << operations.Chain().Parser().ImplausibleSamples() << '\n';
        // A more specific code such as kExitPortFailed or kExitNoAnswer is kept. The test also
        // catches a recorder that failed although the run itself ended normally.
        if ((!ok || recorder.Failed()) && context.exitCode == kExitOk) {
            context.exitCode = kExitFailure;
        }
    });
}

} // namespace

void AddStreamCommands(CLI::App& app, CliContext& context) {
    AddRun(app, context);
    AddLog(app, context);
}

} // namespace halvane::cli
