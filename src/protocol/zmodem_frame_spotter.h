#pragma once
// Tells when the bytes that should be an instrument's prompt are Zmodem frames: an
// upload the program was killed in the middle of leaves the instrument's sender running,
// repeating its headers until it gives up. A header starts with ZPAD ("*"), ZDLE (CAN)
// and its format ("A" binary CRC-16, "B" hex, "C" binary CRC-32); no reply or data line
// of an instrument holds a CAN character.

#include <string_view>

namespace halvane {

// What stops a Zmodem sender: eight CAN characters, then as many backspaces to rub them
// out of a command line that may be listening instead (as lrzsz sends it).
inline constexpr std::string_view kZmodemCancelSequence =
    "\x18\x18\x18\x18\x18\x18\x18\x18\x08\x08\x08\x08\x08\x08\x08\x08\x08\x08";

class ZmodemFrameSpotter {
public:
    void Feed(std::string_view bytes) {
        for (const char c : bytes) {
            if (before_ == '*' && last_ == '\x18' && (c == 'A' || c == 'B' || c == 'C')) {
                heard_ = true;
            }
            before_ = last_;
            last_ = c;
        }
    }
    bool Heard() const { return heard_; }
    void Reset() {
        heard_ = false;
        before_ = 0;
        last_ = 0;
    }

private:
    bool heard_ = false;
    char before_ = 0;
    char last_ = 0;
};

} // namespace halvane
