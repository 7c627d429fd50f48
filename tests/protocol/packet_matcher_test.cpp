#include "protocol/packet_matcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace halvane {
namespace {

struct Collector {
    std::vector<std::string> packets;
    PacketMatcher::Handler Handler() {
        return [this](const std::string& p) { packets.push_back(p); };
    }
};

TEST(PacketMatcher, CommandReplyIsTheTextBetweenFirstLineBreakAndPrompt) {
    // Split the same stream at every position: framing must not depend on chunking.
    const std::string stream = "#032\r\n3815720K1\r\nmore\r\n>";
    for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
        PacketMatcher matcher(1024);
        Collector got;
        matcher.SetHandler(got.Handler());
        matcher.Enable();
        matcher.Feed(stream.substr(0, cut));
        matcher.Feed(stream.substr(cut));
        ASSERT_EQ(got.packets, std::vector<std::string>{"3815720K1\r\nmore\r\n"}) << "cut at " << cut;
    }
}

TEST(PacketMatcher, FiresOnceThenStaysDisabledUntilEnabledAgain) {
    PacketMatcher matcher(1024);
    Collector got;
    matcher.SetHandler(got.Handler());
    matcher.SetLineFraming();
    matcher.Enable();
    matcher.Feed("one\r\ntwo\r\n");
    EXPECT_FALSE(matcher.IsEnabled());
    matcher.Feed("three\r\n");
    matcher.Enable();
    matcher.Feed("four\r\n");
    EXPECT_EQ(got.packets, (std::vector<std::string>{"one", "four"}));
}

TEST(PacketMatcher, RearmingMatcherReportsEveryLineIncludingEmptyOnes) {
    // An instrument answers the bare "#" with an empty line and then "ERROR".
    PacketMatcher matcher(1024);
    Collector got;
    matcher.SetHandler(got.Handler());
    matcher.SetLineFraming();
    matcher.SetRearmAfterPacket(true);
    matcher.Enable();
    matcher.Feed("\r\nERROR\r\n>");
    EXPECT_TRUE(matcher.IsEnabled());
    EXPECT_EQ(got.packets, (std::vector<std::string>{"", "ERROR"}));
}

TEST(PacketMatcher, HandlerThatReenablesGetsTheRestOfTheChunk) {
    PacketMatcher matcher(1024);
    std::vector<std::string> packets;
    matcher.SetLineFraming();
    matcher.SetHandler([&](const std::string& p) {
        packets.push_back(p);
        matcher.Enable();
    });
    matcher.Enable();
    matcher.Feed("1.0\t2.0\r\n3.0\t4.0\r\n5.0");
    matcher.Feed("\t6.0\r\n");
    EXPECT_EQ(packets, (std::vector<std::string>{"1.0\t2.0", "3.0\t4.0", "5.0\t6.0"}));
}

TEST(PacketMatcher, BytesWhileDisabledAreLost) {
    PacketMatcher matcher(1024);
    Collector got;
    matcher.SetHandler(got.Handler());
    matcher.Feed("\r\nstale>");
    matcher.Enable();
    matcher.Feed("\r\nfresh>");
    EXPECT_EQ(got.packets, std::vector<std::string>{"fresh"});
}

TEST(PacketMatcher, OversizedPacketIsDroppedAndTheNextOneStillArrives) {
    PacketMatcher matcher(64);
    Collector got;
    matcher.SetHandler(got.Handler());
    matcher.Enable();
    matcher.Feed("\r\n");
    for (int i = 0; i < 1000; ++i) {
        matcher.Feed(std::string(1000, 'x')); // a megabyte without a prompt
    }
    EXPECT_TRUE(got.packets.empty());
    EXPECT_GE(matcher.OversizedPackets(), 1u);
    matcher.Feed("\r\nok>");
    EXPECT_EQ(got.packets, std::vector<std::string>{"ok"});
}

TEST(PacketMatcher, OversizedPacketInOneChunkIsDropped) {
    PacketMatcher matcher(64);
    Collector got;
    matcher.SetHandler(got.Handler());
    matcher.Enable();
    matcher.Feed("\r\n" + std::string(100, 'x') + ">\r\nok>");
    EXPECT_EQ(got.packets, std::vector<std::string>{"ok"});
}

TEST(PacketMatcher, DroppingThePartialPacketForgetsWhatWasCollected) {
    PacketMatcher matcher(1024);
    Collector got;
    matcher.SetHandler(got.Handler());
    matcher.Enable();
    matcher.Feed("\r\nhalf a rep");
    matcher.DropPartialPacket();
    matcher.Feed("ly>\r\nwhole>");
    EXPECT_EQ(got.packets, std::vector<std::string>{"whole"});
}

} // namespace
} // namespace halvane
