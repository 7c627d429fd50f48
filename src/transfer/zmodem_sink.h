#pragma once
// What the Zmodem receiver hands to its owner: offered files, their data in order, progress
// and the end of the session. The sink owns the actual storage, so the protocol engine
// stays free of file-system code.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace halvane {

struct ZmodemFileOffer {
    std::string name;                     // as the sender gave it; never used as a local path
    std::optional<std::uint64_t> size;    // announced length, when the sender gave one
    std::optional<std::int64_t> modified; // seconds since 1970, when the sender gave them
};

struct ZmodemOfferReply {
    enum class Kind { Accept, Skip, Refuse };
    Kind kind = Kind::Accept;
    std::string error; // for Refuse: why the file cannot be stored (ends the session)

    static ZmodemOfferReply Accept() { return {}; }
    static ZmodemOfferReply Skip() { return {Kind::Skip, {}}; }
    static ZmodemOfferReply Refuse(std::string why) { return {Kind::Refuse, std::move(why)}; }
};

// Result of a storage step; an empty error means success.
struct ZmodemSinkStatus {
    std::string error;

    bool Ok() const { return error.empty(); }
    static ZmodemSinkStatus Success() { return {}; }
    static ZmodemSinkStatus Failure(std::string why) { return {std::move(why)}; }
};

enum class ZmodemOutcome {
    Completed, // the sender closed the session normally
    Failed,    // protocol or storage error, or the sender gave up; see the reason text
    Cancelled, // our own Cancel()
};

struct ZmodemResult {
    ZmodemOutcome outcome = ZmodemOutcome::Completed;
    std::string reason; // empty when Completed
    int filesReceived = 0;
};

// Calls arrive in this order for each offered file: OnFileOffered, then (if accepted) any
// number of OnFileData with contiguous offsets and OnProgress, then exactly one of
// OnFileComplete or OnFileAbandoned. OnFinished comes last, once.
class ZmodemSink {
public:
    virtual ~ZmodemSink() = default;

    virtual ZmodemOfferReply OnFileOffered(const ZmodemFileOffer& offer) = 0;
    virtual ZmodemSinkStatus OnFileData(std::uint64_t offset, std::span<const std::uint8_t> data) = 0;
    virtual void OnProgress(std::uint64_t /*received*/, std::optional<std::uint64_t> /*total*/) {}
    // A damaged or missing frame was answered with a repeat request; `errors` counts them
    // over the whole session (the operator's "errors/retries").
    virtual void OnTransmissionError(int /*errors*/) {}
    // All data has arrived (`size` bytes); make the file final. A failure fails the session.
    virtual ZmodemSinkStatus OnFileComplete(std::uint64_t size) = 0;
    // The file will not be completed; drop what was stored of it.
    virtual void OnFileAbandoned() = 0;
    virtual void OnFinished(const ZmodemResult& result) = 0;
};

} // namespace halvane
