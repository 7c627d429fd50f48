#pragma once
// Waiting without blocking: every wait of the protocol lets timer ticks and incoming bytes
// be handled meanwhile. The programs wait in a nested event loop; tests on a virtual clock.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>

namespace halvane {

class Pump {
public:
    virtual ~Pump() = default;
    // Returns after `ms` milliseconds (at once for 0 or less), handling events meanwhile.
    virtual void WaitWithMessages(int ms) = 0;
    // Handles the events that are due now, without waiting.
    virtual void LetMessagesRun() = 0;
    // Like WaitWithMessages(ms), but returns as soon as `done()` holds after an event was
    // handled: for waits that stand for an event (a reply, a prompt, the end of a
    // transfer) and need not run their full time once it has come. Whether it held.
    virtual bool WaitUntil(const std::function<bool()>& done, int ms) {
        const std::int64_t end = TickMs() + std::max(ms, 0);
        while (!done()) {
            const std::int64_t left = end - TickMs();
            if (left <= 0) {
                return false;
            }
            WaitWithMessages(static_cast<int>(std::min<std::int64_t>(left, 5)));
        }
        return true;
    }
    // A monotonic millisecond count.
    virtual std::int64_t TickMs() const = 0;
};

// A repeating timer whose ticks run on the same thread as everything else, only while
// events are handled. A tick does not run again while its own handler is still running.
class Timer {
public:
    virtual ~Timer() = default;
    virtual void SetInterval(int ms) = 0;
    virtual int Interval() const = 0;
    // Starts or restarts the interval from now.
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual bool IsActive() const = 0;
    virtual void SetHandler(std::function<void()> handler) = 0;
};

class TimerFactory {
public:
    virtual ~TimerFactory() = default;
    virtual std::unique_ptr<Timer> CreateTimer() = 0;
};

} // namespace halvane
