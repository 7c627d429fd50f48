// Our receiver against lrzsz's sz, the independent sender, over pipes.

#include "transfer/zmodem_file_sink.h"
#include "transfer/zmodem_receiver.h"

#include "support/file_bytes.h"
#include "support/temp_folder.h"
#include "support/zmodem_pipe_harness.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>

namespace halvane::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Runs the real sz program as a child process, lets our receiver take its files through pipes, and
// checks the outcome, the stored bytes and what is left on disk. The fixture keeps one folder for
// sz to send from and another to store into. Its Run helper starts sz, puts a pump between it and
// the receiver, and returns what both report; the test that kills sz builds the same chain by
// hand. Hooks in the pump options see or change the bytes on their way, which is how tests count
// subpackets, add noise or inject a cancel. File content is drawn from this seed plus an offset.
constexpr std::uint64_t kSeed = 20240611;

// Counts data subpacket ends (ZDLE followed by 'h'..'k') in what the sender sent; escaped
// data never produces that pair, so this tells the block size actually used.
class SubpacketCounter {
public:
    // Chunks may be cut anywhere: the flag outlives the call, so a ZDLE ending one chunk and an
    // 'i' opening the next still count as one subpacket. The information subpacket after ZFILE
    // counts too, since it ends with 'k'.
    void Count(const std::string& chunk) {
        for (const char c : chunk) {
            if (afterZdle_ && c >= 'h' && c <= 'k') {
                ++count_;
            }
            afterZdle_ = c == '\x18';
        }
    }
    int Value() const { return count_; }

private:
    bool afterZdle_ = false;
    int count_ = 0;
};

// One session seen from both sides: the receiver's verdict, and the pump's record with sz's exit
// status and the elapsed time.
struct SzSession {
    ZmodemResult result;
    PumpReport pump;
};

class ZmodemSzInteropTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps gtest from running the test body, so a machine without sz
        // gets this message and not a string of transfer errors.
        ASSERT_FALSE(FindProgram("sz").empty()) << "lrzsz's sz is needed for these tests (apt install lrzsz)";
        fs::create_directories(sendFolder_);
        fs::create_directories(receiveFolder_);
    }

    fs::path Source(const std::string& name, const std::string& content) {
        test::WriteFileBytes(sendFolder_ / name, content);
        return sendFolder_ / name;
    }

    // Runs sz with `flags` on `files` and receives into the sink.
    SzSession Run(ZmodemSink& sink, const std::vector<std::string>& flags,
                  const std::vector<std::string>& files, ZmodemReceiverOptions options,
                  PumpOptions pumpOptions,
                  const std::function<void(ZmodemReceiver&, std::uint64_t)>& duringTransfer = {}) {
        std::vector<std::string> argv = {"sz", "-q"};
        argv.insert(argv.end(), flags.begin(), flags.end());
        argv.insert(argv.end(), files.begin(), files.end());
        // sz works in the send folder, so tests can pass bare file names. The order of
        // construction matters: the pump needs the child, and the receiver needs the pump's
        // outlet.
        PipedChild sender(argv, sendFolder_, folder_.Path() / "sz.stderr");
        ReceiverPump pump(sender);
        ZmodemReceiver receiver(options, sink, pump.Outlet());
        if (duringTransfer) {
            // The caller's hook wants the receiver, which exists only inside this function, hence
            // the wrapper. Its by-reference captures outlive the pump.Run call below. An
            // afterChunk already set by the caller is replaced, in this function's own copy of the
            // options.
            pumpOptions.afterChunk = [&](std::uint64_t bytes) { duringTransfer(receiver, bytes); };
        }
        SzSession session;
        session.pump = pump.Run(receiver, pumpOptions);
        session.result = receiver.Result();
        // A non-fatal check, so the caller still gets the session and can report the outcome and
        // reason as well.
        EXPECT_TRUE(receiver.Finished());
        return session;
    }

    // Short waits: a pipe answers at once, so silence means trouble.
    static ZmodemReceiverOptions FastOptions() {
        ZmodemReceiverOptions options;
        options.retryIntervalMs = 300;
        options.giveUpAfterMs = 10'000;
        return options;
    }

    test::TempFolder folder_{"zmodem-sz"};
    // Members are initialised in declaration order, so folder_ has to come before the paths built
    // from it, and receiveFolder_ before target_.
    fs::path sendFolder_ = folder_.Path() / "instrument";
    fs::path receiveFolder_ = folder_.Path() / "Data";
    fs::path target_ = receiveFolder_ / "SITE0001.BIN";
};

