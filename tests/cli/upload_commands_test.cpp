// The option texts of the upload commands.
#include "cli/upload_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace halvane::cli {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Accepted numbers come back zero-based, sorted and without duplicates: " 2 , 2,1" gives 0 and 1.
TEST(UploadCommands, FileNumbersAreOneBasedPositionsWithinTheTable) {
    std::string error;
    EXPECT_THAT(*ParseFileNumbers("1,3", 3, error), ElementsAre(0, 2));
    EXPECT_THAT(*ParseFileNumbers(" 2 , 2,1", 3, error), ElementsAre(0, 1));
    for (const char* bad : {"", "0", "4", "1,,2", "1;2", "x", "-1", "1.5", "1,"}) {
        // Cleared each time, so a message left by the previous text cannot satisfy the check
        // below.
        error.clear();
        EXPECT_FALSE(ParseFileNumbers(bad, 3, error).has_value()) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
    // With an empty table even 1 is out of range.
    EXPECT_FALSE(ParseFileNumbers("1", 0, error).has_value());
    EXPECT_THAT(error, HasSubstr("not in the table"));
}

} // namespace
} // namespace halvane::cli
