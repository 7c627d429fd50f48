/*
 * Stores the clock as its reading at model time 0, so reading it adds the model time and setting
 * it subtracts it.
 */
#include "sim/instrument_clock.h"

#include "sim/instrument_options.h"

namespace halvane::sim {

DateTime DefaultClockStart() {
    return EncodeDateTime({2025, 6, 2, 9, 0, 0, 0});
}

DateTime InstrumentClock::Now(std::int64_t nowMs) const {
    return MillisecondsToDateTime(DateTimeToMilliseconds(base_) + nowMs);
}

void InstrumentClock::Set(DateTime value, std::int64_t nowMs) {
    // Setting 10:00:00 at 5000 ms stores 09:59:55, so Now(5000) gives 10:00:00.
    base_ = MillisecondsToDateTime(DateTimeToMilliseconds(value) - nowMs);
}

std::int64_t InstrumentClock::ModelTimeOf(DateTime value) const {
    return DateTimeToMilliseconds(value) - DateTimeToMilliseconds(base_);
}

} // namespace halvane::sim
