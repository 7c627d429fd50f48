#pragma once
// The line speed the PC side of a pseudo-terminal has set, read from the master with the
// kernel's termios2 request (which reports any rate, not only the standard ones).

#include <optional>

namespace halvane::sim {

// nullopt when the request fails.
std::optional<int> ReadLineSpeed(int masterFd);

} // namespace halvane::sim
