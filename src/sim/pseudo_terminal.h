#pragma once
// A pseudo-terminal pair for the simulator: the master stays with the simulator, the
// slave path is what the PC program opens as its serial port. The simulator keeps the
// slave open itself (never reading it) so the master never sees a hang-up when the PC
// program closes and reopens the port.

#include <optional>
#include <string>

namespace halvane::sim {

class PseudoTerminal {
public:
    PseudoTerminal() = default;
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // Opens the pair with the slave in raw mode at `baudRate`. False with `error` set on
    // failure.
    bool Open(int baudRate, std::string& error);
    int MasterFd() const { return master_; }
    const std::string& SlavePath() const { return slavePath_; }
    // The line speed the PC side has set.
    std::optional<int> PcLineSpeed() const;

private:
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
};

} // namespace halvane::sim
