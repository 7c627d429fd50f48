#pragma once
// Hands incoming bytes to the reply matcher and the line matcher. Bytes that arrive while
// a packet handler runs (it may let events run) wait until it returns, so each matcher
// sees the stream in order.

#include <cstddef>
#include <functional>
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
    void OnInputFlushed() override;

private:
    PacketMatcher& reply_;
    PacketMatcher& line_;
    std::function<void(std::string_view)> observer_;
    std::string queued_;
    bool dispatching_ = false;
};

} // namespace halvane
