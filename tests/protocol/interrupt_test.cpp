// Interrupting a running or sleeping instrument, telling its family, and the baud search.

#include <gtest/gtest.h>

#include <algorithm>

#include "engine_fixture.h"

namespace halvane::test {
namespace {

TEST(Interrupt, EmptyLineThenErrorIsAnAcknowledgementAndIdentifiesTheFamily) {
    EngineFixture f;
    ScriptFamilyACtd(f.instrument); // answers "#" with "\r\nERROR\r\n>"
    f.state.Config.SetPressureTare = 1;

    EXPECT_TRUE(f.engine.InterruptInstrument(AfterInterrupt::Identify));
    EXPECT_EQ(f.state.Link.InterruptAcknowledged, 1);
    EXPECT_TRUE(f.ui.Showed(0, "Interrupted Instrument"));
    // A family-A instrument refuses "$CODE" twice; "#032" then tells the family.
    EXPECT_EQ(f.instrument.Count("$CODE"), 2);
    EXPECT_EQ(f.instrument.Count("#032"), 1);
    EXPECT_EQ(f.state.Config.CompactFamily, InstrumentFamily::KorvaRunda);
    EXPECT_EQ(f.state.Config.SoftwareCode, "3815720");
    EXPECT_EQ(f.state.Config.SetPressureTare, 0);
    EXPECT_EQ(f.state.Link.IdentifyOnly, 0);
    EXPECT_TRUE(f.engine.KeepAlive().IsActive());
    EXPECT_FALSE(f.engine.LineMatcher().IsEnabled());
    EXPECT_FALSE(f.engine.InterruptTick().IsActive());
}

TEST(Interrupt, StoppingARunSendsNoIdentificationWhereConnectingDoes) {
    for (const bool compact : {false, true}) {
        SCOPED_TRACE(compact ? "Vesk" : "family A");
        EngineFixture f;
        if (compact) {
            ScriptVeskSvp(f.instrument);
        } else {
            ScriptFamilyACtd(f.instrument);
        }
        ASSERT_TRUE(f.session.Identify().Connected());
        ASSERT_GT(f.instrument.Count("#032"), 0);

        // Running, the instrument is stopped by the same interrupt: the family stays known.
        ASSERT_TRUE(f.session.Run().commandSent);
        f.clock.WaitWithMessages(3'000);
        const int codes = f.instrument.Count("$CODE");
        const int versions = f.instrument.Count("#032");
        EXPECT_EQ(f.session.Interrupt(AfterInterrupt::Nothing), InterruptOutcome::Acknowledged);
        EXPECT_EQ(f.instrument.Count("$CODE"), codes);
        EXPECT_EQ(f.instrument.Count("#032"), versions);
        EXPECT_EQ(f.state.Config.CompactFamily, FamilyFromCompact(compact));
        EXPECT_EQ(f.engine.Phase(), LinkPhase::Idle);

        // Asked for, an identification follows whatever state the exchange was left in.
        EXPECT_EQ(f.session.Interrupt(AfterInterrupt::Identify), InterruptOutcome::Acknowledged);
        EXPECT_GT(f.instrument.Count("$CODE"), codes);
        EXPECT_GT(f.instrument.Count("#032"), versions);
    }
}

// The waits after the two line ends stand for the instrument's answer: they end with the
// "ERROR" that answers each, however late it comes within the second, and every send of
// the cycle still goes out in its order.
TEST(Interrupt, WaitsAfterLineEndsEndWithTheirAnswer) {
    for (const int delay : {20, 700}) {
        SCOPED_TRACE(delay);
        EngineFixture f;
        ScriptFamilyACtd(f.instrument);
        f.instrument.SetReplyDelay(delay);
        const std::int64_t start = f.clock.NowMs();
        ASSERT_TRUE(f.engine.InterruptInstrument(AfterInterrupt::Nothing));
        const std::int64_t took = f.clock.NowMs() - start;
        EXPECT_GE(took, 200 + 2 * delay);
        EXPECT_LE(took, 200 + 2 * delay + 50);
        std::vector<std::string> sent;
        for (const auto& w : f.link.Writes()) {
            sent.push_back(w.bytes);
        }
        EXPECT_EQ(sent, (std::vector<std::string>{"#", "\r\n", "#\r\n"}));
        // Nothing of the interrupt is left on its way to meet the next command.
        EXPECT_FALSE(f.instrument.NextEventTime().has_value());
    }
}

TEST(Interrupt, SilentInstrumentIsGivenUpAtTheFirstTickWithoutASearch) {
    EngineFixture f;
    f.instrument.SetSilent(true);
    EXPECT_FALSE(f.engine.InterruptInstrument(AfterInterrupt::Identify));
    EXPECT_EQ(f.state.Link.AttemptCount, kStepFinished);
    EXPECT_EQ(f.ui.Current(0), "Failed to Interrupt");
    // The 15 s tick plus its one-second pause, and the cycle that was under way.
    EXPECT_GE(f.clock.NowMs(), 16'000);
    EXPECT_LE(f.clock.NowMs(), 19'000);
    EXPECT_EQ(f.link.BaudRate(), 19200);
    EXPECT_TRUE(f.engine.KeepAlive().IsActive()); // in failure too
}

TEST(Interrupt, NewPowerSourceLineEndsTheAttemptAndIsShown) {
    EngineFixture f;
    f.instrument.PowerUp("New power source. Instrument initialising please wait.");
    EXPECT_EQ(f.session.Interrupt(AfterInterrupt::Identify), InterruptOutcome::Initialising);
    EXPECT_EQ(f.state.Link.AttemptCount, kStepFinished);
    EXPECT_TRUE(f.ui.Showed(1, "New power source. Instrument initialising please wait."));
    EXPECT_LT(f.clock.NowMs(), 15'000);
}

TEST(Interrupt, PortThatRefusesBytesFailsAtOnce) {
    EngineFixture f;
    f.link.SetFailWrites(true);
    EXPECT_FALSE(f.engine.InterruptInstrument(AfterInterrupt::Identify));
    EXPECT_EQ(f.state.Link.AttemptCount, kStepFinished);
    EXPECT_LT(f.clock.NowMs(), 1000);
}

TEST(BaudSearch, FindsAnInstrumentAt38400) {
    EngineFixture f(38400);
    ScriptFamilyACtd(f.instrument);
    ASSERT_TRUE(f.session.ChooseBaud("Dont Know"));
    EXPECT_EQ(f.state.Config.BaudRate, 115200);

    const ConnectResult result = f.session.Identify();
    EXPECT_TRUE(result.Connected());
    EXPECT_EQ(f.state.Link.BaudSearchIndex, 3);
    EXPECT_EQ(f.state.Config.BaudRate, 38400);
    EXPECT_EQ(f.link.BaudRate(), 38400);
    EXPECT_TRUE(f.ui.Showed(1, "Trying Baud Rate 38400"));
    EXPECT_EQ(f.state.Config.CompactFamily, InstrumentFamily::KorvaRunda);
}

TEST(BaudSearch, GivesUpAfter4800HavingTriedEachRateOnce) {
    EngineFixture f;
    f.instrument.SetSilent(true);
    ASSERT_TRUE(f.session.ChooseBaud("Dont Know"));
    EXPECT_EQ(f.session.Interrupt(AfterInterrupt::Identify), InterruptOutcome::NoAnswer);
    EXPECT_EQ(f.state.Link.BaudSearchIndex, kBaudSearchEnd);

    std::vector<int> rates;
    for (const auto& write : f.link.Writes()) {
        if (rates.empty() || rates.back() != write.baud) {
            rates.push_back(write.baud);
        }
    }
    EXPECT_EQ(rates, (std::vector<int>{115200, 57600, 38400, 19200, 9600, 4800}));
}

TEST(Interrupt, TickAfterTheAcknowledgementDoesNotTurnItIntoAFailure) {
    EngineFixture f;
    f.instrument.SetReplyDelay(14'500); // "ERROR" arrives just before the tick
    EXPECT_TRUE(f.engine.InterruptInstrument(AfterInterrupt::Nothing));
    EXPECT_LT(f.state.Link.AttemptCount, kStepFinished);
}

} // namespace
} // namespace halvane::test