TEST_F(ZmodemSzInteropTest, ReceivesIdenticalFilesWithEverySenderSetting) {
    struct Case {
        std::string label;
        std::vector<std::string> flags;
        bool crc32;
        std::size_t size;
        // A 1 MiB file makes 1024 subpackets at 1 KB and 128 at 8 KB, plus one for the file
        // information. A ceiling of 140 therefore fails a sender that ignored --start-8k, and the
        // 1024 allowed for -8 is one short of the 1025 from a sender whose blocks never grew.
        int maxSubpackets; // bounds the block size the sender really used
        // The floor catches blocks larger than the case is about: 1 MiB in 8 KB blocks gives some
        // 129 subpackets, far below the 1024 asked of the 1 KB cases.
        int minSubpackets;
    };
    const std::size_t mb = 1 << 20;
    const std::vector<Case> cases = {
        {"1 KB blocks, CRC-32", {}, true, mb, 2000, 1024},
        {"8 KB blocks from the start", {"--start-8k"}, true, mb, 140, 128},
        {"growing up to 8 KB blocks", {"-8"}, true, mb, 1024, 1},
        {"CRC-16 chosen by the sender", {"-o"}, true, mb, 2000, 1024},
        {"CRC-16 only receiver", {}, false, mb, 2000, 1024},
        {"all control characters escaped", {"-e"}, true, mb, 2000, 1024},
        {"windowed sender (ZCRCQ)", {"-w", "8192"}, true, mb, 2000, 1024},
        {"empty file", {}, true, 0, 2, 0},
        {"multi-megabyte file, 8 KB blocks", {"--start-8k"}, true, 6 * mb, 800, 768},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string content = RandomBytes(c.size, kSeed + c.size);
        Source("FILE0001", content);
        // Cases of equal size use the same seed, so a file left by the previous case could pass
        // the comparison even if this transfer stored nothing.
        fs::remove(target_);
        ZmodemFileSink sink(target_);
        ZmodemReceiverOptions options = FastOptions();
        options.crc32 = c.crc32;
        SubpacketCounter subpackets;
        PumpOptions pump;
        pump.senderToReceiver = [&](std::string& chunk) { subpackets.Count(chunk); };

        const SzSession session = Run(sink, c.flags, {"FILE0001"}, options, pump);

        EXPECT_EQ(session.result.outcome, ZmodemOutcome::Completed) << session.result.reason;
        EXPECT_EQ(session.result.filesReceived, 1);
        ASSERT_TRUE(session.pump.senderExit);
        EXPECT_EQ(session.pump.senderExit->ExitCode(), 0);
        const auto received = test::ReadFileIfPresent(target_);
        ASSERT_TRUE(received);
        // Compared inside EXPECT_TRUE so that a mismatch prints the two sizes and not megabytes of
        // binary data.
        EXPECT_TRUE(*received == content) << "received " << received->size() << " of " << content.size();
        EXPECT_FALSE(fs::exists(ZmodemFileSink::PartialPath(target_)));
        EXPECT_LE(subpackets.Value(), c.maxSubpackets);
        EXPECT_GE(subpackets.Value(), c.minSubpackets);
    }
}

