#pragma once
// The run control of an instrument session: taking the data lines of a run (handed on
// as lines or parsed into samples), the end of a run, stopping it, and recording.
//
//     app::RunOperations& run = operations.Run();
//     if (run.StartRun(DataUse::Samples, {100, std::nullopt}).status == OperationStatus::Done) {
//         run.AwaitRunEnd();
//         run.StopRun();
//     }
//
// A run holds the session's gate from StartRun() until StopRun(); the session's abort,
// deadline and lost port end it.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "acquisition/realtime_chain.h"
#include "app/instrument_outcomes.h"
#include "app/program_state.h"

namespace halvane::app {

class InstrumentOperations;

// What a run does with the data lines.
enum class DataUse {
    Lines,   // checked lines are handed to the line callback; nothing is parsed
    Samples, // lines become samples in the store (and the file while recording)
    // As Samples for windows that start and stop recordings while the instrument runs:
    // a recording that ends does not end the run.
    Displayed,
};

struct RunLimits {
    std::optional<long long> count; // lines handed on, or samples taken
    std::optional<double> seconds;  // from the moment the run command went out
};

class RunOperations {
public:
    // `link` owns the engine, the session and the chain; all outlive this.
    RunOperations(InstrumentOperations& link, ProtocolEngine& engine, InstrumentSession& session, Pump& pump,
                  TimerFactory& timers);
    ~RunOperations();
    RunOperations(const RunOperations&) = delete;
    RunOperations& operator=(const RunOperations&) = delete;

    // Whether the connected instrument's data lines can be taken (and recorded).
    DataReadiness ReadinessForData(bool recording) const;

    // Interrupts the instrument and sends the run command; the run holds the gate until
    // StopRun(). `onLine` receives each checked line for DataUse::Lines.
    RunStartOutcome StartRun(DataUse use, RunLimits limits,
                             std::function<void(const std::string&)> onLine = {});
    // Lets events run until the run ends: its limits, an abort, a lost port, a continuously
    // sampling instrument that falls silent, or a failed recording.
    RunEnd AwaitRunEnd();
    // For callers that keep their own event loop running instead (the windows): told once,
    // within a second, when a run started after this call ends for one of those reasons.
    // The caller then calls StopRun().
    void SetRunEndObserver(std::function<void(RunEnd)> observer) { runEndObserver_ = std::move(observer); }
    // Stops taking data and interrupts the instrument so that it stops sending.
    StopOutcome StopRun();
    bool Running() const { return running_; }
    long long LinesHandedOn() const { return counted_; }
    long long SamplesTaken() const { return counted_; }
    // Lines left out because they did not fit the channels.
    long long InvalidLines();
    // How long a running instrument may stay silent before its link counts as lost (only
    // for continuous sampling: burst and profile modes are silent by design): the bounds'
    // silence limit, or five sample periods if longer; nullopt when silence is expected.
    std::optional<std::int64_t> RunSilenceLimitMs() const;
    // Ends a run at once without a word to the instrument (the session halts).
    void Halt();

    // --- recording ----------------------------------------------------------------------
    // The name "Save File" proposes, in the data folder; a family-A name moves on to the
    // next record counter while the file exists (unless `overwrite`). nullopt with `error`
    // set when the folder cannot be made, with it empty when the Ui showed why.
    std::optional<std::filesystem::path> ProposeRecordPath(bool overwrite, std::string& error);
    RecordingStart StartRecording(const std::filesystem::path& path);
    void StopRecording();
    bool Recording() { return chain_.Recording().IsActive(); }

private:
    class DataTaker;
    // Why the run ends now, if it does; else when to look again.
    std::optional<RunEnd> RunEndDue(std::int64_t& msToNext);
    void OnRunWatchTick();

    InstrumentOperations& link_;
    ProtocolEngine& engine_;
    InstrumentSession& session_;
    ProgramState& state_;
    RealTimeChain& chain_;
    Pump& pump_;
    std::unique_ptr<DataTaker> taker_;
    std::unique_ptr<Timer> runWatch_;
    std::function<void(RunEnd)> runEndObserver_;

    bool running_ = false;
    long long counted_ = 0;
    std::int64_t runStartMs_ = 0;
    std::int64_t lastUsableMs_ = 0; // the last line handed on or sample taken
    RunLimits limits_;
};

} // namespace halvane::app
