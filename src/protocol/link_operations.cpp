/*
 * Turns the start and end of transfers and uploads into changes of Phase in the shared link state,
 * and reads progress from ExchangeStep while a read runs.
 */
#include "protocol/link_operations.h"

#include <algorithm>

#include "protocol/family_a_read.h"
#include "protocol/family_b_read.h"

namespace halvane {

void BeginTransfer(TLinkState& link) {
    link.TransferInProgress = true;
    link.Phase = LinkPhase::Transferring;
}

void EndTransfer(TLinkState& link) {
    link.TransferInProgress = false;
    link.Phase = link.PortLost ? LinkPhase::Stopped : LinkPhase::Idle;
}

void HoldLineForUpload(TLinkState& link) {
    if (!link.PortLost) {
        link.Phase = LinkPhase::Transferring;
    }
}

void EndUpload(TLinkState& link, bool completed) {
    link.Phase = completed ? LinkPhase::Idle : LinkPhase::Stopped;
}

std::optional<ReadProgress> ReadProgressOf(const TLinkState& link, InstrumentFamily family) {
    if (link.Phase != LinkPhase::Reading) {
        return std::nullopt;
    }
    ReadProgress progress;
    progress.total = family == InstrumentFamily::Vesk ? kFamilyBReadLimit : kFamilyAReadLimit;
    // ExchangeStep also carries marker values such as kStepWriting (41), so the clamp keeps done
    // within 0 and total whatever it holds.
    progress.done = std::clamp(link.ExchangeStep, 0, progress.total);
    return progress;
}

} // namespace halvane
