/*
 * Collects fed bytes in input_ and cuts packets out of them. Feed appends and Process loops,
 * seeking the start string, then the end string, and hands each packet to the handler. The handler
 * may enable, disable or reframe the matcher: while inHandler_ is set, Restart keeps the buffered
 * bytes and Feed only appends, and the loop already running goes on with the new settings once the
 * handler returns.
 */
#include "protocol/packet_matcher.h"

#include <algorithm>

namespace halvane {

PacketMatcher::PacketMatcher(std::size_t maxPacketBytes)
    : maxPacketBytes_(std::max<std::size_t>(maxPacketBytes, 1)) {
    SetCommandFraming();
}

void PacketMatcher::SetCommandFraming() {
    start_ = "\r\n";
    end_ = ">";
    Restart();
}

void PacketMatcher::SetLineFraming() {
    start_.clear();
    end_ = "\r\n";
    Restart();
}

void PacketMatcher::SetStartString(std::string start) {
    start_ = std::move(start);
    Restart();
}

void PacketMatcher::SetStartOnAnyData() {
    start_.clear();
    Restart();
}

void PacketMatcher::SetEndString(std::string end) {
    end_ = std::move(end);
    Restart();
}

void PacketMatcher::Restart() {
    collecting_ = false;
    scanFrom_ = 0;
    if (!inHandler_) {
        input_.clear();
    }
}

void PacketMatcher::Enable() {
    if (enabled_) {
        return;
    }
    enabled_ = true;
    if (!inHandler_) {
        Restart();
    } else {
        // Bytes that came in while the handler ran are the start of what comes next.
        collecting_ = false;
        scanFrom_ = 0;
    }
}

void PacketMatcher::Disable() {
    enabled_ = false;
    if (!inHandler_) {
        Restart();
    }
}

void PacketMatcher::DropPartialPacket() {
    if (!inHandler_) {
        Restart();
    } else {
        input_.clear();
        collecting_ = false;
        scanFrom_ = 0;
    }
}

void PacketMatcher::Feed(std::string_view bytes) {
    if (bytes.empty() || (!enabled_ && !inHandler_)) {
        return;
    }
    input_.append(bytes);
    if (!inHandler_) {
        Process();
    }
}

void PacketMatcher::Process() {
    while (enabled_ && !input_.empty()) {
        if (!collecting_) {
            if (start_.empty()) {
                collecting_ = true;
                scanFrom_ = 0;
            } else {
                const std::size_t at = input_.find(start_);
                if (at == std::string::npos) {
                    // Keep only what could be the beginning of a start string.
                    const std::size_t keep = std::min(input_.size(), start_.size() - 1);
                    // With "\r\n" as the start string one byte is kept, so a "\r" that ends this
                    // chunk still matches a "\n" that opens the next.
                    input_.erase(0, input_.size() - keep);
                    return;
                }
                input_.erase(0, at + start_.size());
                collecting_ = true;
                scanFrom_ = 0;
                continue;
            }
        }
        const std::size_t at = end_.empty() ? std::string::npos : input_.find(end_, scanFrom_);
        if (at == std::string::npos) {
            if (input_.size() > maxPacketBytes_) {
                ++oversized_;
                input_.clear();
                collecting_ = false;
                scanFrom_ = 0;
                return;
            }
            // The end string may be split between chunks, so the next search backs up by its
            // length less one: with "\r\n" and 10 bytes buffered it resumes at 9.
            scanFrom_ = end_.size() > input_.size() ? 0 : input_.size() - end_.size() + 1;
            return;
        }
        // One chunk can bring both the excess bytes and the end string, so the limit is checked
        // here too; what follows the end string is kept.
        if (at > maxPacketBytes_) {
            ++oversized_;
            input_.erase(0, at + end_.size());
            collecting_ = false;
            scanFrom_ = 0;
            continue;
        }
        const std::string packet = input_.substr(0, at);
        input_.erase(0, at + end_.size());
        collecting_ = false;
        scanFrom_ = 0;
        // Disabled before the handler runs, so that an Enable from inside it lasts and the loop
        // goes on with the remaining bytes.
        if (!rearm_) {
            enabled_ = false;
        }
        if (handler_) {
            struct HandlerScope {
                bool& flag;
                explicit HandlerScope(bool& f) : flag(f) { flag = true; }
                ~HandlerScope() { flag = false; }
            } scope(inHandler_);
            handler_(packet);
        }
    }
    if (!enabled_) {
        input_.clear();
        collecting_ = false;
        scanFrom_ = 0;
    }
}

} // namespace halvane
