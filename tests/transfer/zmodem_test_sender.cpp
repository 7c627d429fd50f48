/*
 * Plays the sender's side of a Zmodem session without a real sender, and observes the receiver's
 * side. ScriptedSender joins headers and subpackets into a byte string, up to a whole session that
 * is laid out in advance and waits for no answers. SentHeaders and its companions read back what
 * the receiver sent. RecordingSink stands at the far end, logs the calls it gets and answers with
 * replies or failures the test has set beforehand.
 */
#include "zmodem_test_sender.h"

#include <fmt/format.h>

namespace halvane::testing {

using zmodem::FrameType;
using zmodem::HeaderFormat;

namespace {

// A view, not a copy: the text must outlive the span. The length is carried along, so embedded
// NULs survive.
std::span<const std::uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

} // namespace

std::string ScriptedSender::Header(FrameType type, std::uint32_t position) const {
    return Header(zmodem::Header::WithPosition(type, position));
}

// The type is written zmodem::Header because plain Header names the member function here. Escape
// options apply to binary headers only.
std::string ScriptedSender::Header(const zmodem::Header& header) const {
    if (format == HeaderFormat::Hex) {
        return zmodem::EncodeHexHeader(header);
    }
    return zmodem::EncodeBinaryHeader(header, format, escape);
}

std::string ScriptedSender::Subpacket(std::string_view data, std::uint8_t frameEnd) const {
    std::string out;
    // The flag is true for Bin32 alone, so subpackets after a hex header get the 16-bit check, as
    // the protocol has it.
    zmodem::AppendSubpacket(out, Bytes(data), frameEnd, format == HeaderFormat::Bin32, escape);
    return out;
}

std::string ScriptedSender::FileOffer(std::string_view name, std::uint64_t size) const {
    std::string info(name);
    info.push_back('\0');
    // The size appears twice, as the file's length and as the bytes left in the batch, which are
    // equal for a single file.
    info += fmt::format("{} 14735170561 100644 0 1 {}", size, size);
    info.push_back('\0');
    return Header(zmodem::Header::WithFlags(FrameType::File, 0)) + Subpacket(info, zmodem::kCrcW);
}

// For 2500 bytes in blocks of 1024 this gives 1024, 1024 and 452 bytes, the last with lastEnd.
// Empty data still yields one empty subpacket, because the loop tests at the end. The block must
// be at least 1, or the offset would never advance.
std::string ScriptedSender::DataFrame(std::uint32_t position, std::string_view data, std::size_t block,
                                      std::uint8_t lastEnd) const {
    std::string out = Header(FrameType::Data, position);
    std::size_t offset = 0;
    do {
        const std::string_view piece = data.substr(offset, block);
        offset += piece.size();
        out += Subpacket(piece, offset >= data.size() ? lastEnd : zmodem::kCrcG);
    } while (offset < data.size());
    return out;
}

std::string ScriptedSender::WholeFile(std::string_view name, std::string_view content,
                                      std::size_t block) const {
    return WholeFile(name, content, block, content.size());
}

std::string ScriptedSender::WholeFile(std::string_view name, std::string_view content, std::size_t block,
                                      std::uint64_t offeredSize) const {
    // Only the offer uses offeredSize; ZEOF carries the real content length, so a test can make
    // the two disagree. ZRQINIT is hex whatever the format.
    return "rz\r" + zmodem::EncodeHexHeader(zmodem::Header::WithPosition(FrameType::RQInit, 0)) +
           FileOffer(name, offeredSize) + DataFrame(0, content, block) +
           Eof(static_cast<std::uint32_t>(content.size())) + Fin();
}

std::vector<zmodem::Header> SentHeaders(std::string_view sent) {
    std::vector<zmodem::Header> headers;
    // Split in two because "\x18B" would be read as one longer hex escape.
    const std::string_view start("**\x18"
                                 "B");
    std::size_t at = sent.find(start);
    // Fourteen hex digits make the seven header bytes: type, four position or flag bytes, and a
    // 16-bit check. A header cut off at the end is left out.
    while (at != std::string_view::npos && at + start.size() + 14 <= sent.size()) {
        std::uint8_t raw[7];
        bool hex = true;
        for (std::size_t i = 0; i < 7 && hex; ++i) {
            const int high = zmodem::HexDigitValue(static_cast<std::uint8_t>(sent[at + 4 + 2 * i]));
            const int low = zmodem::HexDigitValue(static_cast<std::uint8_t>(sent[at + 5 + 2 * i]));
            hex = high >= 0 && low >= 0;
            raw[i] = static_cast<std::uint8_t>(high << 4 | low);
        }
        if (hex) {
            if (const auto header = zmodem::DecodeHeader(raw, HeaderFormat::Hex)) {
                headers.push_back(*header);
            }
        }
        // Moves on by one byte, so a broken header cannot hide a good one that starts inside it.
        at = sent.find(start, at + 1);
    }
    return headers;
}

std::vector<FrameType> SentTypes(std::string_view sent) {
    std::vector<FrameType> types;
    for (const auto& header : SentHeaders(sent)) {
        types.push_back(header.type);
    }
    return types;
}

bool EndsWithCancelSequence(std::string_view sent) {
    const std::string sequence = std::string(8, '\x18') + std::string(10, '\b');
    // The length is tested first, as the unsigned subtraction would wrap for fewer than 18 bytes.
    return sent.size() >= sequence.size() && sent.substr(sent.size() - sequence.size()) == sequence;
}

ZmodemOfferReply RecordingSink::OnFileOffered(const ZmodemFileOffer& offer) {
    events.push_back("offer " + offer.name);
    offers.push_back(offer);
    // Content therefore holds the latest offered file only, while events and offers run on across
    // files.
    content.clear();
    return reply;
}

ZmodemSinkStatus RecordingSink::OnFileData(std::uint64_t offset, std::span<const std::uint8_t> data) {
    // A block is refused whole if it ends past the limit: with 1000, bytes 512 to 1023 fail and
    // nothing of them is kept, while a block ending exactly at 1000 passes.
    if (offset + data.size() > failWritesFrom) {
        events.push_back("write failed");
        return ZmodemSinkStatus::Failure("Disk full");
    }
    // A gap or repeat is logged but still appended and accepted, so a test notices it in the
    // events.
    if (offset != content.size()) {
        events.push_back(fmt::format("data out of order at {}", offset));
    }
    content.append(reinterpret_cast<const char*>(data.data()), data.size());
    return ZmodemSinkStatus::Success();
}

void RecordingSink::OnProgress(std::uint64_t received, std::optional<std::uint64_t> /*total*/) {
    progress.push_back(received);
}

ZmodemSinkStatus RecordingSink::OnFileComplete(std::uint64_t size) {
    // Logged before the status is returned, so the event appears even when the test makes
    // completion fail.
    events.push_back(fmt::format("complete {}", size));
    return completeStatus;
}

void RecordingSink::OnFileAbandoned() {
    events.push_back("abandoned");
}

void RecordingSink::OnFinished(const ZmodemResult& result) {
    events.push_back("finished");
    results.push_back(result);
}

} // namespace halvane::testing
