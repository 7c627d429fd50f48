#pragma once
// Hands incoming bytes to the reply matcher and the line matcher. Bytes that arrive while
// a packet handler runs (it may let events run) wait until it returns, so each matcher
// sees the stream in order.

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/link.h"
#include "protocol/packet_matcher.h"

namespace halvane {

class PacketRouter final : public ByteSink {
public:
    PacketRouter(PacketMatcher& replyMatcher, PacketMatcher& lineMatcher)
        : reply_(replyMatcher), line_(lineMatcher) {}

    // Told of every chunk of bytes as it arrives, before the matchers see it.
    void SetArrivalObserver(std::function<void(std::string_view)> observer) {
        observer_ = std::move(observer);
    }

    void OnBytes(std::string_view bytes) override;
    void OnBytesArrived(std::string_view bytes, DateTime arrivedAt) override;
    void OnInputFlushed() override;

    // When the bytes now being matched reached the computer, while a packet handler runs:
    // a line is stamped with the arrival of the chunk that completed it. nullopt for a
    // link that does not tell.
    std::optional<DateTime> CurrentArrival() const { return current_; }

private:
    struct Chunk {
        std::string bytes;
        std::optional<DateTime> arrivedAt;
    };
    void Route(std::string_view bytes, std::optional<DateTime> arrivedAt);

    PacketMatcher& reply_;
    PacketMatcher& line_;
    std::function<void(std::string_view)> observer_;
    // Chunks that arrived while a handler ran, each with its own arrival time.
    std::deque<Chunk> queued_;
    std::optional<DateTime> current_;
    bool dispatching_ = false;
};

} // namespace halvane
