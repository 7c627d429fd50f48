#pragma once
// A pump on virtual time for tests: waiting jumps straight to the next due event (a timer
// tick, bytes from a simulated instrument) and runs it, so a 20-second reply guard costs
// no real time. Events run in time order; events due at the same time run in the order
// their sources were added. It also serves as the PC clock, counting from a start date.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/date_time.h"
#include "protocol/pump.h"

namespace halvane {

class VirtualEventSource {
public:
    virtual ~VirtualEventSource() = default;
    // When this source next wants to run (virtual ms), or nullopt.
    virtual std::optional<std::int64_t> NextDue() const = 0;
    virtual void RunDue(std::int64_t nowMs) = 0;
};

class VirtualClock final : public Pump, public TimerFactory, public Clock {
public:
    // 5 March 2027 14:07:09, a fixed and recognisable PC time.
    static constexpr CivilDateTime kDefaultStart{2027, 3, 5, 14, 7, 9, 0};

    explicit VirtualClock(CivilDateTime start = kDefaultStart);
    ~VirtualClock() override;

    void WaitWithMessages(int ms) override;
    void LetMessagesRun() override;
    bool WaitUntil(const std::function<bool()>& done, int ms) override;
    std::int64_t TickMs() const override { return nowMs_; }
    std::unique_ptr<Timer> CreateTimer() override;
    DateTime Now() const override;

    std::int64_t NowMs() const { return nowMs_; }

    void AddSource(VirtualEventSource* source);
    void RemoveSource(VirtualEventSource* source);

    // Events run so far; a runaway source cannot keep one wait busy forever.
    std::uint64_t EventsRun() const { return eventsRun_; }

private:
    // Runs the events due up to `endMs` in time order; with `done`, stops (and returns
    // true) as soon as it holds after an event.
    bool RunUntil(std::int64_t endMs, const std::function<bool()>* done = nullptr);

    DateTime start_;
    std::int64_t nowMs_ = 0;
    std::vector<VirtualEventSource*> sources_;
    std::uint64_t eventsRun_ = 0;
};

} // namespace halvane
