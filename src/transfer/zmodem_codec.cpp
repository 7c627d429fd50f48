/*
 * Builds outgoing frames as strings and takes incoming ones apart again. Each encoder computes its
 * CRC over the plain bytes and escapes or hex-encodes them only while appending, so a reader has
 * to undo the escaping before DecodeHeader can check anything. CRC-16 travels high byte first and
 * CRC-32 low byte first, in both directions. The only state kept between calls is the decoder's
 * pending escape, which Feed sets and FeedEscaped clears once the partner byte arrives.
 */
#include "transfer/zmodem_codec.h"

#include "transfer/crc.h"

#include <array>

namespace halvane::zmodem {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// The high-bit twins (0x90, 0x91, 0x93) count as well, since a line that ignores parity treats
// them like the plain codes.
bool NeedsEscape(std::uint8_t byte, EscapeOptions options) {
    switch (byte) {
    case kZdle:
    case 0x10:
    case 0x90:
    case kXon:
    case kXon | 0x80:
    case kXoff:
    case kXoff | 0x80:
        return true;
    default:
        break;
    }
    if (options.escapeAllControls) {
        // A clear 0x60 mask picks out 0x00 to 0x1f and 0x80 to 0x9f; 0x7f and 0xff lie outside
        // those ranges and need their own tests.
        return (byte & 0x60u) == 0 || byte == 0x7f || byte == 0xff;
    }
    return false;
}

void AppendHexByte(std::string& out, std::uint8_t byte) {
    out.push_back(kHexDigits[byte >> 4]);
    out.push_back(kHexDigits[byte & 0x0fu]);
}

std::array<std::uint8_t, 5> HeaderBytes(const Header& header) {
    return {static_cast<std::uint8_t>(header.type), header.bytes[0], header.bytes[1], header.bytes[2],
            header.bytes[3]};
}

} // namespace

void AppendEscaped(std::string& out, std::uint8_t byte, EscapeOptions options) {
    if (!NeedsEscape(byte, options)) {
        out.push_back(static_cast<char>(byte));
        return;
    }
    out.push_back(static_cast<char>(kZdle));
    // Flipping bit 0x40 would turn 0x7f into 0x3f and 0xff into 0xbf, which FeedEscaped rejects,
    // so these two have letters of their own. Other bytes flip: 0x18 goes out as ZDLE 0x58.
    if (byte == 0x7f) {
        out.push_back(static_cast<char>(kRub0));
    } else if (byte == 0xff) {
        out.push_back(static_cast<char>(kRub1));
    } else {
        out.push_back(static_cast<char>(byte ^ 0x40u));
    }
}

void AppendHexHeader(std::string& out, const Header& header) {
    const auto bytes = HeaderBytes(header);
    const std::uint16_t crc = Crc16Update(0, bytes);
    out.push_back(static_cast<char>(kPad));
    out.push_back(static_cast<char>(kPad));
    out.push_back(static_cast<char>(kZdle));
    out.push_back(static_cast<char>(kFormatHex));
    // Hex digits are never control codes, so nothing here needs escaping. Five bytes and the CRC
    // make 14 digits, for example type 10 becomes "0a".
    for (const std::uint8_t byte : bytes) {
        AppendHexByte(out, byte);
    }
    AppendHexByte(out, static_cast<std::uint8_t>(crc >> 8));
    AppendHexByte(out, static_cast<std::uint8_t>(crc));
    out.push_back('\r');
    out.push_back('\n');
    if (header.type != FrameType::Ack && header.type != FrameType::Fin) {
        out.push_back(static_cast<char>(kXon));
    }
}

std::string EncodeHexHeader(const Header& header) {
    std::string out;
    AppendHexHeader(out, header);
    return out;
}

std::string EncodeBinaryHeader(const Header& header, HeaderFormat format, EscapeOptions options) {
    std::string out;
    const bool crc32 = format == HeaderFormat::Bin32;
    out.push_back(static_cast<char>(kPad));
    out.push_back(static_cast<char>(kZdle));
    out.push_back(static_cast<char>(crc32 ? kFormatBin32 : kFormatBin16));
    const auto bytes = HeaderBytes(header);
    for (const std::uint8_t byte : bytes) {
        AppendEscaped(out, byte, options);
    }
    if (crc32) {
        const std::uint32_t crc = Crc32Final(Crc32Update(kCrc32Initial, bytes));
        // Low byte first: 0x12345678 goes out as 78 56 34 12. Check bytes are escaped like data,
        // because they can take the value of a control code.
        for (int shift = 0; shift < 32; shift += 8) {
            AppendEscaped(out, static_cast<std::uint8_t>(crc >> shift), options);
        }
    } else {
        const std::uint16_t crc = Crc16Update(0, bytes);
        AppendEscaped(out, static_cast<std::uint8_t>(crc >> 8), options);
        AppendEscaped(out, static_cast<std::uint8_t>(crc), options);
    }
    return out;
}

