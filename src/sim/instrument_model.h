#pragma once
// The instrument side of a serial line, as an in-process model. Bytes the PC writes arrive
// through Receive(); what the instrument says becomes due at given times and is collected
// with TakeOutput(). Time is explicit (milliseconds on the caller's clock), so protocol
// tests can run a model on a virtual clock and halvane-sim on the real one.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace halvane::sim {

// A file the instrument has been asked to send with Zmodem. The model does not speak
// Zmodem itself: whoever drives it (halvane-sim hands it to `sz`) carries out the
// transfer and calls FinishUpload() when it is over.
struct UploadRequest {
    std::string fileName;     // the name in the instrument's memory, offered to the receiver
    std::string content;      // the bytes of the file
    int fileNumber = 0;       // 1-based position in the file table (family A), 0 for family B
    bool largeBlocks = false; // block flag: 8 KB blocks instead of 1 KB
    int blockCount = 1;       // block count of the command (KB per subpacket)
};

class InstrumentModel {
public:
    virtual ~InstrumentModel() = default;

    // Bytes written by the PC while its line runs at `pcBaud`. An instrument whose own
    // rate differs does not understand them.
    virtual void Receive(std::string_view bytes, int pcBaud, std::int64_t nowMs) = 0;

    // Lets the model act on the passage of time (data lines while running, delayed
    // replies, character pacing).
    virtual void Advance(std::int64_t nowMs) = 0;

    // Bytes the instrument has sent up to `nowMs`, removed from its queue. The PC only
    // understands them when its line runs at the instrument's rate; the caller decides.
    virtual std::string TakeOutput(std::int64_t nowMs) = 0;

    // The earliest time at which more output becomes due or the model wants Advance()
    // called, so a virtual clock can jump straight there. nullopt when idle.
    virtual std::optional<std::int64_t> NextEventTime() const = 0;

    // The instrument's own line speed.
    virtual int BaudRate() const = 0;

    // An upload command was accepted: the request, handed out once. While the transfer
    // runs the model ignores the line.
    virtual std::optional<UploadRequest> TakeUploadRequest() { return std::nullopt; }

    // The transfer is over (whatever its outcome); the instrument returns to its prompt.
    virtual void FinishUpload(std::int64_t nowMs) { (void)nowMs; }
};

} // namespace halvane::sim
