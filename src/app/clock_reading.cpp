/*
 * Derives the panel text and both clocks from one `now`, so they agree; a positive offset puts the
 * instrument ahead.
 */
#include "app/clock_reading.h"

namespace halvane::app {

ClockReading ReadClocks(DateTime now, std::int64_t clockOffsetMs) {
    ClockReading reading;
    reading.PanelText = FormatDate(now) + " " + FormatTime(now);
    reading.PcClockMs = DateTimeToMilliseconds(now);
    reading.InstrumentClock = MillisecondsToDateTime(reading.PcClockMs + clockOffsetMs);
    return reading;
}

} // namespace halvane::app
