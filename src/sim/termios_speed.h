#pragma once
// The termios constant of each rate the simulator runs at. Test programs that play the PC
// side of the pseudo-terminal set their end with the same constants, so that both ends
// agree on the rate.

#include <termios.h>

namespace halvane::sim {

// B9600 for a rate the simulator does not offer.
inline speed_t SpeedConstant(int baud) {
    switch (baud) {
    case 1200:
        return B1200;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    case 230400:
        return B230400;
    default:
        return B9600;
    }
}

} // namespace halvane::sim
