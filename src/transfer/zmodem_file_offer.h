#pragma once

#include "transfer/zmodem_sink.h"

#include <cstdint>
#include <span>

namespace halvane::zmodem {

// Reads the data subpacket of a ZFILE frame: the file name, a NUL, then the optional
// fields "length modification-time(octal) mode ..." separated by blanks. Fields that are
// missing or unreadable are left empty.
ZmodemFileOffer ParseFileOffer(std::span<const std::uint8_t> subpacket);

} // namespace halvane::zmodem
