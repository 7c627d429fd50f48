#include "cli/stream_commands.h"

#include <filesystem>
#include <memory>

#include "acquisition/file_io.h"
#include "acquisition/realtime_chain.h"
#include "acquisition/realtime_line_check.h"
#include "cli/instrument_connection.h"
#include "cli/stream_loop.h"
#include "protocol/data_line_handler.h"

namespace halvane::cli {
namespace {

// A family-A name is proposed again with the next record counter (".001", ".002" ...)
// until one is free; this many tries at most.
constexpr int kMaxNameProposals = 1000;

struct StreamOptions {
    ConnectionOptions connection;
    std::optional<double> seconds;
    std::optional<long long> count; // --lines or --samples
    std::string out;
    bool overwrite = false;
};

void AddStopOptions(CLI::App& command, StreamOptions& o, const char* countName, const char* countHelp) {
    command.add_option("--seconds", o.seconds, "Stop after this many seconds")->check(CLI::Range(0.0, 2.0e6));
    command.add_option(countName, o.count, countHelp)->check(CLI::Range(1LL, 1'000'000'000LL));
}

// Starts the instrument running; false (with the message) when the run command could not
// be sent.
bool StartRunning(InstrumentConnection& connection) {
    const RunResult run = connection.Session().Run();
    CliContext& context = connection.Context();
    if (run.interrupt != InterruptOutcome::Acknowledged) {
        context.err << "Warning: Failed to Interrupt before the run command; it was sent all the same\n";
    }
    if (!run.commandSent) {
        context.err << "Error: the run command could not be sent on " << connection.PortName() << '\n';
        context.exitCode = kExitFailure;
        return false;
    }
    return true;
}

// Interrupts the running instrument so it stops streaming.
bool StopRunning(InstrumentConnection& connection) {
    connection.Engine().SetDataLineHandler(nullptr);
    // A stop asked for while connecting must not cut short the interrupt that ends the data.
    connection.State().Link.CancelRequested = 0;
    const InterruptOutcome outcome = connection.Session().Interrupt();
    if (outcome == InterruptOutcome::Acknowledged) {
        return true;
    }
    CliContext& context = connection.Context();
    context.err << "Error: Failed to Interrupt: the instrument on " << connection.PortName()
                << " may still be sending data\n";
    context.exitCode = outcome == InterruptOutcome::PortFailed ? kExitPortFailed : kExitNoAnswer;
    return false;
}

// Connects with the whole read; false (with the message) when that failed or the read
// did not give the channels the data lines fill.
bool ConnectForData(InstrumentConnection& connection) {
    if (!connection.Connect(ConnectScope::FullRead)) {
        return false;
    }
    if (connection.ReadFailed("Channels")) {
        connection.Context().err << "Error: the instrument's channels could not be read; its data lines "
                                    "cannot be checked\n";
        connection.Context().exitCode = kExitFailure;
        return false;
    }
    return true;
}

void ReportStop(StopReason reason, CliContext& context) {
    if (reason == StopReason::PortLost) {
        context.err << "Error: the serial port closed while the instrument was running\n";
        context.exitCode = kExitPortFailed;
    }
}

// Prints the lines that pass the data-line checks; damaged ones are counted instead.
class PrintingHandler final : public DataLineHandler {
public:
    PrintingHandler(std::ostream& out, std::optional<long long> limit, StreamLoop& loop,
                    const InstrumentState& state)
        : out_(out), limit_(limit), loop_(loop), state_(state) {}
    void OnDataLine(const std::string& line) override {
        if (limit_ && printed_ >= *limit_) {
            return;
        }
        if (CheckDataLine(line, state_.Store, state_.Config).verdict == LineVerdict::Invalid) {
            ++invalid_;
            return;
        }
        out_ << line << '\n' << std::flush;
        if (limit_ && ++printed_ >= *limit_) {
            loop_.Finish();
        }
    }

private:
    std::ostream& out_;
    std::optional<long long> limit_;
    long long printed_ = 0;
    StreamLoop& loop_;
    const InstrumentState& state_;
    long long invalid_ = 0;

public:
    long long Invalid() const { return invalid_; }
};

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
        // Created first, so that Ctrl+C while connecting ends the connection cleanly.
        StreamLoop loop([&connection] { return connection.PortOpen(); });
        loop.SetSignalHook([&connection] { connection.State().Link.CancelRequested = 1; });
        if (!ConnectForData(connection)) {
            return;
        }
        PrintingHandler printer(context.out, options->count, loop, connection.State());
        connection.Engine().SetDataLineHandler(&printer);
        context.exitCode = kExitOk;
        if (!StartRunning(connection)) {
            return;
        }
        const StopReason reason = loop.Run(options->seconds);
        ReportStop(reason, context);
        if (reason != StopReason::PortLost) {
            StopRunning(connection);
        }
        if (printer.Invalid() > 0) {
            context.err << "Invalid Data Format: " << printer.Invalid() << " damaged lines left out\n";
        }
    });
}

// Lines become samples; the recorder appends each one. Stops recording at the limit so
// the file holds exactly that many samples.
class RecordingHandler final : public DataLineHandler {
public:
    RecordingHandler(RealTimeChain& chain, std::optional<long long> limit, StreamLoop& loop)
        : chain_(chain), limit_(limit), loop_(loop) {}
    void OnDataLine(const std::string& line) override {
        Recorder& recorder = chain_.Recording();
        if (!recorder.IsActive()) {
            return;
        }
        if (chain_.OnDataLine(line) == DataLineOutcome::Sample && recorder.IsActive()) {
            ++samples_;
            if (limit_ && samples_ >= *limit_) {
                recorder.StopRecording();
                loop_.Finish();
            }
        }
        if (!recorder.IsActive() && !(limit_ && samples_ >= *limit_)) {
            loop_.Finish(); // the recording failed; the Ui showed why
        }
    }
    long long Samples() const { return samples_; }

private:
    RealTimeChain& chain_;
    std::optional<long long> limit_;
    StreamLoop& loop_;
    long long samples_ = 0;
};

// The name "Save File" proposes, in the data folder; a family-A name moves on to the next
// record counter while the file exists.
std::optional<std::filesystem::path> DefaultRecordPath(InstrumentConnection& connection, Recorder& recorder,
                                                       bool overwrite) {
    const std::filesystem::path folder = connection.Folders().Data();
    if (const std::string error = connection.Folders().CreateMissing(); !error.empty()) {
        connection.Context().err << "Error: " << error << '\n';
        return std::nullopt;
    }
    std::filesystem::path path;
    for (int proposal = 0; proposal < kMaxNameProposals; ++proposal) {
        const ProposedName name = recorder.ProposeFileName();
        if (name.Name.empty()) {
            return std::nullopt; // the Ui showed why
        }
        path = folder / PathFromText(WithDefaultExtension(name.Name));
        std::error_code ec;
        if (overwrite || !std::filesystem::exists(path, ec) || connection.State().Config.CompactFamily == 1) {
            break;
        }
    }
    return path;
}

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
        if (!options->out.empty() &&
            RefuseExisting(PathFromText(options->out), options->overwrite, context)) {
            return;
        }
        InstrumentConnection connection(context, options->connection);
        if (!connection.Prepare()) {
            return;
        }
        StreamLoop loop([&connection] { return connection.PortOpen(); });
        loop.SetSignalHook([&connection] { connection.State().Link.CancelRequested = 1; });
        if (!ConnectForData(connection)) {
            return;
        }
        InstrumentState& state = connection.State();
        if (state.Store.ChannelCount() == 0) {
            context.err << "Error: the instrument reported no channels; there is nothing to record\n";
            context.exitCode = kExitFailure;
            return;
        }
        AcquisitionState acquisition;
        RealTimeChain chain(state.Store, state.Config, acquisition, connection.WallClock(),
                            connection.Operator());

