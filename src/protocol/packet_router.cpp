#include "protocol/packet_router.h"

namespace halvane {

void PacketRouter::OnBytes(std::string_view bytes) {
    Route(bytes, std::nullopt);
}

void PacketRouter::OnBytesArrived(std::string_view bytes, DateTime arrivedAt) {
    Route(bytes, arrivedAt);
}

void PacketRouter::Route(std::string_view bytes, std::optional<DateTime> arrivedAt) {
    if (observer_ && !bytes.empty()) {
        observer_(bytes);
    }
    queued_.push_back({std::string(bytes), arrivedAt});
    if (dispatching_) {
        return;
    }
    dispatching_ = true;
    try {
        while (!queued_.empty()) {
            Chunk chunk = std::move(queued_.front());
            queued_.pop_front();
            current_ = chunk.arrivedAt;
            // The line matcher first: a reply handler may flush the input, and the line that
            // completes with this chunk (the "ERROR" that acknowledges an interrupt of a
            // running instrument) must still reach the line matcher whole.
            line_.Feed(chunk.bytes);
            reply_.Feed(chunk.bytes);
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