TEST_F(ZmodemSzInteropTest, NoisyLinkStillDeliversTheIdenticalFile) {
    struct Case {
        std::uint64_t seed;
        std::vector<std::string> flags;
        bool damageOurAnswers;
        std::uint64_t damageOneIn;
    };
    // CRC-16 frames ("-o") let about one damaged subpacket in 65536 through unnoticed,
    // which is the protocol's limit and the reason we ask for CRC-32: that case gets
    // less damage so that it tests recovery, not luck.
    const std::vector<Case> cases = {
        {1, {}, false, 60'000},
        {2, {"--start-8k"}, false, 60'000},
        {3, {"-o"}, false, 400'000},
        {4, {"--start-8k"}, true, 60'000},
    };
    const std::string content = RandomBytes(2 << 20, kSeed);
    Source("FILE0002", content);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "seed " << c.seed);
        fs::remove(target_);
        ZmodemFileSink sink(target_);
        LineNoise forward(c.seed, c.damageOneIn, c.damageOneIn, 200);
        // Seeded 100 away from the forward noise so the two directions do not share a seed. It
        // takes effect only in the case that damages our answers.
        LineNoise backward(c.seed + 100, 150, 0);
        PumpOptions pump;
        pump.senderToReceiver = [&](std::string& chunk) { forward.Apply(chunk); };
        if (c.damageOurAnswers) {
            pump.receiverToSender = [&](std::string& chunk) { backward.Apply(chunk); };
        }

        const SzSession session = Run(sink, c.flags, {"FILE0002"}, FastOptions(), pump);

        // Guards against a pass on a line that was hardly disturbed. With 2 MiB and damage one in
        // 60,000, 4194304 / 60000 gives 69 expected hits over both kinds, and a third of that is
        // 23, so at least 24 must have happened. At one in 400,000 the bound is 3.
        EXPECT_GT(forward.Corrupted() + forward.Dropped(), 2 * content.size() / c.damageOneIn / 3);
        EXPECT_EQ(session.result.outcome, ZmodemOutcome::Completed) << session.result.reason;
        const auto received = test::ReadFileIfPresent(target_);
        ASSERT_TRUE(received);
        EXPECT_TRUE(*received == content);
    }
}

TEST_F(ZmodemSzInteropTest, SenderThatDiesMidTransferIsReportedAndLeavesNoFile) {
    Source("FILE0003", RandomBytes(8 << 20, kSeed + 3));
    // An earlier file under the target name shows whether a failed transfer touches what was
    // already stored.
    test::WriteFileBytes(target_, "older upload");
    ZmodemFileSink sink(target_);
    ZmodemReceiverOptions options = FastOptions();
    options.retryIntervalMs = 200;
    options.maxErrors = 3;
    bool killed = false;

    // Built by hand because the hook below has to signal the child, which Run keeps to itself.
    PipedChild sender({"sz", "-q", "FILE0003"}, sendFolder_);
    ReceiverPump pump(sender);
    ZmodemReceiver receiver(options, sink, pump.Outlet());
    PumpOptions pumpOptions;
    pumpOptions.afterChunk = [&](std::uint64_t bytes) {
        if (!killed && bytes > 512 * 1024) {
            // SIGKILL cannot be caught, so sz has no chance to send a cancel sequence: the
            // receiver just sees the stream stop. The flag keeps the signal to a single one.
            sender.Signal(SIGKILL);
            killed = true;
        }
    };
    const PumpReport report = pump.Run(receiver, pumpOptions);

    ASSERT_TRUE(killed);
    EXPECT_FALSE(report.timedOut);
    // Half of the 10 seconds set as giveUpAfterMs, so the failure has to come sooner than that
    // limit.
    EXPECT_LT(report.elapsedMs, 5000);
    ASSERT_TRUE(receiver.Finished());
    EXPECT_EQ(receiver.Result().outcome, ZmodemOutcome::Failed);
    EXPECT_FALSE(receiver.Result().reason.empty());
    // The optional compares unequal when the file is missing, so this fails for a deleted file as
    // well as for a changed one.
    EXPECT_EQ(test::ReadFileIfPresent(target_), "older upload");
    EXPECT_FALSE(fs::exists(ZmodemFileSink::PartialPath(target_)));
}

TEST_F(ZmodemSzInteropTest, SenderCancelSequenceEndsTheTransferAtOnce) {
    Source("FILE0004", RandomBytes(4 << 20, kSeed + 4));
    ZmodemFileSink sink(target_);
    bool injected = false;
    std::uint64_t seen = 0;
    PumpOptions pump;
    pump.senderExitGraceMs = 100;
    pump.senderToReceiver = [&](std::string& chunk) {
        // Counts bytes on the wire, headers and escapes included, so the threshold is reached a
        // little before 300 KiB of file content.
        seen += chunk.size();
        if (!injected && seen > 300 * 1024) {
            // Five CANs in a row are Zmodem's cancel signal. CAN is the same byte as ZDLE, but
            // valid data does not hold such a run, so it is recognised even in the middle of a
            // subpacket.
            chunk += std::string(5, '\x18');
            injected = true;
        }
    };

    const SzSession session = Run(sink, {}, {"FILE0004"}, FastOptions(), pump);

    ASSERT_TRUE(injected);
    EXPECT_EQ(session.result.outcome, ZmodemOutcome::Failed);
    EXPECT_EQ(session.result.reason, "The sender cancelled the transfer");
    EXPECT_FALSE(fs::exists(target_));
    EXPECT_FALSE(fs::exists(ZmodemFileSink::PartialPath(target_)));
}

TEST_F(ZmodemSzInteropTest, OurCancelStopsTheSender) {
    Source("FILE0005", RandomBytes(16 << 20, kSeed + 5));
    ZmodemFileSink sink(target_);
    bool cancelled = false;

    const SzSession session =
        Run(sink, {}, {"FILE0005"}, FastOptions(), {}, [&](ZmodemReceiver& receiver, std::uint64_t bytes) {
            // The hook runs again for later chunks, so the flag limits this to one Cancel. At 300
            // KiB of 16 MiB, sz still has nearly the whole file to send.
            if (!cancelled && bytes > 300 * 1024) {
                receiver.Cancel(MonotonicMs());
                cancelled = true;
            }
        });

    ASSERT_TRUE(cancelled);
    EXPECT_EQ(session.result.outcome, ZmodemOutcome::Cancelled);
    // sz heard the cancel sequence and gave up on its own, reporting failure.
    ASSERT_TRUE(session.pump.senderExit);
    EXPECT_NE(session.pump.senderExit->ExitCode(), 0);
    EXPECT_FALSE(fs::exists(target_));
    EXPECT_FALSE(fs::exists(ZmodemFileSink::PartialPath(target_)));
}

TEST_F(ZmodemSzInteropTest, StoresUnderOurNamesWhateverTheSenderCallsTheFiles) {
    const std::string first = RandomBytes(100'000, kSeed + 6);
    const std::string second = RandomBytes(70'000, kSeed + 7);
    Source("FILE0001", first);
    Source("FILE0002", second);
    ZmodemFileSink sink([this](const ZmodemFileOffer& offer) -> std::optional<fs::path> {
        // "FILE0001" loses its first four characters and becomes "SITE0001.BIN". The offered name
        // must have at least four, as substr throws on a shorter one.
        return receiveFolder_ / ("SITE" + offer.name.substr(4) + ".BIN");
    });

    const SzSession session = Run(sink, {}, {"FILE0001", "FILE0002"}, FastOptions(), {});

    EXPECT_EQ(session.result.outcome, ZmodemOutcome::Completed);
    EXPECT_EQ(session.result.filesReceived, 2);
    EXPECT_TRUE(test::ReadFileIfPresent(receiveFolder_ / "SITE0001.BIN") == first);
    EXPECT_TRUE(test::ReadFileIfPresent(receiveFolder_ / "SITE0002.BIN") == second);
}

TEST_F(ZmodemSzInteropTest, SlowLinkPauseWorksWithARealSender) {
    const std::string content = RandomBytes(20'000, kSeed + 8);
    Source("FILE0009", content);
    ZmodemFileSink sink(target_);
    ZmodemReceiverOptions options = FastOptions();
    options.slowLink = true;
    options.slowLinkPauseMs = 100; // shortened so the test stays quick; the pause length is unit-tested

    const SzSession session = Run(sink, {}, {"FILE0009"}, options, {});

    EXPECT_EQ(session.result.outcome, ZmodemOutcome::Completed);
    EXPECT_TRUE(test::ReadFileIfPresent(target_) == content);
    // ZRINIT, ZRINIT, ZRPOS, ZRINIT, ZFIN: at least four pauses in a row.
    EXPECT_GE(session.pump.elapsedMs, 400);
}

} // namespace
} // namespace halvane::testing
