/*
 * Judges whether commands must wait from two independent signs: a run with LineBusyDepth 0 counts
 * as free, one with depth 1 as busy.
 */
#include "app/instrument_busy.h"

namespace halvane::app {

bool OperationHoldsCommands(const OperationGate& gate) {
    return gate.Busy() && gate.Current() != Operation::Run;
}

bool LineBusy(const InstrumentState& instrument) {
    return instrument.Link.LineBusyDepth > 0;
}

bool InstrumentBusy(const OperationGate& gate, const InstrumentState& instrument) {
    return OperationHoldsCommands(gate) || LineBusy(instrument);
}

} // namespace halvane::app
