// Fuzzes the Zmodem receiver with whatever a line could carry: the input is fed in pieces
// whose sizes and time steps come from its first bytes, and the sink checks that files
// arrive as the receiver promises (contiguous data, one end per offer, one finish). The
// header decoder and the ZDLE decoder also get the raw bytes directly.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "transfer/zmodem_codec.h"
#include "transfer/zmodem_receiver.h"

namespace {

using namespace halvane;

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

class CheckingSink final : public ZmodemSink {
public:
    ZmodemOfferReply OnFileOffered(const ZmodemFileOffer& offer) override {
        Check(!open_ && !finished_);
        open_ = true;
        received_ = 0;
        // Skip some offers so that both paths run.
        return offer.name.size() % 5 == 4 ? (open_ = false, ZmodemOfferReply::Skip())
                                          : ZmodemOfferReply::Accept();
    }
    ZmodemSinkStatus OnFileData(std::uint64_t offset, std::span<const std::uint8_t> data) override {
        Check(open_ && offset == received_);
        received_ += data.size();
        return ZmodemSinkStatus::Success();
    }
    ZmodemSinkStatus OnFileComplete(std::uint64_t size) override {
        Check(open_ && size == received_);
        open_ = false;
        return ZmodemSinkStatus::Success();
    }
    void OnFileAbandoned() override {
        Check(open_);
        open_ = false;
    }
    void OnFinished(const ZmodemResult&) override {
        Check(!open_ && !finished_);
        finished_ = true;
    }

private:
    bool open_ = false;
    bool finished_ = false;
    std::uint64_t received_ = 0;
};

void DecodePieces(std::span<const std::uint8_t> bytes) {
    for (const auto format :
         {zmodem::HeaderFormat::Hex, zmodem::HeaderFormat::Bin16, zmodem::HeaderFormat::Bin32}) {
        const std::size_t length = format == zmodem::HeaderFormat::Bin32 ? 9 : 7;
        if (bytes.size() >= length) {
            (void)zmodem::DecodeHeader(bytes.first(length), format);
        }
    }
    zmodem::ZdleDecoder decoder;
    for (const std::uint8_t c : bytes) {
        (void)decoder.Feed(c);
        (void)zmodem::HexDigitValue(c);
    }
    (void)zmodem::LooksLikeMergedCrc16Subpackets(bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const std::size_t piece = 1 + data[0] % 64;
    const std::int64_t stepMs = data[1] * 100;
    const std::span<const std::uint8_t> line(data + 2, size - 2);
    DecodePieces(line);

    CheckingSink sink;
    ZmodemReceiverOptions options;
    options.crc32 = (data[1] & 1) != 0;
    options.slowLink = (data[1] & 2) != 0;
    std::size_t sent = 0;
    ZmodemReceiver receiver(options, sink, [&sent](std::string_view bytes) { sent += bytes.size(); });
    std::int64_t now = 0;
    receiver.Start(now);
    for (std::size_t at = 0; at < line.size() && !receiver.Finished(); at += piece) {
        const std::size_t n = std::min(piece, line.size() - at);
        receiver.Feed(std::string_view(reinterpret_cast<const char*>(line.data() + at), n), now);
        now += stepMs;
        receiver.Tick(now);
    }
    // Silence until the receiver gives up: every wait it has must end.
    for (int i = 0; i < 1000 && !receiver.Finished(); ++i) {
        const auto deadline = receiver.NextDeadline();
        Check(deadline.has_value());
        now = std::max(now + 1, *deadline);
        receiver.Tick(now);
    }
    Check(receiver.Finished());
    return 0;
}
