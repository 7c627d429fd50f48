/*
 * Computes both checksums from lookup tables that are built at compile time, so no set-up call is
 * needed. The single-byte functions do one table step. The span versions start from the running
 * value they are given and return the new one, so splitting the data differently does not change
 * the result.
 */
#include "transfer/crc.h"

#include <array>

namespace halvane {
namespace {

// Each entry is the remainder for one byte placed in the top half of the register. Entry 1 starts
// as 0x0100, reaches 0x8000 after seven shifts, and the eighth gives 0x11021, which the cast cuts
// to 0x1021.
constexpr std::array<std::uint16_t, 256> MakeCrc16Table() {
    std::array<std::uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned crc = i << 8;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 0x8000u) ? (crc << 1) ^ 0x1021u : crc << 1;
        }
        table[i] = static_cast<std::uint16_t>(crc);
    }
    return table;
}

// Eight tables let the bulk loop consume eight bytes per step (slicing-by-8); table 0 is
// the classic byte-wise table.
using Crc32Tables = std::array<std::array<std::uint32_t, 256>, 8>;

constexpr Crc32Tables MakeCrc32Tables() {
    Crc32Tables tables{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t crc = i;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1u) ? (crc >> 1) ^ 0xedb88320u : crc >> 1;
        }
        tables[0][i] = crc;
    }
    // Table t holds the effect of a byte followed by t zero bytes. It is derived from table t - 1,
    // so the tables must be filled in ascending order.
    for (std::size_t t = 1; t < tables.size(); ++t) {
        for (std::size_t i = 0; i < 256; ++i) {
            const std::uint32_t previous = tables[t - 1][i];
            tables[t][i] = (previous >> 8) ^ tables[0][previous & 0xffu];
        }
    }
    return tables;
}

constexpr auto kCrc16Table = MakeCrc16Table();
constexpr Crc32Tables kCrc32Tables = MakeCrc32Tables();

// Assembling the value byte by byte gives the same result on any host byte order and needs no
// alignment of p.
std::uint32_t LoadLittleEndian32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

} // namespace

std::uint16_t Crc16Update(std::uint16_t crc, std::uint8_t byte) {
    return static_cast<std::uint16_t>((crc << 8) ^ kCrc16Table[((crc >> 8) ^ byte) & 0xffu]);
}

std::uint16_t Crc16Update(std::uint16_t crc, std::span<const std::uint8_t> bytes) {
    for (const std::uint8_t byte : bytes) {
        crc = Crc16Update(crc, byte);
    }
    return crc;
}

std::uint32_t Crc32Update(std::uint32_t crc, std::uint8_t byte) {
    return (crc >> 8) ^ kCrc32Tables[0][(crc ^ byte) & 0xffu];
}

std::uint32_t Crc32Update(std::uint32_t crc, std::span<const std::uint8_t> bytes) {
    const std::uint8_t* p = bytes.data();
    std::size_t left = bytes.size();
    const auto& t = kCrc32Tables;
    while (left >= 8) {
        // The running value covers just the first four bytes. The first byte has seven more after
        // it in the block, hence table 7, and the last has none, hence table 0.
        const std::uint32_t low = LoadLittleEndian32(p) ^ crc;
        const std::uint32_t high = LoadLittleEndian32(p + 4);
        crc = t[7][low & 0xffu] ^ t[6][(low >> 8) & 0xffu] ^ t[5][(low >> 16) & 0xffu] ^ t[4][low >> 24] ^
              t[3][high & 0xffu] ^ t[2][(high >> 8) & 0xffu] ^ t[1][(high >> 16) & 0xffu] ^ t[0][high >> 24];
        p += 8;
        left -= 8;
    }
    // Takes the remaining 0 to 7 bytes: 20 bytes make two bulk steps and four single ones.
    while (left-- > 0) {
        crc = Crc32Update(crc, *p++);
    }
    return crc;
}

} // namespace halvane
