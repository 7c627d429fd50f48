#pragma once
// The line rates an instrument can be set to, slowest first: what "Change Baud Rate"
// offers and the command line accepts. They are the rates the baud search tries.

#include <algorithm>
#include <array>
#include <vector>

#include "protocol/protocol_engine.h"

namespace halvane::app {

inline constexpr std::array<int, 7> kInstrumentBaudRates = {2400, 4800, 9600, 19200, 38400, 57600, 115200};
static_assert(std::equal(kInstrumentBaudRates.begin(), kInstrumentBaudRates.end(), kBaudSearchRates.rbegin(),
                         kBaudSearchRates.rend()),
              "the baud search tries every rate an instrument can be set to");

inline std::vector<int> InstrumentBaudRates() {
    return {kInstrumentBaudRates.begin(), kInstrumentBaudRates.end()};
}

} // namespace halvane::app
