/*
 * Pins down the Zmodem byte format from both directions: literal strings fix what the encoders
 * must emit, and round trips show that the decoders undo it. Encoded text goes through DecodeAll,
 * which removes the escapes, and the resulting raw bytes go on to DecodeHeader, which checks the
 * CRC. The later tests cover two parsers that work on bytes already unescaped: the check for two
 * subpackets run together and the reader of file offers. The tests share no state, so they can run
 * in any order.
 */
#include "transfer/crc.h"
#include "transfer/zmodem_codec.h"
#include "transfer/zmodem_file_offer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace halvane::zmodem {
namespace {

// The span points into `text` and copies nothing, so the string must outlive the call that uses
// it. A temporary such as `first + endLetter` lasts just to the end of the full expression.
std::span<const std::uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Runs `encoded` through a decoder and collects data bytes; stops at the first frame end.
struct Decoded {
    // Data after unescaping; flow control bytes that the decoder drops do not show up here.
    std::vector<std::uint8_t> bytes;
    // Stays empty when the input runs out before a frame end, so a test can tell a cut-off
    // subpacket from a finished one.
    std::optional<std::uint8_t> frameEnd;
    // Once set it stays set: decoding goes on after a bad escape, and later good bytes do not
    // clear it.
    bool badEscape = false;
};
// One decoder serves the whole text because an escape spans two bytes, and the decoder has to
// remember the ZDLE between two calls of Feed.
Decoded DecodeAll(std::string_view encoded) {
    Decoded result;
    ZdleDecoder decoder;
    for (const char c : encoded) {
        const auto step = decoder.Feed(static_cast<std::uint8_t>(c));
        if (step.kind == ZdleDecoder::Kind::Byte) {
            result.bytes.push_back(step.value);
        } else if (step.kind == ZdleDecoder::Kind::FrameEnd) {
            result.frameEnd = step.value;
            // The check bytes of a subpacket follow its frame end. Reading on would add them to
            // `bytes` and spoil comparisons with the original data.
            break;
        } else if (step.kind == ZdleDecoder::Kind::BadEscape) {
            result.badEscape = true;
        }
    }
    return result;
}

// A hex header is "**", ZDLE and 'B', then 14 hex digits: two for the type, eight for the four
// header bytes and four for the CRC. The literals are split after \x18 because 'B' is itself a hex
// digit and would be read as part of the escape.
TEST(ZmodemHexHeader, MatchesTheWireForm) {
    // ZRQINIT with all-zero bytes has CRC 0; ZFIN carries no XON so the session can end cleanly.
    EXPECT_EQ(EncodeHexHeader(Header::WithPosition(FrameType::RQInit, 0)),
              std::string("**\x18"
                          "B00000000000000\r\n\x11"));
    // Type 08, eight zero digits and the CRC 022d, with nothing after the line end.
    EXPECT_EQ(EncodeHexHeader(Header::WithPosition(FrameType::Fin, 0)), std::string("**\x18"
                                                                                    "B0800000000022d\r\n"));
    // Position 0x12345678 goes out least significant byte first.
    const std::string rpos = EncodeHexHeader(Header::WithPosition(FrameType::RPos, 0x12345678));
    // Index 4 skips "**", ZDLE and 'B'. The ten digits are the type 09 followed by the bytes 78 56
    // 34 12.
    EXPECT_EQ(rpos.substr(4, 10), "0978563412");
    // ZACK carries no XON either (flow control while streaming).
    EXPECT_EQ(EncodeHexHeader(Header::WithPosition(FrameType::Ack, 5)).back(), '\n');
}

// The same four bytes are filled from opposite ends: the first flag goes into the last byte, while
// a position puts its lowest byte first. Mixing the two up would still give a header with a valid
// CRC, so only a test on the bytes shows it.
TEST(ZmodemHeader, FlagsAndPositionsUseTheirOwnByteOrder) {
    const Header flags = Header::WithFlags(FrameType::RInit, 0x23, 0x01);
    EXPECT_EQ(flags.bytes[3], 0x23); // ZF0 is ZP3
    EXPECT_EQ(flags.bytes[2], 0x01); // ZF1 is ZP2
    EXPECT_EQ(Header::WithPosition(FrameType::Data, 0xa1b2c3d4).Position(), 0xa1b2c3d4u);
}

// Every header format decodes back to what was encoded, and any damaged byte is caught.
TEST(ZmodemHeader, EncodedHeadersDecodeAndDamageIsDetected) {
    // The values are picked for their bytes: 0x18111318 goes out as 18 13 11 18, which is ZDLE,
    // XOFF, XON, ZDLE, and 0xfffffffe sets the top bit of the position.
    const std::vector<Header> headers = {
        Header::WithPosition(FrameType::Data, 0),
        Header::WithPosition(FrameType::Eof, 0xfffffffe),
        Header::WithPosition(FrameType::RPos, 0x18111318), // bytes that need escaping
        Header::WithFlags(FrameType::File, 0x7f, 0xff, 0x91, 0x10),
    };
    for (const HeaderFormat format : {HeaderFormat::Hex, HeaderFormat::Bin16, HeaderFormat::Bin32}) {
        for (const Header& header : headers) {
            std::vector<std::uint8_t> raw;
            if (format == HeaderFormat::Hex) {
                const std::string text = EncodeHexHeader(header);
                // The digits at 4 to 17 are seven bytes: type, four header bytes and two of CRC.
                // The line end behind them is not part of what DecodeHeader takes.
                for (std::size_t i = 4; i < 18; i += 2) {
                    raw.push_back(
                        static_cast<std::uint8_t>(HexDigitValue(text[i]) << 4 | HexDigitValue(text[i + 1])));
                }
            } else {
                // Full escaping gives the unescaping step the most work, since control bytes in
                // the type, the position and the CRC all travel as pairs.
                const std::string text = EncodeBinaryHeader(header, format, {.escapeAllControls = true});
                ASSERT_EQ(text[2], format == HeaderFormat::Bin32 ? 'C' : 'A');
                // The first three characters announce the header and are not escaped data. What
                // remains is the type, four bytes and the CRC, two bytes long for 'A' and four for
                // 'C'.
                raw = DecodeAll(text.substr(3)).bytes;
            }
            const auto decoded = DecodeHeader(raw, format);
            // Must be an ASSERT, because the next line dereferences the optional.
            ASSERT_TRUE(decoded);
            EXPECT_EQ(*decoded, header);
            for (std::size_t i = 0; i < raw.size(); ++i) {
                // A fresh copy for each position keeps the damage to a single bit. A CRC catches
                // every single-bit error, so the check has to fail wherever the bit is, including
                // in the type and in the CRC itself.
                auto damaged = raw;
                damaged[i] ^= 0x04;
                EXPECT_FALSE(DecodeHeader(damaged, format)) << "byte " << i;
            }
            // A header one byte short must be refused by its length, without a read past the end
            // of the span.
            EXPECT_FALSE(DecodeHeader(std::span(raw).first(raw.size() - 1), format));
        }
    }
}

TEST(ZmodemEscaping, EveryByteValueRoundTrips) {
    std::string all;
    // The counter is an int because a one-byte counter could never reach 256 and the loop would
    // not end.
    for (int value = 0; value < 256; ++value) {
        all.push_back(static_cast<char>(value));
    }
    // The decoder is not told which setting the encoder used, so it has to read both forms.
    for (const bool escapeAllControls : {false, true}) {
        std::string encoded;
        AppendSubpacket(encoded, Bytes(all), kCrcW, true, {.escapeAllControls = escapeAllControls});
        const Decoded decoded = DecodeAll(encoded);
        EXPECT_EQ(std::string(decoded.bytes.begin(), decoded.bytes.end()), all);
        EXPECT_EQ(decoded.frameEnd, kCrcW);
        EXPECT_FALSE(decoded.badEscape);
    }
}

// An escaped byte is sent as ZDLE and the byte with bit 0x40 flipped: 0x11 becomes 0x18 0x51,
// which is 'Q', and 0x93 becomes 0x18 0xd3. 0x7f and 0xff break this pattern and use the letters
// 'l' and 'm'. The rows with `escapeAllControls` off show the codes that are escaped regardless;
// 0x01 and 0x7f are escaped only when it is on.
TEST(ZmodemEscaping, LinkSensitiveCodesNeverTravelBare) {
    struct Case {
        std::uint8_t byte;
        bool escapeAllControls;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {0x18, false, "\x18X"},
        {0x10, false, "\x18P"},
        {0x90, false, "\x18\xd0"},
        {0x11, false, "\x18Q"},
        {0x91, false, "\x18\xd1"},
        {0x13, false, "\x18S"},
        {0x93, false, "\x18\xd3"},
        {0x01, false, "\x01"},
        {0x01, true,
         "\x18"
         "A"},
        {0x7f, false, "\x7f"},
        {0x7f, true, "\x18l"},
        {0xff, true, "\x18m"},
        {0x9f, true, "\x18\xdf"},
        {'A', true, "A"},
    };
    for (const Case& c : cases) {
        std::string out;
        AppendEscaped(out, c.byte, {.escapeAllControls = c.escapeAllControls});
        // The cast makes a failure print the number; a uint8_t would be printed as a character,
        // often an invisible one.
        EXPECT_EQ(out, c.expected) << int(c.byte);
    }
}

TEST(ZmodemEscaping, DecoderDropsFlowControlAndFlagsBadEscapes) {
    // XON and the 0x93 form of XOFF vanish from the data, and the XON between ZDLE and 'A' must
    // not end the escape: 'A' is 0x41, so the pair still yields 0x01. The closing ZDLE 'i' is the
    // frame end.
    const Decoded withXon = DecodeAll(std::string("a\x11"
                                                  "b\x93\x18\x11"
                                                  "Ac\x18i"));
    EXPECT_EQ(std::string(withXon.bytes.begin(), withXon.bytes.end()), "ab\x01"
                                                                       "c");
    EXPECT_EQ(withXon.frameEnd, kCrcG);
    // 0x05 after ZDLE is neither an escaped byte nor an end letter.
    EXPECT_TRUE(DecodeAll("\x18\x05").badEscape);
    // ZRUB0 and ZRUB1 stand for 0x7f and 0xff.
    const Decoded rub = DecodeAll("\x18l\x18m");
    EXPECT_EQ(rub.bytes, (std::vector<std::uint8_t>{0x7f, 0xff}));
}

TEST(ZmodemCrc16Merge, MarkOfALostSubpacketEndIsRecognised) {
    // What the decoder sees when the ZDLE before a ZCRCG is lost: first data, the end
    // letter, the first check bytes as data, then the second subpacket.
    const std::string first = "first subpacket";
    // Without its ZDLE the end letter is an ordinary data byte, so it has to be added to the
    // string as one.
    const std::string endLetter(1, static_cast<char>(kCrcG));
    // The CRC covers the data and the end letter, as the sender computes it; leaving the letter
    // out would give check bytes that match no real subpacket.
    const std::uint16_t crc = Crc16Update(Crc16Update(0, Bytes(first)), kCrcG);
    // High byte first, as on the wire. Only in this order does running the CRC over its own check
    // bytes bring it back to zero.
    const std::string merged =
        first + endLetter + static_cast<char>(crc >> 8) + static_cast<char>(crc & 0xff) + "second subpacket";
    EXPECT_TRUE(LooksLikeMergedCrc16Subpackets(Bytes(merged)));
    // The merge passes the CRC-16 check of the second subpacket: that is the danger.
    EXPECT_EQ(Crc16Update(Crc16Update(0, Bytes(merged)), kCrcG),
              Crc16Update(Crc16Update(0, Bytes("second subpacket")), kCrcG));
    // End letters alone are common in text, so a letter counts only when the two bytes after it
    // are the CRC of everything up to it.
    EXPECT_FALSE(LooksLikeMergedCrc16Subpackets(Bytes("plain data with h i j k letters")));
    // Here the end letter is the last byte, so there are no check bytes to compare and nothing may
    // be read beyond it.
    EXPECT_FALSE(LooksLikeMergedCrc16Subpackets(Bytes(first + endLetter)));
}

// The name ends at the first zero byte and the fields after it are separated by blanks. The size
// is decimal and the time octal, so "17" is read as 15.
TEST(ZmodemFileOffer, ReadsNameSizeAndTime) {
    struct Case {
        // Built with an explicit length, since the zero bytes inside would otherwise end the
        // string early.
        std::string subpacket;
        std::string name;
        // Empty means the sender gave no usable size, which is different from a size of 0. In the
        // "junk 12" row the unreadable size also stops the reading, so 12 is not taken for a time.
        std::optional<std::uint64_t> size;
        std::optional<std::int64_t> modified;
    };
    const std::vector<Case> cases = {
        {std::string("FILE0001\0"
                     "2048 17 100644 0 1 2048\0",
                     33),
         "FILE0001", 2048, 15},
        {std::string("data.bin\0"
                     "0\0",
                     11),
         "data.bin", 0, std::nullopt},
        {std::string("only-name\0", 10), "only-name", std::nullopt, std::nullopt},
        {std::string("no-terminator"), "no-terminator", std::nullopt, std::nullopt},
        {std::string("x\0"
                     "junk 12\0",
                     10),
         "x", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const ZmodemFileOffer offer = ParseFileOffer(Bytes(c.subpacket));
        EXPECT_EQ(offer.name, c.name);
        EXPECT_EQ(offer.size, c.size) << c.name;
        EXPECT_EQ(offer.modified, c.modified) << c.name;
    }
}

} // namespace
} // namespace halvane::zmodem
