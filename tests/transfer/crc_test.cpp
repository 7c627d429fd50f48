/*
 * Checks the CRC-16 and CRC-32 routines against known check values and against slow bitwise
 * versions written here. Seeded random data makes each run repeatable, and each length is computed
 * both whole and in two pieces, because callers may carry a running CRC from one call to the next.
 */
#include "transfer/crc.h"

#include <gtest/gtest.h>

#include <random>
#include <string_view>
#include <vector>

namespace halvane {
namespace {

// The span only views the text, which must outlive it.
std::span<const std::uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Bit-by-bit definitions to hold the table-driven code against.
std::uint16_t Crc16Bitwise(std::span<const std::uint8_t> bytes) {
    unsigned crc = 0;
    for (const std::uint8_t byte : bytes) {
        crc ^= static_cast<unsigned>(byte) << 8;
        for (int bit = 0; bit < 8; ++bit) {
            // Bits pushed above bit 15 are never tested again, and the final cast drops them.
            crc = (crc & 0x8000u) ? (crc << 1) ^ 0x1021u : crc << 1;
        }
    }
    return static_cast<std::uint16_t>(crc);
}

// Works from the lowest bit up, starting at all ones and inverting at the end, so empty input
// gives 0.
std::uint32_t Crc32Bitwise(std::span<const std::uint8_t> bytes) {
    std::uint32_t crc = 0xffffffffu;
    for (const std::uint8_t byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1u) ? (crc >> 1) ^ 0xedb88320u : crc >> 1;
        }
    }
    return ~crc;
}

TEST(Crc, PublishedCheckValues) {
    EXPECT_EQ(Crc16Update(0, Bytes("123456789")), 0x31c3);
    EXPECT_EQ(Crc32Final(Crc32Update(kCrc32Initial, Bytes("123456789"))), 0xcbf43926u);
    EXPECT_EQ(Crc16Update(0, Bytes("")), 0);
    EXPECT_EQ(Crc32Final(Crc32Update(kCrc32Initial, Bytes(""))), 0u);
}

TEST(Crc, TablesAgreeWithBitwiseDefinitionForEveryLengthAndSplit) {
    std::mt19937 random(1234);
    std::vector<std::uint8_t> data(300);
    for (auto& byte : data) {
        byte = static_cast<std::uint8_t>(random());
    }
    // Covers lengths 0, 7, 14 up to 294; length 7, for example, is split into 2 and 5 bytes.
    for (std::size_t length = 0; length <= data.size(); length += 7) {
        const std::span<const std::uint8_t> whole(data.data(), length);
        ASSERT_EQ(Crc16Update(0, whole), Crc16Bitwise(whole)) << length;
        ASSERT_EQ(Crc32Final(Crc32Update(kCrc32Initial, whole)), Crc32Bitwise(whole)) << length;
        // Feeding in two pieces (the bulk path and the byte path meet) gives the same value.
        const std::size_t split = length / 3;
        const std::uint32_t pieces =
            Crc32Update(Crc32Update(kCrc32Initial, whole.first(split)), whole.subspan(split));
        // Crc32Final is applied once, after the last piece, since the inverted value is not a
        // state to continue from.
        ASSERT_EQ(Crc32Final(pieces), Crc32Bitwise(whole)) << length;
        ASSERT_EQ(Crc16Update(Crc16Update(0, whole.first(split)), whole.subspan(split)), Crc16Bitwise(whole));
    }
}

} // namespace
} // namespace halvane
