// The receiver on a virtual clock, against a scripted sender built from our own encoders.

#include "transfer/crc.h"
#include "transfer/zmodem_receiver.h"
#include "zmodem_test_sender.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>

namespace halvane::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using zmodem::FrameType;
using zmodem::HeaderFormat;

// A fixed seed gives the same bytes on every run, so a failure can be repeated. The low eight bits
// of each draw are kept, which lets any byte value occur, including those that must be escaped.
std::string RandomContent(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (auto& byte : bytes) {
        byte = static_cast<char>(random());
    }
    return bytes;
}

// Holds one receiver with its sink, its output and a clock that moves only when a test moves it. A
// test calls Make first, then Start or OpenFile, feeds bytes built by a ScriptedSender and reads
// the answers with TakeHeaders or TakeTypes. Since time is a plain number, waits of a minute cost
// nothing and deadlines can be checked to the millisecond.
class ZmodemReceiverTest : public ::testing::Test {
protected:
    // Replaces the receiver but leaves the sink, the sent bytes and the clock as they are. A test
    // that runs several sessions resets what it needs itself.
    ZmodemReceiver& Make(ZmodemReceiverOptions options = {}) {
        receiver_ = std::make_unique<ZmodemReceiver>(options, sink_,
                                                     [this](std::string_view bytes) { sent_.append(bytes); });
        return *receiver_;
    }
    void Start() { receiver_->Start(now_); }
    // Passes the current time but does not call Tick, so a deadline that has passed may show only
    // after a Tick.
    void Feed(std::string_view bytes) { receiver_->Feed(bytes, now_); }
    // Splits the stream at arbitrary places, so headers, escapes and check bytes also arrive in
    // two pieces, as they do on a real line.
    void FeedInChunks(std::string_view bytes, unsigned seed) {
        std::mt19937 random(seed);
        std::size_t at = 0;
        while (at < bytes.size()) {
            // From 1 to 300 bytes. The added 1 matters: a size of zero would feed nothing, and a
            // long run of them would stall the loop. The last piece is cut to what is left.
            const std::size_t size = 1 + random() % 300;
            Feed(bytes.substr(at, size));
            at += size;
        }
    }
    // Takes a point in time, not a step; to wait for a while, pass `now_` plus the time.
    void AdvanceTo(std::int64_t ms) {
        now_ = ms;
        receiver_->Tick(now_);
    }
    // Sent headers since the last call.
    std::vector<zmodem::Header> TakeHeaders() {
        // Only output after `taken_` is parsed, so each header is reported once. `taken_` must
        // never be beyond the end of `sent_`, or substr throws; a test that clears `sent_` has to
        // reset it before reading headers again.
        auto headers = SentHeaders(sent_.substr(taken_));
        taken_ = sent_.size();
        return headers;
    }
    // Uses up the headers just as TakeHeaders does. Where a position matters too, call TakeHeaders
    // and read both from its result.
    std::vector<FrameType> TakeTypes() {
        std::vector<FrameType> types;
        for (const auto& header : TakeHeaders()) {
            types.push_back(header.type);
        }
        return types;
    }
    // Brings the session to the point where data is expected at offset 0, with all headers so far
    // consumed. A failed ASSERT leaves only this helper, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    void OpenFile(const ScriptedSender& sender, std::string_view name, std::uint64_t size) {
        Start();
        Feed(sender.FileOffer(name, size));
        ASSERT_THAT(TakeTypes(), ElementsAre(FrameType::RInit, FrameType::RPos));
    }

    // The receiver reports to this very object, so a test can change its replies or failure
    // settings after Make. It is declared before `receiver_` and therefore outlives it.
    RecordingSink sink_;
    std::unique_ptr<ZmodemReceiver> receiver_;
    std::string sent_;
    std::size_t taken_ = 0;
    // Starts at 1000, not 0, so the absolute times in the tests are 1000 plus the wait: a pause of
    // 330 ms ends at 1330.
    std::int64_t now_ = 1000;
};

