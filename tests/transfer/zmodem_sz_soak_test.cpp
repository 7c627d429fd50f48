// Long runs against sz over a badly damaged link (CTest label "soak", not in the default
// run). Whatever the damage, a transfer either delivers the identical file or reports a
// failure and leaves no file: never a silently different one, and never a hang.

#include "transfer/zmodem_file_sink.h"
#include "transfer/zmodem_receiver.h"

#include "support/file_bytes.h"
#include "support/temp_folder.h"
#include "support/zmodem_pipe_harness.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

namespace halvane::testing {
namespace {

namespace fs = std::filesystem;

TEST(ZmodemSzSoak, HeavyLineNoiseNeverYieldsADifferentFile) {
    ASSERT_FALSE(FindProgram("sz").empty()) << "lrzsz's sz is needed (apt install lrzsz)";
    // CRC-32 frames only: a 16-bit check lets one damaged block in 65536 through, which
    // heavy noise over many runs would reach (the default run covers CRC-16 lightly).
    const std::vector<std::vector<std::string>> senderSettings = {{}, {"--start-8k"}, {"-8"}, {"-e"}};
    int completed = 0;
    int failed = 0;
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        test::TempFolder folder("zmodem-soak");
        const std::string content = RandomBytes((seed % 4 + 1) << 20, seed * 7919);
        test::WriteFileBytes(folder.Path() / "FILE0001", content);
        const fs::path target = folder.Path() / "RECEIVED.BIN";

        std::vector<std::string> argv = {"sz", "-q"};
        const auto& settings = senderSettings[seed % senderSettings.size()];
        argv.insert(argv.end(), settings.begin(), settings.end());
        argv.push_back("FILE0001");
        PipedChild sender(argv, folder.Path());
        ReceiverPump pump(sender);
        ZmodemFileSink sink(target);
        ZmodemReceiverOptions options;
        options.retryIntervalMs = 300;
        options.giveUpAfterMs = 20'000;
        ZmodemReceiver receiver(options, sink, pump.Outlet());
        LineNoise forward(seed, 8000, 8000);
        LineNoise backward(seed + 1000, 300, 1000);
        PumpOptions pumpOptions;
        pumpOptions.timeoutMs = 180'000;
        pumpOptions.senderToReceiver = [&](std::string& chunk) { forward.Apply(chunk); };
        pumpOptions.receiverToSender = [&](std::string& chunk) { backward.Apply(chunk); };

        const PumpReport report = pump.Run(receiver, pumpOptions);

        ASSERT_FALSE(report.timedOut);
        ASSERT_TRUE(receiver.Finished());
        EXPECT_FALSE(fs::exists(ZmodemFileSink::PartialPath(target)));
        // A stored file is always the identical file; a failure before the file was
        // complete leaves none. (The session may still fail after the file is stored,
        // when its closing frames are lost.)
        const auto received = test::ReadFileIfPresent(target);
        if (received) {
            EXPECT_TRUE(*received == content);
            EXPECT_EQ(receiver.Result().filesReceived, 1);
        }
        if (receiver.Result().outcome == ZmodemOutcome::Completed) {
            ++completed;
            EXPECT_TRUE(received);
        } else {
            ++failed;
            EXPECT_FALSE(receiver.Result().reason.empty());
            EXPECT_EQ(received.has_value(), receiver.Result().filesReceived == 1);
        }
        fmt::print("seed {:2}: {} in {} ms, {} damaged and {} lost bytes{}\n", seed,
                   receiver.Result().outcome == ZmodemOutcome::Completed ? "complete" : "failed",
                   report.elapsedMs, forward.Corrupted(), forward.Dropped(),
                   receiver.Result().reason.empty() ? "" : " (" + receiver.Result().reason + ")");
    }
    fmt::print("{} complete, {} failed\n", completed, failed);
    EXPECT_GT(completed, 0);
}

} // namespace
} // namespace halvane::testing
