#pragma once
// The instrument's transmitter: bytes leave one after another at the line speed, each
// becoming due when its last bit has been sent (ten bits a character).

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace halvane::sim {

class PacedOutput {
public:
    explicit PacedOutput(int baudRate) { SetBaudRate(baudRate); }

    void SetBaudRate(int baudRate);
    // Queues bytes whose transmission starts at `atMs` or when the line is free.
    void Send(std::string_view bytes, std::int64_t atMs);
    // Removes and returns the bytes sent by `nowMs`.
    std::string Take(std::int64_t nowMs);
    std::optional<std::int64_t> NextDueMs() const;
    // When the last queued byte will have been sent (nanoseconds of model time).
    std::int64_t LineFreeAtNs() const { return lineFreeAtNs_; }

private:
    struct QueuedByte {
        std::int64_t dueMs;
        char value;
    };
    std::deque<QueuedByte> queue_;
    std::int64_t charNs_ = 0;
    std::int64_t lineFreeAtNs_ = 0;
};

} // namespace halvane::sim
