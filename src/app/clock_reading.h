#pragma once
// The main window's one-second clock tick: the PC date and time for the status bar and
// the instrument's clock, which runs at the offset measured when its configuration was
// read.

#include <cstdint>
#include <string>

#include "core/date_time.h"

namespace halvane::app {

struct ClockReading {
    std::string PanelText;      // "dd/MM/yyyy HH:mm:ss"
    std::int64_t PcClockMs = 0; // the PC clock in milliseconds since the date-time epoch
    DateTime InstrumentClock = 0;
};

ClockReading ReadClocks(DateTime now, std::int64_t clockOffsetMs);

} // namespace halvane::app