void AppendSubpacket(std::string& out, std::span<const std::uint8_t> data, std::uint8_t frameEnd, bool crc32,
                     EscapeOptions options) {
    for (const std::uint8_t byte : data) {
        AppendEscaped(out, byte, options);
    }
    // This ZDLE must go out raw, as it marks the end of the data. The CRC below takes in the end
    // letter but not this ZDLE, so the reader has to do the same.
    out.push_back(static_cast<char>(kZdle));
    out.push_back(static_cast<char>(frameEnd));
    if (crc32) {
        const std::uint32_t crc = Crc32Final(Crc32Update(Crc32Update(kCrc32Initial, data), frameEnd));
        for (int shift = 0; shift < 32; shift += 8) {
            AppendEscaped(out, static_cast<std::uint8_t>(crc >> shift), options);
        }
    } else {
        const std::uint16_t crc = Crc16Update(Crc16Update(0, data), frameEnd);
        AppendEscaped(out, static_cast<std::uint8_t>(crc >> 8), options);
        AppendEscaped(out, static_cast<std::uint8_t>(crc), options);
    }
}

std::optional<Header> DecodeHeader(std::span<const std::uint8_t> raw, HeaderFormat format) {
    const bool crc32 = format == HeaderFormat::Bin32;
    // The exact length is checked first because the fixed indexes below rely on it.
    if (raw.size() != (crc32 ? 9u : 7u)) {
        return std::nullopt;
    }
    const auto body = raw.first(5);
    if (crc32) {
        const std::uint32_t expected =
            static_cast<std::uint32_t>(raw[5]) | static_cast<std::uint32_t>(raw[6]) << 8 |
            static_cast<std::uint32_t>(raw[7]) << 16 | static_cast<std::uint32_t>(raw[8]) << 24;
        if (Crc32Final(Crc32Update(kCrc32Initial, body)) != expected) {
            return std::nullopt;
        }
    } else {
        const auto expected = static_cast<std::uint16_t>(raw[5] << 8 | raw[6]);
        if (Crc16Update(0, body) != expected) {
            return std::nullopt;
        }
    }
    // The type byte is cast as it came, so a header that passes its check can still carry a value
    // that FrameType does not name.
    return Header{static_cast<FrameType>(raw[0]), {raw[1], raw[2], raw[3], raw[4]}};
}

bool LooksLikeMergedCrc16Subpackets(std::span<const std::uint8_t> data) {
    std::uint16_t crc = 0;
    // Written as i + 2 so that fewer than three bytes skip the loop without the unsigned size
    // wrapping. The two trial bytes do not enter the running crc, which goes on from data[i]
    // alone.
    for (std::size_t i = 0; i + 2 < data.size(); ++i) {
        crc = Crc16Update(crc, data[i]);
        if (data[i] >= kCrcE && data[i] <= kCrcW &&
            Crc16Update(Crc16Update(crc, data[i + 1]), data[i + 2]) == 0) {
            return true;
        }
    }
    return false;
}

int HexDigitValue(std::uint8_t c) {
    c &= 0x7fu;
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

ZdleDecoder::Step ZdleDecoder::FeedEscaped(std::uint8_t c) {
    // Returns before the pending flag is cleared, so the escape survives bytes inserted by the
    // line: 0x18 0x11 0x58 still decodes to 0x18.
    if (c == kCan || IsFlowControl(c)) {
        return {Kind::NeedMore, 0};
    }
    escapePending_ = false;
    switch (c) {
    case kCrcE:
    case kCrcG:
    case kCrcQ:
    case kCrcW:
        return {Kind::FrameEnd, c};
    case kRub0:
        return {Kind::Byte, 0x7f};
    case kRub1:
        return {Kind::Byte, 0xff};
    default:
        break;
    }
    // Accepts 0x40 to 0x5f and 0xc0 to 0xdf, the images of control codes under the flip. The end
    // letters and the kRub codes lie outside, so they cannot be confused with an escaped byte.
    if ((c & 0x60u) == 0x40u) {
        return {Kind::Byte, static_cast<std::uint8_t>(c ^ 0x40u)};
    }
    return {Kind::BadEscape, c};
}

} // namespace halvane::zmodem
