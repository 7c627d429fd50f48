#include "protocol/packet_router.h"

namespace halvane {

void PacketRouter::OnBytes(std::string_view bytes) {
    if (observer_ && !bytes.empty()) {
        observer_(bytes);
    }
    queued_.append(bytes);
    if (dispatching_) {
        return;
    }
    dispatching_ = true;
    try {
        while (!queued_.empty()) {
            const std::string chunk = std::move(queued_);
            queued_.clear();
            // The line matcher first: a reply handler may flush the input, and the line that
            // completes with this chunk (the "ERROR" that acknowledges an interrupt of a
            // running instrument) must still reach the line matcher whole.
            line_.Feed(chunk);
            reply_.Feed(chunk);
        }
    } catch (...) {
        dispatching_ = false;
        queued_.clear();
        throw;
    }
    dispatching_ = false;
}

void PacketRouter::OnInputFlushed() {
    queued_.clear();
    reply_.DropPartialPacket();
    line_.DropPartialPacket();
}

} // namespace halvane
