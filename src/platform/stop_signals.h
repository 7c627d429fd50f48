#pragma once
// Ending a command that runs until it is stopped: SIGINT or SIGTERM (Ctrl+C, kill) is
// turned into an event of the Qt event loop, so the command finishes its work (stops
// recording, interrupts the instrument) in the normal flow. The signal handler itself
// only writes one byte to a socket pair; on Windows it only sets a flag that a timer
// looks at.
//
// One instance at a time; the previous handlers are restored when it goes.

#include <functional>
#include <memory>

namespace halvane {

class StopSignals {
public:
    // `onStop` runs on the event loop once a signal has arrived.
    explicit StopSignals(std::function<void()> onStop);
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // False when the handlers could not be installed (signals then end the program).
    bool Installed() const;
    bool Requested() const { return requested_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    bool requested_ = false;
};

} // namespace halvane
