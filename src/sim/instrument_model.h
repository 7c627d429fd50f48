#pragma once
// The instrument side of a serial line, as an in-process model. Bytes the PC writes arrive
// through Receive(); what the instrument says becomes due at given times and is collected
// with TakeOutput(). Time is explicit (milliseconds on the caller's clock), so protocol
// tests can run a model on a virtual clock and halvane-sim on the real one.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace halvane::sim {

class InstrumentModel {
public:
    virtual ~InstrumentModel() = default;

    // Bytes written by the PC while its line runs at `pcBaud`. An instrument whose own
    // rate differs does not understand them.
    virtual void Receive(std::string_view bytes, int pcBaud, std::int64_t nowMs) = 0;

    // Lets the model act on the passage of time (data lines while running, delayed
    // replies, character pacing).
    virtual void Advance(std::int64_t nowMs) = 0;

    // Bytes the instrument has sent up to `nowMs`, removed from its queue. The PC only
    // understands them when its line runs at the instrument's rate; the caller decides.
    virtual std::string TakeOutput(std::int64_t nowMs) = 0;

    // The earliest time at which more output becomes due or the model wants Advance()
    // called, so a virtual clock can jump straight there. nullopt when idle.
    virtual std::optional<std::int64_t> NextEventTime() const = 0;

    // The instrument's own line speed.
    virtual int BaudRate() const = 0;
};

} // namespace halvane::sim
