// An instrument left sending by a PC that went away in the middle of an upload: the next
// connection hears Zmodem frames instead of a prompt, cancels the transfer and reaches
// the instrument, on the virtual clock.

#include "protocol/instrument_session.h"
#include "protocol/virtual_clock.h"
#include "protocol/zmodem_frame_spotter.h"
#include "sim/instrument_factory.h"
#include "support/model_link.h"
#include "upload_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

namespace halvane::testing {
namespace {

// The sender of a transfer whose receiver has gone: after its data it repeats ZEOF every
// `gapMs` (as sz does) until it hears a run of CAN or has tried `repeats` times; then the
// instrument is at its prompt again. While it sends, the instrument hears nothing else.
class StraySenderModel final : public sim::InstrumentModel {
public:
    StraySenderModel(sim::InstrumentModel& inner, std::int64_t firstHeaderMs, std::int64_t gapMs, int repeats,
                     bool hearsCancel = true)
        : sending(repeats > 0), inner_(inner), nextHeaderMs_(firstHeaderMs), gapMs_(gapMs), repeats_(repeats),
          hearsCancel_(hearsCancel) {}

    bool sending;
    int headersSent = 0;
    std::string heardWhileSending;
    std::optional<std::int64_t> stoppedAtMs;

    void Receive(std::string_view bytes, int pcBaud, std::int64_t nowMs) override {
        if (sending) {
            heardWhileSending += bytes;
            if (hearsCancel_ && heardWhileSending.find(std::string(5, '\x18')) != std::string::npos) {
                Stop(nowMs);
            }
            return;
        }
        inner_.Receive(bytes, pcBaud, nowMs);
    }
    void Advance(std::int64_t nowMs) override {
        inner_.Advance(nowMs);
        if (sending && nowMs >= nextHeaderMs_) {
            if (headersSent == repeats_) {
                Stop(nowMs);
                return;
            }
            ScriptedSender sender;
            sender.format = zmodem::HeaderFormat::Hex;
            pending_ += sender.Eof(4096);
            ++headersSent;
            nextHeaderMs_ += gapMs_;
        }
    }
    std::string TakeOutput(std::int64_t nowMs) override {
        std::string out = inner_.TakeOutput(nowMs);
        out += pending_;
        pending_.clear();
        return out;
    }
    std::optional<std::int64_t> NextEventTime() const override {
        std::optional<std::int64_t> next = inner_.NextEventTime();
        if (sending) {
            next = next ? std::min(*next, nextHeaderMs_) : nextHeaderMs_;
        }
        if (!pending_.empty()) {
            next = 0;
        }
        return next;
    }
    int BaudRate() const override { return inner_.BaudRate(); }

private:
    void Stop(std::int64_t nowMs) {
        sending = false;
        stoppedAtMs = nowMs;
    }

    sim::InstrumentModel& inner_;
    std::int64_t nextHeaderMs_;
    std::int64_t gapMs_;
    int repeats_;
    bool hearsCancel_;
    std::string pending_;
};

sim::BuiltInstrument Build() {
    sim::InstrumentRecipe recipe;
    recipe.preset = "ctd";
    recipe.loggerFiles = 1;
    std::string error;
    auto built = sim::BuildInstrument(recipe, error);
    if (!built) {
        throw std::runtime_error(error);
    }
    return std::move(*built);
}

struct Connection {
    Connection(std::int64_t firstHeaderMs, std::int64_t gapMs, int repeats, bool hearsCancel)
        : stray(*built.instrument, firstHeaderMs, gapMs, repeats, hearsCancel) {
        state.Config.BaudRate = built.instrument->BaudRate();
        link.SetBaudRate(state.Config.BaudRate);
    }

    sim::BuiltInstrument built = Build();
    StraySenderModel stray;
    VirtualClock clock;
    ModelLink link{clock, stray};
    InstrumentState state;
    ScriptedUi ui;
    StopToken stop; // the operator's stop, as the operations own it
    ProtocolEngine engine{state, clock, clock, link, ui, clock, stop};
    InstrumentSession session{engine};
};

TEST(StrayTransfer, ZmodemFramesInsteadOfAPromptAreCancelledAndTheInstrumentIsReachedAsAlways) {
    // The same instrument at its prompt (no transfer left): what a connection sends to it.
    Connection control(0, 10000, 0, true);
    const ConnectResult plain = control.session.Communicate();
    ASSERT_TRUE(plain.Connected());
    EXPECT_FALSE(plain.strayTransferCancelled);
    EXPECT_EQ(control.link.WrittenText().find('\x18'), std::string::npos);

    // Left sending: the first header comes 3 s into the interrupt, then one every 10 s for
    // 100 s, as sz does after its data.
    Connection left(3000, 10000, 10, true);
    const ConnectResult connected = left.session.Communicate();
    ASSERT_TRUE(connected.Connected());
    EXPECT_TRUE(connected.strayTransferCancelled);
    ASSERT_TRUE(left.stray.stoppedAtMs.has_value());
    EXPECT_EQ(left.stray.headersSent, 1); // cancelled at the first frames, not waited out
    EXPECT_LT(*left.stray.stoppedAtMs, 6000);
    EXPECT_THAT(left.ui.status0, ::testing::Contains("A file transfer was still running: cancelling it"));
    // The cancel sequence goes out once, and after it the instrument hears exactly what
    // it hears from any connection.
    const std::string written = left.link.WrittenText();
    const std::size_t cancel = written.find(kZmodemCancelSequence);
    ASSERT_NE(cancel, std::string::npos);
    EXPECT_EQ(written.find(kZmodemCancelSequence, cancel + 1), std::string::npos);
    EXPECT_EQ(written.substr(cancel + kZmodemCancelSequence.size()), control.link.WrittenText());
    EXPECT_EQ(written.substr(0, cancel).find('\x18'), std::string::npos);
    EXPECT_EQ(left.state.Config.SerialNo, control.state.Config.SerialNo);
}

TEST(StrayTransfer, ASenderThatIgnoresTheCancelEndsTheInterruptInBoundedTimeAndIsNamed) {
    Connection left(1000, 2000, 1000000, false);
    const std::int64_t start = left.clock.NowMs();
    const ConnectResult result = left.session.Communicate();
    EXPECT_FALSE(result.Interrupted());
    EXPECT_TRUE(result.strayTransferCancelled);
    // Three cancels, each giving the instrument its 15 s again, then the interrupt's own limit.
    EXPECT_LT(left.clock.NowMs() - start, 120000);
    const std::string written = left.link.WrittenText();
    std::size_t cancels = 0;
    for (std::size_t at = written.find(kZmodemCancelSequence); at != std::string::npos;
         at = written.find(kZmodemCancelSequence, at + 1)) {
        ++cancels;
    }
    EXPECT_EQ(cancels, 3u);
}

TEST(StrayTransfer, FramesAreToldApartFromRepliesAcrossChunks) {
    ZmodemFrameSpotter spotter;
    spotter.Feed("ERROR\r\n>#032\r\nKORVA * 1.0\r\n");
    EXPECT_FALSE(spotter.Heard());
    spotter.Feed("**");
    spotter.Feed("\x18");
    EXPECT_FALSE(spotter.Heard());
    spotter.Feed("B0b00001000");
    EXPECT_TRUE(spotter.Heard());
    spotter.Reset();
    spotter.Feed(std::string("*\x18"
                             "C",
                             3));
    EXPECT_TRUE(spotter.Heard());
}

} // namespace
} // namespace halvane::testing
