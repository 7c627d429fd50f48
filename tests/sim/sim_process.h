#pragma once
// Starts the halvane-sim executable for a test and opens its port like a PC program:
// raw 8-N-1 at a chosen speed. Every wait is bounded; the process is ended by its id.

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

namespace halvane::sim::testing {

class SimProcess {
public:
    explicit SimProcess(const std::vector<std::string>& args);
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    // The slave path printed on the first line ("" when none came within 5 s).
    const std::string& PortPath() const { return portPath_; }
    // Ends the simulator with SIGTERM and returns its exit status (-1 if it had to be killed).
    int Terminate();

private:
    pid_t pid_ = -1;
    std::string portPath_;
};

class PcPort {
public:
    PcPort(const std::string& path, int baud);
    ~PcPort();
    PcPort(const PcPort&) = delete;
    PcPort& operator=(const PcPort&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    int Fd() const { return fd_; }
    void SetBaud(int baud);
    void Write(const std::string& bytes);
    // Reads until `marker` has arrived or `limit` has passed.
    std::string ReadUntil(const std::string& marker, std::chrono::milliseconds limit);
    std::string ReadFor(std::chrono::milliseconds duration);

private:
    int fd_ = -1;
};

} // namespace halvane::sim::testing
