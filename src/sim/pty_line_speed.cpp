// Kept apart from everything that includes <termios.h>: the kernel's own termios
// header, needed for termios2, clashes with the C library's.
#include "sim/pty_line_speed.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace halvane::sim {

std::optional<int> ReadLineSpeed(int masterFd) {
    struct termios2 settings {};
    if (ioctl(masterFd, TCGETS2, &settings) != 0) {
        return std::nullopt;
    }
    // On a pseudo-terminal master the request reports the slave's settings, which are
    // the ones the PC program chose.
    return static_cast<int>(settings.c_ospeed);
}

} // namespace halvane::sim
