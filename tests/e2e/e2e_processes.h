#pragma once
// Processes of the end-to-end tests: halvane-sim on a pseudo-terminal and halvane-cli
// pointed at it, each in a temporary program folder. Every wait is bounded and every
// process is ended (by its id) when its owner goes, so a failing test leaves nothing
// running.

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "../sim/sim_process.h"

namespace halvane::e2e {

using namespace std::chrono_literals;

// A temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// halvane-sim with the given options; the port is the path it prints first.
class SimProcess {
public:
    explicit SimProcess(const std::vector<std::string>& options);

    // Empty when the simulator printed no port within 5 s.
    const std::string& Port() const { return process_.PortPath(); }

private:
    sim::testing::SimProcess process_;
};

struct CliResult {
    int exitCode = -1; // -1: killed (by a signal or at the time limit)
    bool timedOut = false;
    std::string out;
    std::string err;
    double seconds = 0;
};

// halvane-cli running with HALVANE_HOME set to `home` (and no HALVANE_PORTS).
class CliProcess {
public:
    CliProcess(const std::vector<std::string>& arguments, const std::filesystem::path& home);
    ~CliProcess();
    CliProcess(const CliProcess&) = delete;
    CliProcess& operator=(const CliProcess&) = delete;

    void Signal(int signal);
    // Collects the output until `text` has appeared on the standard output or `limit`
    // has passed; true when it appeared.
    bool WaitForOutput(const std::string& text, std::chrono::milliseconds limit);
    // Waits for the end within `limit`, killing the process after it.
    CliResult Wait(std::chrono::milliseconds limit);

private:
    void Collect(int timeoutMs);

    pid_t pid_ = -1;
    int outFd_ = -1;
    int errFd_ = -1;
    CliResult result_;
    std::chrono::steady_clock::time_point start_;
};

// Runs halvane-cli to its end, at most `limit`.
CliResult RunCli(const std::vector<std::string>& arguments, const std::filesystem::path& home,
                 std::chrono::milliseconds limit = 120s);

// What arrives on `port` (raw, at `baud`) during `duration`.
std::string ListenOnPort(const std::string& port, int baud, std::chrono::milliseconds duration);

std::string ReadText(const std::filesystem::path& path);

// Runs independent scenarios (each with its own simulator and program folder) at the
// same time and returns when all have ended: most of an end-to-end scenario is waiting
// for the instrument, and the machine has few test slots. Each scenario's failures carry
// its name.
struct Scenario {
    const char* name;
    std::function<void()> body;
};
void RunTogether(const std::vector<Scenario>& scenarios);

} // namespace halvane::e2e
