#pragma once
// Encoding and decoding of Zmodem headers and ZDLE-escaped bytes. The receiver uses the
// hex header encoder for its answers and the decoder pieces for what it reads; the
// binary encoders let tests play the sender's part.

#include "transfer/zmodem_frame.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace halvane::zmodem {

struct EscapeOptions {
    // Escape every control character (and 0x7f, 0xff), as a sender does when the receiver
    // asks for ESCCTL; otherwise only ZDLE and the flow-control codes are escaped.
    bool escapeAllControls = false;
};

// Appends the ZDLE-escaped form of one data byte.
void AppendEscaped(std::string& out, std::uint8_t byte, EscapeOptions options = {});

// "**" ZDLE 'B', type, four bytes and CRC-16 in lower-case hex, CR LF, and XON except
// after ZACK and ZFIN (so that flow control and session end stay clean).
void AppendHexHeader(std::string& out, const Header& header);
std::string EncodeHexHeader(const Header& header);

// "*" ZDLE 'A' or 'C', then the escaped type, bytes and CRC. `format` is Bin16 or Bin32.
std::string EncodeBinaryHeader(const Header& header, HeaderFormat format, EscapeOptions options = {});

// One data subpacket: escaped data, ZDLE and `frameEnd` (kCrcE .. kCrcW), escaped CRC over
// data and frame end (CRC-32 when `crc32`, else CRC-16).
void AppendSubpacket(std::string& out, std::span<const std::uint8_t> data, std::uint8_t frameEnd, bool crc32,
                     EscapeOptions options = {});

// Checks a received header. `raw` holds type, four bytes and the check bytes as they came
// off the line after unescaping (or after hex decoding): 7 bytes for Hex and Bin16, 9 for
// Bin32. Returns nothing when the length or the check is wrong.
std::optional<Header> DecodeHeader(std::span<const std::uint8_t> raw, HeaderFormat format);

// CRC-16 starts from zero, so running it over a subpacket, its end letter and its own
// check bytes gives zero again: two subpackets whose separating ZDLE was lost on the line
// pass the check as one. True when `data` carries that mark, an end letter (kCrcE ..
// kCrcW) followed by two bytes that bring the running CRC-16 back to zero.
bool LooksLikeMergedCrc16Subpackets(std::span<const std::uint8_t> data);

// Value of one hex digit (either case, parity ignored), or -1.
int HexDigitValue(std::uint8_t c);

// True for XON and XOFF with or without the parity bit: a line inserts these for flow
// control, so the receiver drops them wherever they appear unescaped.
inline bool IsFlowControl(std::uint8_t c) {
    return (c & 0x7fu) == kXon || (c & 0x7fu) == kXoff;
}

// Undoes ZDLE escaping one byte at a time. CAN bytes right after ZDLE keep the escape
// pending (they are counted as a cancel sequence by the caller).
class ZdleDecoder {
public:
    enum class Kind : std::uint8_t {
        NeedMore,  // ZDLE seen, its partner not yet
        Ignored,   // unescaped flow-control code
        Byte,      // `value` is a data byte
        FrameEnd,  // `value` is the subpacket end letter (kCrcE .. kCrcW)
        BadEscape, // ZDLE followed by a code that is no escape
    };
    struct Step {
        Kind kind;
        std::uint8_t value;
    };

    Step Feed(std::uint8_t c) {
        if (!escapePending_) {
            if (c == kZdle) {
                escapePending_ = true;
                return {Kind::NeedMore, 0};
            }
            if (IsFlowControl(c)) {
                return {Kind::Ignored, c};
            }
            return {Kind::Byte, c};
        }
        return FeedEscaped(c);
    }
    bool EscapePending() const { return escapePending_; }
    void Reset() { escapePending_ = false; }

private:
    Step FeedEscaped(std::uint8_t c);

    bool escapePending_ = false;
};

} // namespace halvane::zmodem
