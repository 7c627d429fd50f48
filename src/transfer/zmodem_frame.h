#pragma once
// Zmodem wire constants and the five-byte header shared by the encoder and the receiver.

#include <array>
#include <cstdint>

namespace halvane::zmodem {

inline constexpr std::uint8_t kPad = '*';   // ZPAD: first byte of every header
inline constexpr std::uint8_t kZdle = 0x18; // ZDLE: link escape, the same code as CAN
inline constexpr std::uint8_t kCan = 0x18;  // five in a row end the session
inline constexpr std::uint8_t kXon = 0x11;
inline constexpr std::uint8_t kXoff = 0x13;
inline constexpr std::uint8_t kBackspace = 0x08;

// Header format letters that follow ZPAD ZDLE.
inline constexpr std::uint8_t kFormatBin16 = 'A'; // ZBIN: binary, CRC-16
inline constexpr std::uint8_t kFormatHex = 'B';   // ZHEX: hex, CRC-16
inline constexpr std::uint8_t kFormatBin32 = 'C'; // ZBIN32: binary, CRC-32

// Data subpacket ends: ZDLE followed by one of these.
inline constexpr std::uint8_t kCrcE = 'h'; // end of frame, header follows, no answer
inline constexpr std::uint8_t kCrcG = 'i'; // frame goes on, no answer
inline constexpr std::uint8_t kCrcQ = 'j'; // frame goes on, ZACK expected
inline constexpr std::uint8_t kCrcW = 'k'; // end of frame, ZACK expected
inline constexpr std::uint8_t kRub0 = 'l'; // escaped 0x7f
inline constexpr std::uint8_t kRub1 = 'm'; // escaped 0xff

enum class FrameType : std::uint8_t {
    RQInit = 0,
    RInit = 1,
    SInit = 2,
    Ack = 3,
    File = 4,
    Skip = 5,
    Nak = 6,
    Abort = 7,
    Fin = 8,
    RPos = 9,
    Data = 10,
    Eof = 11,
    FErr = 12,
    Crc = 13,
    Challenge = 14,
    Compl = 15,
    Can = 16,
    FreeCnt = 17,
    Command = 18,
    StdErr = 19,
};

// ZRINIT capability bits (ZF0).
inline constexpr std::uint8_t kCanFullDuplex = 0x01; // CANFDX
inline constexpr std::uint8_t kCanOverlapIo = 0x02;  // CANOVIO
inline constexpr std::uint8_t kCanCrc32 = 0x20;      // CANFC32

enum class HeaderFormat : std::uint8_t { Hex, Bin16, Bin32 };

// Type plus four bytes ZP0..ZP3. Positions are little-endian in ZP0..ZP3; flags are
// numbered the other way round (ZF0 is ZP3).
struct Header {
    FrameType type = FrameType::RQInit;
    std::array<std::uint8_t, 4> bytes{};

    static Header WithPosition(FrameType type, std::uint32_t position) {
        return {type,
                {static_cast<std::uint8_t>(position), static_cast<std::uint8_t>(position >> 8),
                 static_cast<std::uint8_t>(position >> 16), static_cast<std::uint8_t>(position >> 24)}};
    }
    static Header WithFlags(FrameType type, std::uint8_t zf0, std::uint8_t zf1 = 0, std::uint8_t zf2 = 0,
                            std::uint8_t zf3 = 0) {
        return {type, {zf3, zf2, zf1, zf0}};
    }
    std::uint32_t Position() const {
        return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
               static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
    }
    std::uint8_t Zf0() const { return bytes[3]; }
    std::uint8_t Zf1() const { return bytes[2]; }

    friend bool operator==(const Header&, const Header&) = default;
};

} // namespace halvane::zmodem
