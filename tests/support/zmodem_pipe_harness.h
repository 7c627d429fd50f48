#pragma once
// POSIX test harness: runs a Zmodem sender (lrzsz's sz) as a child process with its stdin
// and stdout on pipes, and pumps bytes between it and our ZmodemReceiver with poll(), an
// optional line-noise relay in between, and a bounded overall time.

#include "transfer/zmodem_receiver.h"

#include <sys/resource.h>
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace halvane::testing {

// Milliseconds on a monotonic clock.
std::int64_t MonotonicMs();

// Random bytes from a fixed seed, so every run sends the same file.
std::string RandomBytes(std::size_t size, std::uint64_t seed);

struct ChildExit {
    int status = 0; // as from waitpid
    rusage usage{};
    bool ExitedNormally() const;
    int ExitCode() const;
};

// A child process whose stdin and stdout are pipes held by us.
class PipedChild {
public:
    // stderr of the child goes to `stderrPath` (default: discarded).
    PipedChild(const std::vector<std::string>& argv, const std::filesystem::path& workDir,
               const std::filesystem::path& stderrPath = "/dev/null");
    ~PipedChild(); // kills and reaps a child still running
    PipedChild(const PipedChild&) = delete;
    PipedChild& operator=(const PipedChild&) = delete;

    pid_t Pid() const { return pid_; }
    int ToChild() const { return toChild_; }
    int FromChild() const { return fromChild_; }
    void CloseToChild();
    void CloseFromChild();
    void Signal(int signal) const;
    // Reaps the child if it has exited within `timeoutMs`.
    std::optional<ChildExit> WaitForExit(std::int64_t timeoutMs);
    const std::optional<ChildExit>& Exit() const { return exit_; }

private:
    pid_t pid_ = -1;
    int toChild_ = -1;
    int fromChild_ = -1;
    std::optional<ChildExit> exit_;
};

// Corrupts and drops bytes at random (fixed seed) in one direction of the link.
class LineNoise {
public:
    // On average one byte in `corruptOneIn` is changed and one in `dropOneIn` is lost;
    // 0 switches that kind of damage off. The first `cleanPrefix` bytes pass untouched.
    LineNoise(std::uint64_t seed, std::uint64_t corruptOneIn, std::uint64_t dropOneIn,
              std::uint64_t cleanPrefix = 0);
    void Apply(std::string& chunk);
    std::uint64_t Corrupted() const { return corrupted_; }
    std::uint64_t Dropped() const { return dropped_; }

private:
    std::uint64_t NextGap(std::uint64_t oneIn);

    std::mt19937_64 random_;
    std::uint64_t corruptOneIn_;
    std::uint64_t dropOneIn_;
    std::uint64_t seen_ = 0;
    std::uint64_t nextCorrupt_ = 0;
    std::uint64_t nextDrop_ = 0;
    std::uint64_t corrupted_ = 0;
    std::uint64_t dropped_ = 0;
};

struct PumpOptions {
    std::int64_t timeoutMs = 20000;
    // After the receiver has finished: how long the sender may take to exit.
    std::int64_t senderExitGraceMs = 3000;
    std::function<void(std::string&)> senderToReceiver; // may change or drop bytes
    std::function<void(std::string&)> receiverToSender;
    // Called after each chunk fed to the receiver (for cancelling or killing mid-way).
    std::function<void(std::uint64_t bytesFromSender)> afterChunk;
};

struct PumpReport {
    bool timedOut = false;
    std::optional<ChildExit> senderExit; // empty when the sender had to be killed
    std::int64_t elapsedMs = 0;
    std::uint64_t bytesFromSender = 0;
};

// Owns the byte queue towards the sender; give Outlet() to the receiver as its SendBytes.
class ReceiverPump {
public:
    explicit ReceiverPump(PipedChild& sender);
    ZmodemReceiver::SendBytes Outlet();
    // Starts the receiver and runs until it has finished and the sender has exited, or
    // until the overall time is up (then the sender is killed).
    PumpReport Run(ZmodemReceiver& receiver, const PumpOptions& options);

private:
    void WritePending();

    PipedChild& sender_;
    std::string toSender_;
    std::size_t toSenderOffset_ = 0;
    const PumpOptions* options_ = nullptr;
};

// Path of lrzsz's sz, or empty when it is not installed.
std::string FindProgram(const std::string& name);

} // namespace halvane::testing
