#pragma once
// What the About box says of the connected instrument.

#include <string>

#include "core/instrument_config.h"

namespace halvane::app {

struct AboutInstrumentTexts {
    std::string Firmware;       // "Not interrogated" until an instrument has been read
    std::string LoggerFirmware; // "Not fitted" when there is no logger to name
};

// Firmware: the software code, revision and sub-revision run together. Logger firmware:
// the Vesk series reports its logger's own version; a KORVA / RUNDA logging instrument
// has its logger in the firmware above, so it says so rather than "Not fitted"; a
// direct-reading instrument has none.
AboutInstrumentTexts AboutInstrument(const TInstrumentConfig& config);

} // namespace halvane::app
