// Alt keys for a page's buttons: one letter each, never twice, word starts first.
#include "app/mnemonics.h"

#include <gtest/gtest.h>

namespace halvane::app {
namespace {

TEST(Mnemonics, EachCaptionGetsAFreeLetterPreferringWordStarts) {
    const struct {
        std::vector<std::string> captions;
        std::vector<std::string> expected;
    } cases[] = {
        {{"Back", "Next"}, {"&Back", "&Next"}},
        // "Cancel" and "Change Baud Rate" find their word starts taken.
        {{"Change Setup", "Upload Screen", "Run", "Cancel", "Change Baud Rate"},
         {"&Change Setup", "&Upload Screen", "&Run", "C&ancel", "Change &Baud Rate"}},
        // A caption with its own "&" keeps it and reserves the letter.
        {{"Next", "&Cancel", "Close"}, {"&Next", "&Cancel", "C&lose"}},
        {{"OK", "OK", "OK"}, {"&OK", "O&K", "OK"}}, // no free letter left for the third
        {{"Save && Close", ""}, {"Save && Close", ""}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AssignMnemonics(c.captions), c.expected) << c.captions.front();
    }
}

} // namespace
} // namespace halvane::app
