#pragma once
// Waiting while a running instrument streams data: until the command has what it wants,
// a time is up, SIGINT or SIGTERM arrives, or the port goes away. Signals are caught from
// construction on, so one that arrives while the instrument is being started is not lost.

#include <functional>
#include <optional>

#include "cli/stop_signals.h"

namespace halvane::cli {

enum class StopReason {
    Finished, // the command called Finish()
    TimeUp,   // the seconds given have passed
    Signal,   // SIGINT or SIGTERM
    PortLost, // the serial port closed (adaptor unplugged)
};

class StreamLoop {
public:
    // `portOpen` is asked a few times a second while waiting.
    explicit StreamLoop(std::function<bool()> portOpen);
    StreamLoop(const StreamLoop&) = delete;
    StreamLoop& operator=(const StreamLoop&) = delete;

    // Ends the wait (or the next one, when not waiting yet).
    void Finish();
    // Also called when SIGINT or SIGTERM arrives, even before Run(): a signal while the
    // instrument is still being reached cancels that.
    void SetSignalHook(std::function<void()> hook) { signalHook_ = std::move(hook); }
    // Runs the event loop until a reason to stop; `seconds` counts from now.
    StopReason Run(std::optional<double> seconds);

private:
    void Stop(StopReason reason);

    std::function<bool()> portOpen_;
    std::optional<StopReason> reason_;
    std::function<void()> quit_;
    std::function<void()> signalHook_;
    StopSignals signals_;
};

} // namespace halvane::cli
