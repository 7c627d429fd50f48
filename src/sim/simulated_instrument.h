#pragma once
// What every simulated instrument does on its serial line, whatever its family: it
// listens only at its own line speed, assembles command lines, answers a bare "#" with
// an empty line and "ERROR", frames replies between a line break and its ">" prompt,
// falls asleep when idle, streams data while running, hands uploads to its driver and
// misbehaves on request. The families supply the commands and the data.

#include "sim/instrument_clock.h"
#include "sim/instrument_model.h"
#include "sim/instrument_options.h"
#include "sim/paced_output.h"
#include "sim/random_source.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace halvane::sim {

inline constexpr std::string_view kPowerOnMessage = "New power source. Instrument initialising please wait.";

class SimulatedInstrument : public InstrumentModel {
public:
    explicit SimulatedInstrument(const InstrumentOptions& options);

    void Receive(std::string_view bytes, int pcBaud, std::int64_t nowMs) final;
    void Advance(std::int64_t nowMs) final;
    std::string TakeOutput(std::int64_t nowMs) final;
    std::optional<std::int64_t> NextEventTime() const final;
    int BaudRate() const final { return baudRate_; }
    std::optional<UploadRequest> TakeUploadRequest() final;
    void FinishUpload(std::int64_t nowMs) final;

    bool IsRunning() const { return running_; }
    bool IsUploading() const { return uploading_; }
    const InstrumentOptions& Options() const { return options_; }
    DateTime ClockNow(std::int64_t nowMs) const { return clock_.Now(nowMs); }

protected:
    // One command line without its terminator; never empty and never the bare "#".
    // The handler answers with Reply() or ReplyError(), or starts something.
    virtual void HandleCommand(const std::string& line, std::int64_t nowMs) = 0;
    // The sample due at `atMs` while running; returns the time of the next one, or
    // nullopt to stop running.
    virtual std::optional<std::int64_t> TakeSample(std::int64_t atMs) = 0;
    // Sampling stopped (interrupt or end of the run) at `nowMs`.
    virtual void OnRunStopped(std::int64_t nowMs) { (void)nowMs; }

    // "\r\n" body "\r\n>" after the reply latency (plus `extraDelayMs`).
    void Reply(std::string_view body, std::int64_t nowMs, std::int64_t extraDelayMs = 0);
    void ReplyError(std::int64_t nowMs);
    // Unframed bytes (data lines, the run prompt) sent from `atMs`, subject to faults.
    void Send(std::string_view bytes, std::int64_t atMs);
    std::int64_t ReplyLatencyMs() const { return options_.link.replyLatencyMs; }

    void StartRunning(std::int64_t firstSampleMs);
    // The instrument switches to `baudRate` once everything queued has been sent.
    void ChangeBaudRateAfterOutput(int baudRate);
    // The instrument ignores the line until `untilMs` (erasing memory, for instance).
    void BusyUntil(std::int64_t untilMs) { busyUntilMs_ = untilMs; }
    void BeginUpload(UploadRequest request);

    RandomSource& Random() { return random_; }
    InstrumentClock& Clock() { return clock_; }
    const InstrumentClock& Clock() const { return clock_; }

private:
    void ApplyPendingBaudRate(std::int64_t nowMs);
    void Feed(char c, std::int64_t nowMs);
    void CompleteLine(std::int64_t nowMs);
    bool Awake(std::int64_t nowMs);

    InstrumentOptions options_;
    RandomSource random_;
    InstrumentClock clock_;
    PacedOutput output_;
    int baudRate_;
    std::optional<int> pendingBaudRate_;
    std::int64_t baudSwitchAtNs_ = 0;

    std::string line_;
    bool lineOverflow_ = false;
    int commandCount_ = 0;
    bool silenced_ = false;
    std::optional<std::int64_t> silentFromMs_; // set by the first run under that fault

    std::int64_t lastActivityMs_ = 0;
    std::int64_t wakeUntilMs_ = -1;
    std::int64_t lastCharMs_ = -1000000;
    std::int64_t busyUntilMs_ = -1;
    std::optional<std::int64_t> initialisingUntilMs_;

    bool running_ = false;
    std::int64_t nextSampleMs_ = 0;

    bool uploading_ = false;
    std::optional<UploadRequest> pendingUpload_;
};

} // namespace halvane::sim
