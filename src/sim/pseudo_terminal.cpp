/*
 * Creates the pair and sets up the slave side. The order in Open is fixed: the slave can be opened
 * only after grantpt and unlockpt have run on the master. When a step fails, Open returns with the
 * descriptors it has so far, and the destructor closes those that are not -1.
 */
#include "sim/pseudo_terminal.h"

#include "sim/pty_line_speed.h"
#include "sim/termios_speed.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace halvane::sim {

PseudoTerminal::~PseudoTerminal() {
    if (slave_ >= 0) {
        close(slave_);
    }
    if (master_ >= 0) {
        close(master_);
    }
}

bool PseudoTerminal::Open(int baudRate, std::string& error) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
        error = std::string("cannot create a pseudo-terminal: ") + std::strerror(errno);
        return false;
    }
    const char* name = ptsname(master_);
    if (name == nullptr) {
        error = std::string("cannot name the pseudo-terminal: ") + std::strerror(errno);
        return false;
    }
    // Copied at once, because ptsname may return a static buffer that a later call overwrites.
    slavePath_ = name;
    slave_ = open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (slave_ < 0) {
        error = "cannot open " + slavePath_ + ": " + std::strerror(errno);
        return false;
    }
    // Raw from the start, so nothing is echoed or translated before the PC program
    // sets the port up, and at the instrument's own rate.
    termios settings{};
    if (tcgetattr(slave_, &settings) == 0) {
        cfmakeraw(&settings);
        // CLOCAL ignores the modem control lines, which a pseudo-terminal does not have, and CREAD
        // enables receiving.
        settings.c_cflag |= CLOCAL | CREAD;
        cfsetispeed(&settings, SpeedConstant(baudRate));
        cfsetospeed(&settings, SpeedConstant(baudRate));
        tcsetattr(slave_, TCSANOW, &settings);
    }
    return true;
}

std::optional<int> PseudoTerminal::PcLineSpeed() const {
    return ReadLineSpeed(master_);
}

} // namespace halvane::sim
