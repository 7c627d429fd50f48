/*
 * Splits an offer at its first NUL into name and number fields; without a NUL the whole subpacket
 * becomes the name and both numbers stay empty.
 */
#include "transfer/zmodem_file_offer.h"

#include <algorithm>
#include <charconv>

namespace halvane::zmodem {
namespace {

// Reads one blank-separated number from [*p, end) and moves *p past it.
template <typename T> std::optional<T> NextNumber(const char*& p, const char* end, int base) {
    // from_chars does not skip blanks itself.
    while (p < end && *p == ' ') {
        ++p;
    }
    T value{};
    const auto [next, error] = std::from_chars(p, end, value, base);
    if (error != std::errc() || next == p) {
        return std::nullopt;
    }
    p = next;
    return value;
}

} // namespace

ZmodemFileOffer ParseFileOffer(std::span<const std::uint8_t> subpacket) {
    ZmodemFileOffer offer;
    const char* begin = reinterpret_cast<const char*>(subpacket.data());
    const char* end = begin + subpacket.size();
    const char* nameEnd = std::find(begin, end, '\0');
    offer.name.assign(begin, nameEnd);
    if (nameEnd == end) {
        return offer;
    }
    const char* p = nameEnd + 1;
    const char* fieldsEnd = std::find(p, end, '\0');
    offer.size = NextNumber<std::uint64_t>(p, fieldsEnd, 10);
    // The fields have no labels, only an order, so the time is read only after a size: "120 17"
    // gives size 120 and, in octal, time 15.
    if (offer.size) {
        offer.modified = NextNumber<std::int64_t>(p, fieldsEnd, 8);
    }
    return offer;
}

} // namespace halvane::zmodem
