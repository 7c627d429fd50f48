#pragma once
// Named changes of the exchange state for the layers above the protocol. They say what
// happens on the line (a transfer takes it, an upload holds it); how the exchange state
// shows that is the protocol's business, so no other layer writes its fields.

#include <optional>

#include "core/instrument_config.h"
#include "protocol/link_state.h"

namespace halvane {

// A file transfer takes the line: the keep-alive stays silent and the phase says so.
void BeginTransfer(TLinkState& link);
// The transfer gives the line back: idle at the instrument's prompt, or stopped when the
// port went away under it.
void EndTransfer(TLinkState& link);
// An upload of several files keeps the line between its transfers, unless the port went
// away.
void HoldLineForUpload(TLinkState& link);
// The upload is over: the line is idle when it ran to its end, stopped otherwise.
void EndUpload(TLinkState& link, bool completed);

struct ReadProgress {
    int done = 0;  // steps behind the read
    int total = 0; // steps of the family's read
};
// How far the configuration read under way has come; nullopt when no read runs.
std::optional<ReadProgress> ReadProgressOf(const TLinkState& link, InstrumentFamily family);

} // namespace halvane
