/*
 * Walks the text once, deciding at each position whether to copy or escape. Printable ASCII is
 * copied, other ASCII is escaped, and higher bytes are first tried as a UTF-8 sequence by
 * Utf8Length, then handled singly. Each branch advances past what it consumed, so the loop always
 * ends.
 */
#include "core/text_escape.h"

namespace halvane {
namespace {

void AppendHex(std::string& out, unsigned char byte) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += "\\x";
    out += kHex[byte >> 4];
    // The high four bits come first: ESC, 0x1B, gives digits 1 and 11, written as "\x1B".
    out += kHex[byte & 15];
}

// Length of the well-formed UTF-8 sequence at `i`, 0 when there is none.
std::size_t Utf8Length(std::string_view text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // C0 and C1 could only begin overlong forms and F5 upwards lies beyond Unicode, so none of
    // them counts as a lead byte.
    const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                              : 0;
    // A sequence cut off by the end of the text gives 0, which also keeps the loop below inside
    // the text.
    if (length == 0 || i + length > text.size()) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
            return 0;
        }
    }
    return length;
}

} // namespace

std::string EscapeControls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x20 && byte < 0x7F) {
            out += static_cast<char>(byte);
            ++i;
        } else if (byte == '\t' || byte == '\n' || byte == '\r') {
            out += byte == '\t' ? "\\t" : byte == '\n' ? "\\n" : "\\r";
            ++i;
        } else if (byte < 0x80) {
            AppendHex(out, byte);
            ++i;
        } else if (const std::size_t length = Utf8Length(text, i); length > 0) {
            // U+0080 to U+009F are encoded as C2 80 to C2 9F. So C2 9B becomes "\xC2\x9B", while
            // C2 B0, the degree sign, is copied. Reading the next byte is in range because length
            // is at least 2 here.
            const bool c1 = byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
            for (std::size_t k = 0; k < length; ++k) {
                if (c1) {
                    AppendHex(out, static_cast<unsigned char>(text[i + k]));
                } else {
                    out += text[i + k];
                }
            }
            i += length;
        } else {
            // A byte outside UTF-8: a raw C1 control (0x80-0x9F) acts as one on 8-bit
            // terminals; the rest are single-byte characters.
            if (byte < 0xA0) {
                AppendHex(out, byte);
            } else {
                out += static_cast<char>(byte);
            }
            ++i;
        }
    }
    return out;
}

} // namespace halvane
