/*
 * Runs ZmodemFileSink against a real temporary folder and looks at what is on disk after each
 * step. A file goes through an offer, data calls with rising offsets and then completion or
 * abandonment, and until completion its bytes live only under PartialPath. The tests check that a
 * failed transfer leaves the older file alone and that the local path comes from the sink's owner,
 * never from the offered name.
 */
#include "transfer/zmodem_file_sink.h"

#include "support/file_bytes.h"
#include "support/temp_folder.h"
#include "support/zmodem_pipe_harness.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace halvane::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

std::span<const std::uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

class ZmodemFileSinkTest : public ::testing::Test {
protected:
    // Declared before `target_`, whose initialiser asks it for the path; members are initialised
    // in declaration order.
    test::TempFolder folder_{"zmodem-sink"};
    fs::path target_ = folder_.Path() / "SITE0001.BIN";
};

TEST_F(ZmodemFileSinkTest, StoresUnderTheChosenNameOnlyOnceComplete) {
    test::WriteFileBytes(target_, "older upload");
    ZmodemFileSink sink(target_);
    // The offered name is an absolute path on purpose. The sink was given a fixed target, so the
    // name must affect neither the final file nor the partial one.
    ASSERT_EQ(sink.OnFileOffered({"/etc/passwd", 6, {}}).kind, ZmodemOfferReply::Kind::Accept);
    ASSERT_TRUE(sink.OnFileData(0, Bytes("abc")).Ok());
    // The offset equals the three bytes written so far; data has to follow without a gap.
    ASSERT_TRUE(sink.OnFileData(3, Bytes("def")).Ok());
    // Until the end the older file stays as it was.
    EXPECT_EQ(test::ReadFileIfPresent(target_), "older upload");
    ASSERT_TRUE(sink.OnFileComplete(6).Ok());
    EXPECT_EQ(test::ReadFileIfPresent(target_), "abcdef");
    EXPECT_FALSE(fs::exists(ZmodemFileSink::PartialPath(target_)));
    EXPECT_FALSE(fs::exists("/etc/passwd.part"));
    // The list holds the final path, not the partial one, and names it once.
    EXPECT_EQ(sink.StoredFiles(), std::vector<fs::path>{target_});
}

TEST_F(ZmodemFileSinkTest, AbandonedOrUnfinishedFileLeavesNothingBehind) {
    test::WriteFileBytes(target_, "older upload");
    {
        // One sink takes several failed transfers in a row, so each new offer also shows that the
        // failure before it left no state behind.
        ZmodemFileSink sink(target_);
        sink.OnFileOffered({"x", 100, {}});
        sink.OnFileData(0, Bytes("partial"));
        EXPECT_TRUE(fs::exists(ZmodemFileSink::PartialPath(target_)));
        sink.OnFileAbandoned();
        EXPECT_FALSE(fs::exists(ZmodemFileSink::PartialPath(target_)));
        // A size that does not match what was written is not accepted either.
        sink.OnFileOffered({"x", 100, {}});
        sink.OnFileData(0, Bytes("partial"));
        // Seven bytes were written and 100 are claimed, so the file must not replace the older
        // one.
        EXPECT_THAT(sink.OnFileComplete(100).error, HasSubstr("incomplete"));
        // Nor is a gap in the data.
        sink.OnFileOffered({"x", 100, {}});
        // Offset 5 with nothing written would leave five undefined bytes at the start of the file.
        EXPECT_THAT(sink.OnFileData(5, Bytes("gap")).error, HasSubstr("out of order"));
        // Neither completion nor abandonment follows, so cleaning up is left to the destructor.
        sink.OnFileData(0, Bytes("left open"));
    } // destroyed mid-file
    EXPECT_EQ(test::ReadFileIfPresent(target_), "older upload");
    EXPECT_FALSE(fs::exists(ZmodemFileSink::PartialPath(target_)));
}

// The folder above the target does not exist, so the failure shows at the offer, before the sender
// has sent any data. The text must hold the full path and the system's reason, since it is what
// the user gets to see.
TEST_F(ZmodemFileSinkTest, MissingFolderIsRefusedWithPathAndReason) {
    const fs::path missing = folder_.Path() / "no-such-folder" / "FILE1.BIN";
    ZmodemFileSink sink(missing);
    const ZmodemOfferReply reply = sink.OnFileOffered({"FILE1", 10, {}});
    EXPECT_EQ(reply.kind, ZmodemOfferReply::Kind::Refuse);
    EXPECT_THAT(reply.error, HasSubstr(missing.string()));
    EXPECT_THAT(reply.error, HasSubstr("No such file or directory"));
}

// With a chooser the sink asks for a path at each offer, and an empty answer means skip. The
// skipped file comes first to show that it does not block the next one.
TEST_F(ZmodemFileSinkTest, ChooserDecidesPerFileAndCanSkip) {
    ZmodemFileSink sink([this](const ZmodemFileOffer& offer) -> std::optional<fs::path> {
        if (offer.name == "skip-me") {
            return std::nullopt;
        }
        // Dereferencing the size is allowed only because both offers here carry one; an offer may
        // come without it. "keep" has size 2 and so becomes LOCAL-2.
        return folder_.Path() / ("LOCAL-" + std::to_string(*offer.size));
    });
    EXPECT_EQ(sink.OnFileOffered({"skip-me", 1, {}}).kind, ZmodemOfferReply::Kind::Skip);
    ASSERT_EQ(sink.OnFileOffered({"keep", 2, {}}).kind, ZmodemOfferReply::Kind::Accept);
    sink.OnFileData(0, Bytes("ok"));
    ASSERT_TRUE(sink.OnFileComplete(2).Ok());
    EXPECT_EQ(test::ReadFileIfPresent(folder_.Path() / "LOCAL-2"), "ok");
}

} // namespace
} // namespace halvane::testing
