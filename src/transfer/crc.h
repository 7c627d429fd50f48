#pragma once
// The two frame checks of the Zmodem link: CRC-16/XMODEM and the reflected CRC-32 of
// Ethernet and zip. Both can be fed in pieces.

#include <cstddef>
#include <cstdint>
#include <span>

namespace halvane {

// CRC-16 with polynomial 0x1021, initial value 0, no reflection (check value of
// "123456789" is 0x31c3). Continue a running value by passing it back as `crc`.
std::uint16_t Crc16Update(std::uint16_t crc, std::span<const std::uint8_t> bytes);
std::uint16_t Crc16Update(std::uint16_t crc, std::uint8_t byte);

// CRC-32 with the reflected polynomial 0xedb88320. The running value is kept
// uncomplemented: start from kCrc32Initial and complement once at the end with Crc32Final
// (check value of "123456789" is 0xcbf43926).
inline constexpr std::uint32_t kCrc32Initial = 0xffffffffu;
std::uint32_t Crc32Update(std::uint32_t crc, std::span<const std::uint8_t> bytes);
std::uint32_t Crc32Update(std::uint32_t crc, std::uint8_t byte);
inline std::uint32_t Crc32Final(std::uint32_t crc) {
    return ~crc;
}

} // namespace halvane
