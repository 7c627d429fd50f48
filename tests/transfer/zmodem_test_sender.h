#pragma once
// Test helpers that play the sender's side of a Zmodem session with our own encoders, a
// sink that records every call, and a reader for the hex headers the receiver sends.

#include "transfer/zmodem_codec.h"
#include "transfer/zmodem_sink.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace halvane::testing {

// Builds the byte stream a sender would put on the line.
struct ScriptedSender {
    zmodem::HeaderFormat format = zmodem::HeaderFormat::Bin32;
    zmodem::EscapeOptions escape{};

    std::string Header(zmodem::FrameType type, std::uint32_t position = 0) const;
    std::string Header(const zmodem::Header& header) const;
    std::string Subpacket(std::string_view data, std::uint8_t frameEnd) const;
    // ZFILE with its information subpacket.
    std::string FileOffer(std::string_view name, std::uint64_t size) const;
    // ZDATA at `position`, then `data` in subpackets of `block` bytes; the last one ends
    // with `lastEnd`, the others with ZCRCG.
    std::string DataFrame(std::uint32_t position, std::string_view data, std::size_t block,
                          std::uint8_t lastEnd = zmodem::kCrcE) const;
    std::string Eof(std::uint32_t position) const { return Header(zmodem::FrameType::Eof, position); }
    std::string Fin() const { return Header(zmodem::FrameType::Fin, 0); }
    // A whole one-file session from ZRQINIT to ZFIN (without the closing "OO").
    std::string WholeFile(std::string_view name, std::string_view content, std::size_t block) const;
    // The same session offering the file as `offeredSize` bytes, whatever it holds.
    std::string WholeFile(std::string_view name, std::string_view content, std::size_t block,
                          std::uint64_t offeredSize) const;
};

// Hex headers found in what the receiver sent, in order; other bytes are skipped.
std::vector<zmodem::Header> SentHeaders(std::string_view sent);
std::vector<zmodem::FrameType> SentTypes(std::string_view sent);
// True when `sent` ends with our cancel sequence (eight CAN, ten backspaces).
bool EndsWithCancelSequence(std::string_view sent);

// Records every call in order and keeps the received content.
class RecordingSink : public ZmodemSink {
public:
    ZmodemOfferReply reply = ZmodemOfferReply::Accept();
    std::uint64_t failWritesFrom = UINT64_MAX; // offset from which OnFileData fails
    ZmodemSinkStatus completeStatus = ZmodemSinkStatus::Success();

    std::vector<std::string> events;
    std::vector<ZmodemFileOffer> offers;
    std::string content;
    std::vector<std::uint64_t> progress;
    std::vector<ZmodemResult> results;

    ZmodemOfferReply OnFileOffered(const ZmodemFileOffer& offer) override;
    ZmodemSinkStatus OnFileData(std::uint64_t offset, std::span<const std::uint8_t> data) override;
    void OnProgress(std::uint64_t received, std::optional<std::uint64_t> total) override;
    ZmodemSinkStatus OnFileComplete(std::uint64_t size) override;
    void OnFileAbandoned() override;
    void OnFinished(const ZmodemResult& result) override;
};

} // namespace halvane::testing
