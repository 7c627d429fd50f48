#pragma once
// What tests look at inside the instrument operations and the programs never need: the
// protocol engine behind them (its timers and bounds).

#include "app/instrument_operations.h"

namespace halvane::test {

struct OperationsProbe {
    static ProtocolEngine& Engine(app::InstrumentOperations& operations) { return operations.engine_; }
};

} // namespace halvane::test
