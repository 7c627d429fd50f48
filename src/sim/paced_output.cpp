/*
 * Stamps each queued byte with the millisecond it is due, and Take hands bytes over from the
 * front. Due times never decrease, so Take can stop at the first byte that is not yet due.
 */
#include "sim/paced_output.h"

#include <algorithm>

namespace halvane::sim {

namespace {
constexpr std::int64_t kNsPerMs = 1000000;
}

void PacedOutput::SetBaudRate(int baudRate) {
    const std::int64_t rate = std::max(baudRate, 1);
    // Rounded up to whole nanoseconds: 19200 baud gives 520834 per character. Bytes already queued
    // keep their old times.
    charNs_ = (10LL * 1000000000LL + rate - 1) / rate;
}

void PacedOutput::Send(std::string_view bytes, std::int64_t atMs) {
    std::int64_t startNs = std::max(atMs * kNsPerMs, lineFreeAtNs_);
    for (char c : bytes) {
        // Time adds up in nanoseconds and only the stored due time is rounded up, so rounding to
        // milliseconds does not build up over a long message.
        startNs += charNs_;
        queue_.push_back({(startNs + kNsPerMs - 1) / kNsPerMs, c});
    }
    lineFreeAtNs_ = std::max(lineFreeAtNs_, startNs);
}

std::string PacedOutput::Take(std::int64_t nowMs) {
    std::string out;
    while (!queue_.empty() && queue_.front().dueMs <= nowMs) {
        out.push_back(queue_.front().value);
        queue_.pop_front();
    }
    return out;
}

std::optional<std::int64_t> PacedOutput::NextDueMs() const {
    if (queue_.empty()) {
        return std::nullopt;
    }
    return queue_.front().dueMs;
}

} // namespace halvane::sim
