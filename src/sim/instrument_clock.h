#pragma once
// The instrument's real-time clock: runs with model time from a settable reading.

#include "core/date_time.h"

#include <cstdint>

namespace halvane::sim {

class InstrumentClock {
public:
    explicit InstrumentClock(DateTime atModelZero) : base_(atModelZero) {}

    DateTime Now(std::int64_t nowMs) const;
    void Set(DateTime value, std::int64_t nowMs);
    // Model time at which the clock shows `value` (may lie in the past).
    std::int64_t ModelTimeOf(DateTime value) const;

private:
    DateTime base_; // reading at model time 0
};

} // namespace halvane::sim