        std::filesystem::path path = PathFromText(options->out);
        if (options->out.empty()) {
            const auto proposed = DefaultRecordPath(connection, chain.Recording(), options->overwrite);
            if (!proposed || RefuseExisting(*proposed, options->overwrite, context)) {
                context.exitCode = proposed ? context.exitCode : kExitFailure;
                return;
            }
            path = *proposed;
        }

        if (!chain.Recording().StartRecording(path, state.Store).FileCreated ||
            !chain.Recording().IsActive()) {
            context.exitCode = kExitFailure; // the Ui showed why
            return;
        }
        RecordingHandler recorder(chain, options->count, loop);
        connection.Engine().SetDataLineHandler(&recorder);
        context.exitCode = kExitOk;
        if (!StartRunning(connection)) {
            chain.Recording().StopRecording();
            return;
        }
        const StopReason reason = loop.Run(options->seconds);
        const bool failed =
            !chain.Recording().IsActive() && !(options->count && recorder.Samples() >= *options->count);
        chain.Recording().StopRecording();
        ReportStop(reason, context);
        if (reason != StopReason::PortLost) {
            StopRunning(connection);
        }
        context.out << "File: " << PathText(path) << '\n' << "Samples: " << recorder.Samples() << '\n';
        context.out << "Invalid lines: " << chain.Parser().InvalidLines() << '\n';
        context.out << "Implausible samples: " << chain.Parser().ImplausibleSamples() << '\n';
        if (failed) {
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
