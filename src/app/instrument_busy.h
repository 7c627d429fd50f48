#pragma once
// Whether the instrument is busy, for the windows that hold their commands meanwhile: an
// operation holds the gate, or a sequence has the line. A run is not "busy": while the
// instrument runs, the menus follow the data.

#include "app/operation_gate.h"
#include "protocol/instrument_state.h"

namespace halvane::app {

// An operation other than a run holds the gate.
bool OperationHoldsCommands(const OperationGate& gate);

// A sequence is using the line (it lets messages run while it waits, so a command can
// come in the middle of it).
bool LineBusy(const InstrumentState& instrument);

// Either of the two: a file or user-display command, or the comms wizard, must wait.
bool InstrumentBusy(const OperationGate& gate, const InstrumentState& instrument);

} // namespace halvane::app
