#pragma once
// Cuts the incoming byte stream into packets. A packet starts either at a start string or
// with the first byte received while enabled, and ends at an end string; neither string
// is part of the packet. A matcher fires once and then stays disabled until it is enabled
// again, so one packet is handled before the next is looked for; a matcher set to re-arm
// reports every packet for as long as it is enabled.
//
// Bytes that arrive while a matcher is disabled are lost to it, except those that arrive
// while its own packet handler runs: they are looked at once the handler has returned,
// if the handler (or anyone) enabled the matcher again.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace halvane {

class PacketMatcher {
public:
    using Handler = std::function<void(const std::string& packet)>;

    // A packet that grows beyond `maxPacketBytes` without its end string is dropped, and
    // the matcher looks for the start of the next one.
    explicit PacketMatcher(std::size_t maxPacketBytes);

    // Command replies: from the first "\r\n" to the instrument's ">" prompt.
    void SetCommandFraming();
    // One line: any data up to "\r\n".
    void SetLineFraming();
    void SetStartString(std::string start);
    void SetStartOnAnyData();
    void SetEndString(std::string end);
    bool StartsOnAnyData() const { return start_.empty(); }
    const std::string& EndString() const { return end_; }

    void SetRearmAfterPacket(bool rearm) { rearm_ = rearm; }
    void SetHandler(Handler handler) { handler_ = std::move(handler); }

    // Enabling a disabled matcher starts looking for a new packet.
    void Enable();
    void Disable();
    bool IsEnabled() const { return enabled_; }

    void Feed(std::string_view bytes);
    // Forgets a half-collected packet (the input buffer was flushed).
    void DropPartialPacket();

    // How many packets were dropped for growing too long.
    std::size_t OversizedPackets() const { return oversized_; }

private:
    void Process();
    void Restart();

    std::size_t maxPacketBytes_;
    std::string start_;
    std::string end_;
    bool rearm_ = false;
    Handler handler_;

    bool enabled_ = false;
    bool inHandler_ = false;
    bool collecting_ = false; // start found (or not needed), looking for the end
    std::string input_;       // bytes not yet consumed
    std::size_t scanFrom_ = 0;
    std::size_t oversized_ = 0;
};

} // namespace halvane