// One table covers header formats (hex, CRC-16, CRC-32), block sizes and full escaping.
TEST_F(ZmodemReceiverTest, ReceivesAFileInEveryFrameFormatAndBlockSize) {
    struct Case {
        HeaderFormat format;
        std::size_t block;
        bool escapeAll;
    };
    const std::vector<Case> cases = {
        {HeaderFormat::Bin32, 1024, false}, {HeaderFormat::Bin32, 8192, false},
        {HeaderFormat::Bin16, 1024, false}, {HeaderFormat::Bin16, 8192, true},
        {HeaderFormat::Hex, 1024, false},   {HeaderFormat::Bin32, 8192, true},
    };
    // 50,000 is a multiple of neither block size: 48 blocks of 1024 and 6 of 8192 both make
    // 49,152, which leaves 848 bytes for a short last block.
    const std::string content = RandomContent(50'000, 7);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << int(c.format) << " block " << c.block << " escape " << c.escapeAll);
        // All rows share one fixture object, so events, output and read position are cleared
        // together. A `taken_` left over from the row before would point past the emptied `sent_`.
        sink_ = RecordingSink();
        sent_.clear();
        taken_ = 0;
        Make();
        const ScriptedSender sender{c.format, {.escapeAllControls = c.escapeAll}};
        Start();
        // The block size doubles as the seed for the chunk sizes.
        FeedInChunks(sender.WholeFile("FILE0007", content, c.block), c.block);
        // Start sends the first ZRINIT on its own. The last one follows the end of the file and
        // invites the next offer, and our ZFIN answers the sender's.
        EXPECT_THAT(TakeTypes(), ElementsAre(FrameType::RInit, FrameType::RInit, FrameType::RPos,
                                             FrameType::RInit, FrameType::Fin));
        EXPECT_FALSE(receiver_->Finished()); // waiting for "OO"
        Feed("OO");
        ASSERT_TRUE(receiver_->Finished());
        EXPECT_EQ(receiver_->Result().outcome, ZmodemOutcome::Completed);
        EXPECT_EQ(receiver_->Result().filesReceived, 1);
        // Compared inside EXPECT_TRUE so that a failure does not print 50,000 binary bytes twice.
        EXPECT_TRUE(sink_.content == content);
        EXPECT_THAT(sink_.events, ElementsAre("offer FILE0007", "complete 50000", "finished"));
        EXPECT_EQ(sink_.offers.at(0).size, 50'000u);
        EXPECT_EQ(sink_.progress.back(), 50'000u);
    }
}

// The end of file arrives at offset 0, which is where the receiver already stands, so the file is
// complete without a byte of data. Progress must not be a condition for completion.
TEST_F(ZmodemReceiverTest, EmptyFileCompletes) {
    Make();
    const ScriptedSender sender;
    Start();
    Feed(sender.WholeFile("EMPTY", "", 1024));
    Feed("OO");
    EXPECT_EQ(receiver_->Result().outcome, ZmodemOutcome::Completed);
    EXPECT_THAT(sink_.events, ElementsAre("offer EMPTY", "complete 0", "finished"));
}

TEST_F(ZmodemReceiverTest, SlowLinkPausesBeforeEveryHeader) {
    Make({.slowLink = true});
    Start();
    EXPECT_TRUE(sent_.empty());
    // A header that is due at 1000 leaves at 1330. The owner has to wake the receiver at that
    // time, so NextDeadline must report the pause and not only the longer timeouts.
    EXPECT_EQ(receiver_->NextDeadline(), 1330);
    AdvanceTo(1329);
    EXPECT_TRUE(sent_.empty());
    AdvanceTo(1330);
    EXPECT_THAT(TakeTypes(), ElementsAre(FrameType::RInit));

    const ScriptedSender sender;
    // The clock is set without a Tick, so the receiver first learns of the new time from Feed and
    // must count the pause from there.
    now_ = 2000;
    Feed(sender.FileOffer("F", 3));
    EXPECT_TRUE(TakeTypes().empty());
    EXPECT_EQ(receiver_->NextDeadline(), 2330);
    AdvanceTo(2330);
    EXPECT_THAT(TakeTypes(), ElementsAre(FrameType::RPos));

    // Two answers due at once still get a pause each.
    now_ = 3000;
    // The subpacket ending in ZCRCW calls for a ZACK and the ZEOF for a ZRINIT. Both are due at
    // 3000, so the first leaves at 3330 and the second waits for another 330 ms, until 3660.
    Feed(sender.DataFrame(0, "abc", 1024, zmodem::kCrcW) + sender.Eof(3));
    AdvanceTo(3330);
    EXPECT_THAT(TakeTypes(), ElementsAre(FrameType::Ack));
    AdvanceTo(3659);
    EXPECT_TRUE(TakeTypes().empty());
    AdvanceTo(3660);
    EXPECT_THAT(TakeTypes(), ElementsAre(FrameType::RInit));

    // The wait for "OO" starts only when our ZFIN has actually left.
    now_ = 4000;
    Feed(sender.Fin());
    AdvanceTo(4330);
    EXPECT_THAT(TakeTypes(), ElementsAre(FrameType::Fin));
    // ZFIN was due at 4000 and left at 4330, so the 500 ms run until 4830. Counted from 4000 they
    // would be over at 4500, and a slow link would lose most of its wait.
    AdvanceTo(4829);
    EXPECT_FALSE(receiver_->Finished());
    AdvanceTo(4830);
    EXPECT_TRUE(receiver_->Finished());
    EXPECT_EQ(sink_.content, "abc");
}

TEST_F(ZmodemReceiverTest, DamagedSubpacketAsksForResendFromLastGoodOffset) {
    Make();
    const ScriptedSender sender;
    const std::string content = RandomContent(5 * 1024, 3);
    ASSERT_NO_FATAL_FAILURE(OpenFile(sender, "F", content.size()));

    // Damage a byte inside the fourth subpacket: the first three are kept.
    std::string frame = sender.Header(FrameType::Data, 0);
    // Five subpackets of 1024 bytes in one data frame. ZCRCG means that more follow without an
    // answer; only the last one closes the frame, with ZCRCE.
    for (std::size_t i = 0; i < 5; ++i) {
        std::string subpacket =
            sender.Subpacket(content.substr(i * 1024, 1024), i == 4 ? zmodem::kCrcE : zmodem::kCrcG);
        if (i == 3) {
            // The index counts encoded bytes. The flipped bit may hit plain data or half of an
            // escape, and either way the subpacket must fail.
            subpacket[700] ^= 0x01;
        }
        frame += subpacket;
    }
    Feed(frame);
    const auto headers = TakeHeaders();
    // The intact fifth subpacket came in the same call right after the damaged one. It must be
    // dropped in silence: storing it would leave a gap, and answering it would add a second
    // request.
    ASSERT_EQ(headers.size(), 1u);
    EXPECT_EQ(headers[0].type, FrameType::RPos);
    // Three whole subpackets of 1024 bytes were kept.
    EXPECT_EQ(headers[0].Position(), 3072u);
    EXPECT_EQ(sink_.content, content.substr(0, 3072));

    // The stale ZEOF of the old stream is ignored; the restart completes the file.
    Feed(sender.Eof(5120));
    EXPECT_TRUE(TakeTypes().empty());
    // The same ZEOF at 5120 that was ignored before now counts, because the data has reached that
    // offset.
    Feed(sender.DataFrame(3072, content.substr(3072), 1024) + sender.Eof(5120));
    EXPECT_THAT(TakeTypes(), ElementsAre(FrameType::RInit));
    EXPECT_TRUE(sink_.content == content);
}

TEST_F(ZmodemReceiverTest, DroppedByteAndOverlongSubpacketAreCaught) {
    Make();
    const ScriptedSender sender;
    const std::string content = RandomContent(3000, 4);
    ASSERT_NO_FATAL_FAILURE(OpenFile(sender, "F", content.size()));
    std::string frame = sender.DataFrame(0, content, 1000);
    // The header and the first subpacket take up a little over 1000 encoded bytes, so index 1500
    // lies well inside the second.
    frame.erase(frame.begin() + 1500); // lost in the second subpacket
    Feed(frame);
    auto headers = TakeHeaders();
    ASSERT_EQ(headers.size(), 1u);
    // Only the first 1000 bytes had passed their CRC before the loss.
    EXPECT_EQ(headers[0].Position(), 1000u);

    // A subpacket over 8 KB is refused the same way.
    Feed(sender.DataFrame(1000, RandomContent(ZmodemReceiver::kMaxSubpacket + 1, 5),
                          ZmodemReceiver::kMaxSubpacket + 1));
    // The second frame starts at the offset we asked for and has no damaged byte, so the CRC has
    // nothing to object to. Without a limit on length, a lost frame end could make the receiver
    // collect data without bound.
    headers = TakeHeaders();
    ASSERT_EQ(headers.size(), 1u);
    EXPECT_EQ(headers[0].type, FrameType::RPos);
    EXPECT_EQ(headers[0].Position(), 1000u);
    EXPECT_EQ(sink_.content.size(), 1000u);
}

// Answering every damaged or stale frame of the old stream would make the sender restart
// again for each, and the restarts would feed on themselves.
TEST_F(ZmodemReceiverTest, OutstandingRepositionIsNotRepeatedForTheOldStream) {
    // The request below is sent at 1000, so with this interval it may be repeated at 11,000 and
    // not before.
    Make({.retryIntervalMs = 10'000});
    const ScriptedSender sender;
    ASSERT_NO_FATAL_FAILURE(OpenFile(sender, "F", 8192));
    std::string frame = sender.DataFrame(0, std::string(2048, 'a'), 1024);
    frame[frame.size() - 3] ^= 0x02; // damage the CRC of the second subpacket
    Feed(frame);
    // The first subpacket was stored, so the request names its end and not the start of the frame.
    EXPECT_THAT(TakeHeaders(), ElementsAre(zmodem::Header::WithPosition(FrameType::RPos, 1024)));

    std::string damagedHeader = sender.Header(FrameType::Data, 1024);
    damagedHeader[5] ^= 0x10;
    // Runs from 2000 to 10,000, so our request is 9 s old in the last round and still counts as
    // pending.
    for (int second = 1; second < 10; ++second) {
        now_ += 1000;
        // Each round brings three things that would call for an answer on their own: data at a
        // wrong offset, a damaged header and a ZEOF ahead of the data.
        Feed(sender.DataFrame(4096, std::string(1024, 'b'), 1024) + damagedHeader + sender.Eof(8192));
        // Tick comes after Feed so that the deadlines are checked with the latest input taken into
        // account. Incoming bytes alone must not cause a repeat, nor may they put it off for ever.
        receiver_->Tick(now_);
    }
    EXPECT_TRUE(TakeHeaders().empty());
    // The old stream keeps coming, but our request is 10 s old: ask again.
    now_ += 1000;
    Feed(sender.DataFrame(6144, std::string(1024, 'c'), 1024));
    receiver_->Tick(now_);
    EXPECT_THAT(TakeHeaders(), ElementsAre(zmodem::Header::WithPosition(FrameType::RPos, 1024)));
    // The 7168 bytes from 1024 on fill the file up to 8192, so the restart is accepted and the
    // ZEOF fits.
    Feed(sender.DataFrame(1024, std::string(7168, 'd'), 1024) + sender.Eof(8192));
    // No 'b' or 'c' from the stale frames may have reached the sink.
    EXPECT_EQ(sink_.content, std::string(1024, 'a') + std::string(7168, 'd'));
    EXPECT_THAT(TakeTypes(), ElementsAre(FrameType::RInit));
}

// CRC-16 comes back to zero after a subpacket's own check bytes, so two subpackets whose
// separating ZDLE was lost would pass as one, with three stray bytes inside.
TEST_F(ZmodemReceiverTest, Crc16SubpacketsMergedByALostZdleAreRefused) {
    Make();
    // The default sender is not used because the test depends on the CRC-16 frame format.
    const ScriptedSender sender{HeaderFormat::Bin16};
    const std::string content = RandomContent(2048, 11);
    ASSERT_NO_FATAL_FAILURE(OpenFile(sender, "F", content.size()));
    std::string first = sender.Subpacket(content.substr(0, 1024), zmodem::kCrcG);
    // Searching from the back finds the true end marker, as only the check bytes come after it.
    // Just the ZDLE is removed; the 'i' stays and turns into data.
    first.erase(first.rfind("\x18i"), 1); // lose the ZDLE before the end letter
    Feed(sender.Header(FrameType::Data, 0) + first + sender.Subpacket(content.substr(1024), zmodem::kCrcE));
    // The request goes back to 0, not to 1024: the first subpacket was never seen to end, so none
    // of its bytes had been stored. The merged one has 1024 + 3 + 1024 = 2051 bytes, too few for
    // the length limit to catch it.
    EXPECT_THAT(TakeHeaders(), ElementsAre(zmodem::Header::WithPosition(FrameType::RPos, 0)));
    EXPECT_TRUE(sink_.content.empty());
    Feed(sender.DataFrame(0, content, 1024) + sender.Eof(2048));
    EXPECT_TRUE(sink_.content == content);
}

// Real file data can contain the mark of a merge by chance. Refusing it each time would make such
// a file impossible to transfer, so the receiver asks once and accepts the same data when it comes
// back unchanged.
TEST_F(ZmodemReceiverTest, Crc16DataThatOnlyLooksMergedIsTakenWhenItComesAgain) {
    Make();
    const ScriptedSender sender{HeaderFormat::Bin16};
    std::string content = "data";
    // The end letter goes in before the CRC is computed, since the mark consists of data, letter
    // and a CRC over both.
    content.push_back(static_cast<char>(zmodem::kCrcW));
    // A view into `content`, to be used before the string grows again: appending may move its
    // buffer and leave the span dangling.
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(content.data()), content.size());
    const std::uint16_t crc = Crc16Update(0, bytes);
    content += {static_cast<char>(crc >> 8), static_cast<char>(crc & 0xff)};
    content += "more data";
    ASSERT_NO_FATAL_FAILURE(OpenFile(sender, "F", content.size()));
    Feed(sender.DataFrame(0, content, 1024));
    // The first delivery is refused although its CRC is right.
    EXPECT_THAT(TakeTypes(), ElementsAre(FrameType::RPos));
    Feed(sender.DataFrame(0, content, 1024) + sender.Eof(static_cast<std::uint32_t>(content.size())));
    EXPECT_THAT(TakeTypes(), ElementsAre(FrameType::RInit));
    EXPECT_EQ(sink_.content, content);
}

TEST_F(ZmodemReceiverTest, DataHeaderAtWrongOffsetIsAnsweredWithOurOffset) {
    Make();
    const ScriptedSender sender;
    ASSERT_NO_FATAL_FAILURE(OpenFile(sender, "F", 100));
    // The receiver holds nothing yet, so data from 40 on would leave a gap. The frame is intact,
    // which shows that the offset in the header is checked as well as the CRC.
    Feed(sender.DataFrame(40, std::string(60, 'x'), 1024));
    const auto headers = TakeHeaders();
    ASSERT_EQ(headers.size(), 1u);
    EXPECT_EQ(headers[0].type, FrameType::RPos);
    EXPECT_EQ(headers[0].Position(), 0u);
    EXPECT_TRUE(sink_.content.empty());
}

TEST_F(ZmodemReceiverTest, AcknowledgesZcrcqAndZcrcwWithThePosition) {
    Make();
    const ScriptedSender sender;
    ASSERT_NO_FATAL_FAILURE(OpenFile(sender, "F", 30));
    Feed(sender.Header(FrameType::Data, 0) + sender.Subpacket("0123456789", zmodem::kCrcQ) +
         sender.Subpacket("abcdefghij", zmodem::kCrcG) + sender.Subpacket("ABCDEFGHIJ", zmodem::kCrcW));
    const auto headers = TakeHeaders();
    ASSERT_EQ(headers.size(), 2u);
    // The position is the end of the subpacket being acknowledged. ZCRCQ ends at 10 and the frame
    // goes on; ZCRCG ends at 20 and gets no answer; ZCRCW ends at 30 and the sender waits for us.
    EXPECT_EQ(headers[0], zmodem::Header::WithPosition(FrameType::Ack, 10));
    EXPECT_EQ(headers[1], zmodem::Header::WithPosition(FrameType::Ack, 30));
    EXPECT_EQ(sink_.content, "0123456789abcdefghijABCDEFGHIJ");
}

TEST_F(ZmodemReceiverTest, AttentionStringPrecedesEveryReposition) {
    Make();
    const ScriptedSender sender;
    Start();
    // The information subpacket holds six bytes, 03 dd 'A' 'T' 'T' 00, and the zero ends the
    // string. The literal is split because 'A' would otherwise be read as part of \xdd.
    Feed(sender.Header(zmodem::Header::WithFlags(FrameType::SInit, 0)) +
         sender.Subpacket(std::string("\x03\xdd"
                                      "ATT\0",
                                      6),
                          zmodem::kCrcW));
    EXPECT_THAT(TakeTypes(), ElementsAre(FrameType::RInit, FrameType::Ack));
    Feed(sender.FileOffer("F", 10));
    // The attention bytes are not a header and would not show in TakeHeaders, so the raw output
    // from this point on is compared.
    const std::size_t before = sent_.size();
    // Offset 5 when 0 is expected is the simplest way to force a ZRPOS.
    Feed(sender.DataFrame(5, "xxxxx", 1024));
    // The break request (0xdd) cannot be honoured and is left out.
    EXPECT_EQ(sent_.substr(before, 4), "\x03"
                                       "ATT");
    EXPECT_EQ(sent_.substr(before + 4, 4), "**\x18"
                                           "B");
}

TEST_F(ZmodemReceiverTest, SilenceRepeatsTheRequestThenGivesUp) {
    Make({.retryIntervalMs = 10'000, .maxErrors = 3});
    const ScriptedSender sender;
    ASSERT_NO_FATAL_FAILURE(OpenFile(sender, "F", 4096));
    // ZCRCG promises more data, and then nothing comes.
    Feed(sender.DataFrame(0, std::string(1024, 'a'), 1024, zmodem::kCrcG));
    for (int repeat = 1; repeat <= 3; ++repeat) {
        // One millisecond short of the interval nothing may be sent; the next step reaches it.
        // Each repeat starts a new full interval.
        AdvanceTo(now_ + 9'999);
        EXPECT_TRUE(TakeTypes().empty());
        AdvanceTo(now_ + 1);
        const auto headers = TakeHeaders();
        ASSERT_EQ(headers.size(), 1u);
        EXPECT_EQ(headers[0], zmodem::Header::WithPosition(FrameType::RPos, 1024));
    }
    // Three repeats were allowed, so the fourth interval of silence ends the session instead of
    // sending a fourth ZRPOS.
    AdvanceTo(now_ + 10'000);
    ASSERT_TRUE(receiver_->Finished());
    EXPECT_EQ(receiver_->Result().outcome, ZmodemOutcome::Failed);
    EXPECT_THAT(receiver_->Result().reason, HasSubstr("Too many"));
    EXPECT_TRUE(EndsWithCancelSequence(sent_));
    // The open file is given up before the session reports its end, so the sink can remove it
    // first.
    EXPECT_THAT(sink_.events, ElementsAre("offer F", "abandoned", "finished"));
}

TEST_F(ZmodemReceiverTest, WithoutASenderTheHandshakeEndsAfterItsWait) {
    Make({.retryIntervalMs = 10'000, .giveUpAfterMs = 60'000});
    Start();
    // Ends at 60,000, which is 59 s after the start at 1000. Steps of a second let each retry fall
    // due on a Tick.
    for (int second = 1; second <= 59; ++second) {
        AdvanceTo(1000 + second * 1000);
    }
    EXPECT_FALSE(receiver_->Finished());
    // ZRINIT at the start and again every 10 s of silence.
    EXPECT_EQ(TakeTypes(), std::vector<FrameType>(6, FrameType::RInit));
    // A sixth repeat and the end of the wait both fall due at 61,000; giving up must win.
    AdvanceTo(61'000);
    ASSERT_TRUE(receiver_->Finished());
    EXPECT_EQ(receiver_->Result().outcome, ZmodemOutcome::Failed);
    EXPECT_EQ(receiver_->Result().reason, "No Zmodem sender answered within 60 s");
}

TEST_F(ZmodemReceiverTest, EndlessGarbageDoesNotKeepTheSessionAlive) {
    Make({.giveUpAfterMs = 60'000});
    const ScriptedSender sender;
    ASSERT_NO_FATAL_FAILURE(OpenFile(sender, "F", 100));
    const std::string noise = RandomContent(500, 9);
    // The bound on the clock ends the loop if the receiver never gives up, so the test fails
    // instead of hanging.
    while (!receiver_->Finished() && now_ < 200'000) {
        now_ += 100;
        Feed(noise);
        receiver_->Tick(now_);
    }
    ASSERT_TRUE(receiver_->Finished());
    // The session began at 1000 and the limit is 60 s. One step of 100 ms is allowed on top
    // because time is checked only once per round.
    EXPECT_LE(now_, 61'000 + 100);
    EXPECT_EQ(receiver_->Result().outcome, ZmodemOutcome::Failed);
    EXPECT_THAT(sink_.events.back(), "finished");
    EXPECT_THAT(sink_.events, ::testing::Contains("abandoned"));
}

TEST_F(ZmodemReceiverTest, FiveCansFromTheSenderEndTheSession) {
    Make();
    const ScriptedSender sender;
    ASSERT_NO_FATAL_FAILURE(OpenFile(sender, "F", 4096));
    std::string frame = sender.DataFrame(0, std::string(4096, 'z'), 1024);
    // The cut lies in the middle of a subpacket. CAN and ZDLE are the same byte, 0x18, so the
    // receiver has to notice the run of five while it is decoding escapes.
    Feed(frame.substr(0, 2500) + std::string(5, '\x18'));
    ASSERT_TRUE(receiver_->Finished());
    EXPECT_EQ(receiver_->Result().outcome, ZmodemOutcome::Failed);
    EXPECT_EQ(receiver_->Result().reason, "The sender cancelled the transfer");
    EXPECT_THAT(sink_.events, ElementsAre("offer F", "abandoned", "finished"));
    // The sender has gone, so no header is sent after the cancel.
    EXPECT_TRUE(TakeTypes().empty());
    // Four CANs are not a cancel.
    sink_ = RecordingSink();
    Make();
    ASSERT_NO_FATAL_FAILURE(OpenFile(sender, "G", 10));
    // After four CANs a normal frame follows. The run must be forgotten, and the bytes before the
    // header must not count as damage.
    Feed(std::string(4, '\x18') + sender.DataFrame(0, "0123456789", 1024) + sender.Eof(10));
    EXPECT_THAT(sink_.events, ElementsAre("offer G", "complete 10"));
}

TEST_F(ZmodemReceiverTest, SenderAbortFramesEndTheSessionWithTheirReason) {
    const std::vector<std::pair<FrameType, std::string>> cases = {
        {FrameType::Can, "The sender cancelled the transfer"},
        {FrameType::Abort, "The sender aborted the session"},
        {FrameType::FErr, "The sender reported a file error"},
        {FrameType::Command, "The sender asked to run a command; refused"},
    };
    // The sent bytes run on from case to case. That works because OpenFile looks only at new
    // headers, and it would fail if the session before had sent one after its end.
    for (const auto& [type, reason] : cases) {
        sink_ = RecordingSink();
        Make();
        const ScriptedSender sender;
        ASSERT_NO_FATAL_FAILURE(OpenFile(sender, "F", 100));
        Feed(sender.Header(type, 0));
        ASSERT_TRUE(receiver_->Finished());
        EXPECT_EQ(receiver_->Result().outcome, ZmodemOutcome::Failed);
        EXPECT_EQ(receiver_->Result().reason, reason);
        EXPECT_THAT(sink_.events, ElementsAre("offer F", "abandoned", "finished"));
    }
}

TEST_F(ZmodemReceiverTest, OwnCancelSendsCancelSequenceAndDropsTheFile) {
    Make();
    const ScriptedSender sender;
    ASSERT_NO_FATAL_FAILURE(OpenFile(sender, "F", 4096));
    Feed(sender.DataFrame(0, std::string(1024, 'q'), 1024, zmodem::kCrcG));
    // The data frame is still open at this point, so cancelling must not wait for the end of a
    // frame or a subpacket.
    receiver_->Cancel(now_);
    ASSERT_TRUE(receiver_->Finished());
    EXPECT_TRUE(EndsWithCancelSequence(sent_));
    EXPECT_EQ(receiver_->Result().outcome, ZmodemOutcome::Cancelled);
    EXPECT_THAT(sink_.events, ElementsAre("offer F", "abandoned", "finished"));
    // Nothing more happens afterwards.
    const std::size_t sentBefore = sent_.size();
    // The data continues at exactly the right offset, so only the finished state can keep it out.
    Feed(sender.DataFrame(1024, "more", 1024));
    AdvanceTo(now_ + 100'000);
    EXPECT_EQ(sent_.size(), sentBefore);
    // The end is reported to the sink once, even though input and time keep coming.
    EXPECT_EQ(sink_.results.size(), 1u);
}

TEST_F(ZmodemReceiverTest, FinishWaitsOnlyBrieflyForOverAndOut) {
    Make({.finishWaitMs = 500});
    const ScriptedSender sender;
    Start();
    Feed(sender.WholeFile("F", "data", 1024));
    // Our ZFIN left at 1000, so the wait is still running at 1499.
    AdvanceTo(now_ + 499);
    EXPECT_FALSE(receiver_->Finished());
    // A repeated ZFIN (ours was lost) is answered again.
    Feed(sender.Fin());
    EXPECT_EQ(TakeTypes().back(), FrameType::Fin);
    // The second ZFIN went out at 1499, and the full wait is granted from there. The missing "OO"
    // does not spoil the result, since the file was already stored.
    AdvanceTo(now_ + 500);
    ASSERT_TRUE(receiver_->Finished());
    EXPECT_EQ(receiver_->Result().outcome, ZmodemOutcome::Completed);
}

TEST_F(ZmodemReceiverTest, SkippedAndRefusedOffers) {
    Make();
    const ScriptedSender sender;
    sink_.reply = ZmodemOfferReply::Skip();
    Start();
    Feed(sender.FileOffer("UNWANTED", 10));
    // ZSKIP takes the place of ZRPOS, and the session stays open for further offers.
    EXPECT_THAT(TakeTypes(), ElementsAre(FrameType::RInit, FrameType::Skip));
    EXPECT_FALSE(receiver_->Finished());
    Feed(sender.Fin());
    Feed("OO");
    EXPECT_EQ(receiver_->Result().outcome, ZmodemOutcome::Completed);
    // A session in which all files were skipped counts as completed, with no files received.
    EXPECT_EQ(receiver_->Result().filesReceived, 0);

    sink_ = RecordingSink();
    // Unlike a skip, a refusal ends the whole session, and the sink's text becomes its reason.
    sink_.reply = ZmodemOfferReply::Refuse("Cannot create X: Permission denied");
    // Emptied so that the cancel sequence checked below can only come from the new receiver.
    sent_.clear();
    Make();
    Start();
    Feed(sender.FileOffer("F", 10));
    ASSERT_TRUE(receiver_->Finished());
    EXPECT_EQ(receiver_->Result().reason, "Cannot create X: Permission denied");
    EXPECT_TRUE(EndsWithCancelSequence(sent_));
}

TEST_F(ZmodemReceiverTest, StorageFailureCancelsTheTransferWithTheSinksReason) {
    Make();
    const ScriptedSender sender;
    sink_.failWritesFrom = 2048;
    ASSERT_NO_FATAL_FAILURE(OpenFile(sender, "F", 4096));
    Feed(sender.DataFrame(0, std::string(4096, 'w'), 1024));
    ASSERT_TRUE(receiver_->Finished());
    EXPECT_EQ(receiver_->Result().outcome, ZmodemOutcome::Failed);
    EXPECT_EQ(receiver_->Result().reason, "Disk full");
    EXPECT_TRUE(EndsWithCancelSequence(sent_));
    // All four subpackets came in one call, yet there is a single "write failed": the receiver
    // must stop decoding at once and hand nothing more to the sink.
    EXPECT_THAT(sink_.events, ElementsAre("offer F", "write failed", "abandoned", "finished"));

    // A file that cannot be made final fails the session too.
    sink_ = RecordingSink();
    sink_.completeStatus = ZmodemSinkStatus::Failure("Cannot store F: No space left on device");
    Make();
    Start();
    Feed(sender.WholeFile("F", "abc", 1024));
    ASSERT_TRUE(receiver_->Finished());
    // The sink's reason must survive although the rest of the session, the sender's ZFIN included,
    // was in the same call.
    EXPECT_EQ(receiver_->Result().reason, "Cannot store F: No space left on device");
}

TEST_F(ZmodemReceiverTest, SessionEndingMidFileIsAFailure) {
    Make();
    const ScriptedSender sender;
    ASSERT_NO_FATAL_FAILURE(OpenFile(sender, "F", 100));
    // 50 of the 100 bytes and then ZFIN, with no ZEOF between them.
    Feed(sender.DataFrame(0, std::string(50, 'h'), 1024) + sender.Fin());
    // The sender still gets its ZFIN so that it can finish; the failure shows only in the result.
    EXPECT_EQ(TakeTypes().back(), FrameType::Fin);
    Feed("OO");
    ASSERT_TRUE(receiver_->Finished());
    EXPECT_EQ(receiver_->Result().outcome, ZmodemOutcome::Failed);
    EXPECT_THAT(receiver_->Result().reason, HasSubstr("before the file was complete"));
    EXPECT_THAT(sink_.events, ElementsAre("offer F", "abandoned", "finished"));
}

TEST_F(ZmodemReceiverTest, RepeatedOfferIsNotOfferedTwice) {
    Make();
    const ScriptedSender sender;
    ASSERT_NO_FATAL_FAILURE(OpenFile(sender, "F", 3));
    Feed(sender.FileOffer("F", 3)); // our ZRPOS got lost
    // The answer is the position again, which works as a second copy of the lost one. Asking the
    // sink twice could create or choose the file anew.
    EXPECT_THAT(TakeTypes(), ElementsAre(FrameType::RPos));
    Feed(sender.DataFrame(0, "xyz", 1024) + sender.Eof(3));
    EXPECT_THAT(sink_.events, ElementsAre("offer F", "complete 3"));
}

TEST_F(ZmodemReceiverTest, DamagedOfferOrHeaderIsAnsweredWithNak) {
    Make();
    const ScriptedSender sender;
    Start();
    std::string offer = sender.FileOffer("FILE0001", 10);
    offer[offer.size() - 8] ^= 0x20; // inside the information subpacket
    Feed(offer);
    // With no file open there is no offset to go back to, so the answer is ZNAK and not ZRPOS.
    EXPECT_THAT(TakeTypes(), ElementsAre(FrameType::RInit, FrameType::Nak));
    EXPECT_TRUE(sink_.offers.empty());
    std::string header = sender.FileOffer("FILE0001", 10);
    header[4] ^= 0x01; // inside the header
    Feed(header);
    // The information subpacket behind the damaged header arrives too. It belongs to no known
    // frame and must not bring a second ZNAK.
    EXPECT_THAT(TakeTypes(), ElementsAre(FrameType::Nak));
    Feed(sender.FileOffer("FILE0001", 10));
    EXPECT_THAT(TakeTypes(), ElementsAre(FrameType::RPos));
}

TEST_F(ZmodemReceiverTest, SendersNakIsAnsweredWithOurLastRequestNeverWithANak) {
    // A sender waiting for ZRINIT after its ZEOF answers our NAK with a NAK of its own;
    // answering that with a NAK again would ping-pong until the error limit.
    Make();
    const ScriptedSender sender;
    ASSERT_NO_FATAL_FAILURE(OpenFile(sender, "F", 3));
    // Completes the file, which makes ZRINIT our last request; the rounds below expect it again.
    Feed(sender.DataFrame(0, "xyz", 1024) + sender.Eof(3));
    EXPECT_THAT(TakeTypes(), ElementsAre(FrameType::RInit));
    std::string damaged = sender.Header(FrameType::RQInit, 0);
    damaged[4] ^= 0x01;
    for (int round = 0; round < 3; ++round) {
        Feed(damaged);
        EXPECT_THAT(TakeTypes(), ElementsAre(FrameType::Nak));
        // Our most recent header was a ZNAK, so repeating simply the last header sent would be
        // wrong here.
        Feed(sender.Header(FrameType::Nak, 3));
        EXPECT_THAT(TakeTypes(), ElementsAre(FrameType::RInit));
    }
    // After three rounds of errors the session still ends in the normal way.
    Feed(sender.Header(FrameType::Fin, 0));
    EXPECT_THAT(TakeTypes(), ElementsAre(FrameType::Fin));
}

TEST_F(ZmodemReceiverTest, ControlFramesGetTheirAnswers) {
    Make();
    const ScriptedSender sender;
    Start();
    // Drops the ZRINIT from Start, so the list below holds just the four answers.
    TakeHeaders();
    Feed(sender.Header(FrameType::RQInit, 0));
    // The four bytes of the challenge must come back unchanged in the ZACK; that is how the sender
    // knows that we read it.
    Feed(sender.Header({FrameType::Challenge, {1, 2, 3, 4}}));
    Feed(sender.Header(FrameType::FreeCnt, 0));
    Feed(sender.Header(FrameType::Nak, 0)); // repeat our last header
    // The last two entries are equal because the ZNAK repeats the header sent just before, the
    // ZACK for the free space query.
    EXPECT_THAT(TakeHeaders(), ElementsAre(zmodem::Header::WithFlags(FrameType::RInit, 0x23),
                                           zmodem::Header{FrameType::Ack, {1, 2, 3, 4}},
                                           zmodem::Header::WithPosition(FrameType::Ack, 0),
                                           zmodem::Header::WithPosition(FrameType::Ack, 0)));
}

// 0x23 without the bit 0x20 is 0x03. That bit tells the sender that CRC-32 frames are understood;
// with it missing, the sender has to stay with CRC-16.
TEST_F(ZmodemReceiverTest, Crc16OnlyReceiverDoesNotOfferCrc32) {
    Make({.crc32 = false});
    Start();
    EXPECT_THAT(TakeHeaders(), ElementsAre(zmodem::Header::WithFlags(FrameType::RInit, 0x03)));
}

} // namespace
} // namespace halvane::testing
