// Control characters from files and instruments never reach a terminal raw.

#include "core/text_escape.h"

#include <gtest/gtest.h>

namespace halvane {
namespace {

TEST(EscapeControls, WritesControlsAsEscapesAndKeepsTheRest) {
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"PRESSURE [dBar]", "PRESSURE [dBar]"},
        {"\x1b]0;PWNED\a\x1b[2J", "\\x1B]0;PWNED\\x07\\x1B[2J"},
        {"a\tb\r\nc", "a\\tb\\r\\nc"},
        {std::string("nul\0end", 7), "nul\\x00end"},
        {"del\x7f", "del\\x7F"},
        {"C:\\Data\\FILE0001.000", "C:\\Data\\FILE0001.000"},
        {"\xc2\xb0"
         "C and \xe2\x82\xac",
         "\xc2\xb0"
         "C and \xe2\x82\xac"},     // UTF-8 stays
        {"Quay \xb0", "Quay \xb0"}, // a Latin-1 degree sign stays
        {"csi \x9b"
         "2J",
         "csi \\x9B2J"}, // a raw 8-bit CSI
        {"csi \xc2\x9b"
         "2J",
         "csi \\xC2\\x9B2J"},              // the same in UTF-8
        {"cut \xe2\x82", "cut \xe2\\x82"}, // a cut sequence: its C1-range byte
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EscapeControls(c.text), c.shown) << c.shown;
    }
}

} // namespace
} // namespace halvane
