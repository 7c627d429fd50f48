#pragma once
// Runs an instrument model on a pseudo-terminal in real time: what the PC writes reaches
// the model with the PC's current line speed, what the model says is written back (as
// garbage when the speeds differ), and uploads are carried out by `sz` through a relay
// paced at the instrument's line speed.

#include "sim/instrument_model.h"
#include "sim/instrument_options.h"
#include "sim/pseudo_terminal.h"
#include "sim/random_source.h"
#include "sim/zmodem_sender.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace halvane::sim {

struct DriverOptions {
    std::string szProgram = "sz";
    bool verbose = false;
    // Drop and garble probabilities applied to what sz sends as well.
    FaultOptions faults;
    // What sz is given instead of each file (the file table still lists the file itself).
    UploadSizeFault uploadSize = UploadSizeFault::None;
    std::uint64_t seed = 1;
};

class PtyDriver {
public:
    PtyDriver(InstrumentModel& model, PseudoTerminal& pty, DriverOptions options);

    // Serves the line until `stopFd` becomes readable. Returns the process exit code.
    int Run(int stopFd);

private:
    std::int64_t NowMs() const;
    int PcBaud() const;
    void ReadFromPc(std::int64_t nowMs);
    void QueueForPc(std::string bytes, int pcBaud);
    void FlushToPc();
    void StartUploadIfRequested(std::int64_t nowMs);
    void RelayFromSz(std::int64_t nowMs);
    void FlushToSz();
    void EndUploadIfOver(std::int64_t nowMs);
    int PollTimeoutMs(std::int64_t nowMs) const;

    InstrumentModel& model_;
    PseudoTerminal& pty_;
    DriverOptions options_;
    RandomSource random_;
    std::chrono::steady_clock::time_point start_;
    std::string toPc_;
    std::string toSz_;
    ZmodemSender sender_;
    bool uploading_ = false;
    std::int64_t relayLineFreeNs_ = 0;
    std::int64_t lastRelayActivityMs_ = 0;
};

} // namespace halvane::sim
