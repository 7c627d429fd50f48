// The command/reply cycle: resends, skips, errors, settling pauses, abort and the
// keep-alive, on both families.

#include <functional>

#include <gtest/gtest.h>

#include "engine_fixture.h"

namespace halvane::test {
namespace {

// A connected family-A CTD (read done) or Vesk SVP, ready for sequences.
void Connect(EngineFixture& f, bool vesk) {
    if (vesk) {
        ScriptVeskSvp(f.instrument);
    } else {
        ScriptFamilyACtd(f.instrument);
    }
    // A fatal assertion in a void helper leaves just the helper, so callers wrap Connect in
    // ASSERT_NO_FATAL_FAILURE; without that a test would go on with an unidentified instrument.
    ASSERT_TRUE(f.session.Identify().Connected());
    // Scope 0 makes the next read a full one. With scope 1, steps such as "#006" would not be sent
    // and the send counts below would be 0.
    f.state.Link.ReadScope = 0;
}

// One row of the table. A negative `refusals` selects Ignore (silence); other values are the
// number of refusals handed to Refuse.
struct StepCase {
    // Becomes the suffix of the generated test name, so it must be unique in the table and hold
    // letters, digits or underscores.
    const char* name;
    bool vesk;
    const char* command;
    const char* nextCommand; // the step after, which must still be sent
    int refusals;            // -1: never answered
    // Sends of `command` over the whole read, the first one included.
    int expectedSends;
};

class StepFailure : public ::testing::TestWithParam<StepCase> {};

// Silence and refusal end differently: silence lasting a minute ends the read, while a refused
// step is skipped after the family's send limit and the read still completes.
TEST_P(StepFailure, IsSentABoundedNumberOfTimesThenSkipped) {
    const StepCase& c = GetParam();
    EngineFixture f;
    ASSERT_NO_FATAL_FAILURE(Connect(f, c.vesk));
    if (c.refusals < 0) {
        f.instrument.Ignore(c.command);
    } else {
        f.instrument.Refuse(c.command, c.refusals);
    }
    const SequenceResult result = f.engine.ReadConfig();
    // Silence is cut off by the lost-link limit after three sends, before the five that an
    // unanswered step may otherwise take. Refusals arrive promptly, so there the send limit itself
    // decides: five on family A, two on Vesk.
    EXPECT_EQ(f.instrument.Count(c.command), c.expectedSends);
    if (c.refusals < 0) {
        // A minute without a byte is a lost link: the read ends there.
        EXPECT_TRUE(result.linkLost);
        EXPECT_FALSE(result.completed);
        EXPECT_EQ(f.instrument.Count(c.nextCommand), 0);
        EXPECT_EQ(f.ui.Current(0), "Communications Failed!");
        return;
    }
    // Exactly one send shows that the skip moved the sequence on by one step and that the refusals
    // did not spill over into the following step.
    EXPECT_EQ(f.instrument.Count(c.nextCommand), 1);
    EXPECT_TRUE(result.completed);
    EXPECT_EQ(result.skippedSteps.size(), 1u);
    EXPECT_EQ(f.ui.Current(0), "Instrument Interrogated");
}

// 99 refusals outlast the send limits of both families, so the counts 5 and 2 come from the engine
// giving up and not from the instrument starting to answer.
INSTANTIATE_TEST_SUITE_P(Cases, StepFailure,
                         ::testing::Values(StepCase{"FamilyAUnanswered", false, "#006", "#017", -1, 3},
                                           StepCase{"FamilyARefused", false, "#006", "#017", 99, 5},
                                           StepCase{"VeskUnanswered", true, "#004", "#008", -1, 3},
                                           StepCase{"VeskRefused", true, "#004", "#008", 99, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// Where the link may stay silent for long, an unanswered step of any sequence is sent
// five times, given up as never answered, and the sequence goes on with the next step.
TEST(ExchangeCycle, UnansweredStepIsSentFiveTimesThenGivenUp) {
    struct Case {
        const char* name;
        bool vesk;
        bool write;
        const char* command;
        const char* nextCommand; // the step after, which must still be sent
    };
    // The write rows carry no next command, so for them the list of skipped steps and the
    // completed flag show that the sequence went on.
    for (const Case& c :
         {Case{"family A read", false, false, "#006", "#017"}, Case{"Vesk read", true, false, "#004", "#008"},
          Case{"family A write", false, true, "#060;Dock", nullptr},
          Case{"Vesk write", true, true, "#037;Dock", nullptr}}) {
        SCOPED_TRACE(c.name);
        EngineFixture f;
        ASSERT_NO_FATAL_FAILURE(Connect(f, c.vesk));
        // Ten minutes instead of the default minute. With the default, the silence would end the
        // sequence at the third send, as in StepFailure, and the limit of five would not be
        // reached.
        f.engine.Context().bounds.linkLostSilenceMs = 600'000;
        f.instrument.Ignore(c.command);
        // The ignored command must stay unanswered although writes are acknowledged from here on;
        // otherwise the write rows would see one send instead of five.
        f.instrument.AcknowledgeWrites(true);
        SequenceResult result;
        int step = 0;
        if (c.write) {
            // The flag requests the step and the text becomes its argument, which gives
            // "#060;Dock" on family A and "#037;Dock" on Vesk.
            f.state.Config.SetSiteInfo = 1;
            f.state.Config.SiteInfo = "Dock";
            result = f.engine.WriteConfig();
            // Step numbers belong to one family and one direction: the same site text is step 8 of
            // the Vesk write and step 16 of the family-A write.
            step = c.vesk ? 8 : 16;
        } else {
            result = f.engine.ReadConfig();
            step = c.vesk ? 6 : 5;
        }
        EXPECT_EQ(f.instrument.Count(c.command), 5);
        if (c.nextCommand != nullptr) {
            EXPECT_EQ(f.instrument.Count(c.nextCommand), 1);
        }
        EXPECT_TRUE(result.completed);
        // A step given up for silence appears in both lists: skipped, because the sequence passed
        // it by, and failed, because no answer came.
        EXPECT_EQ(result.skippedSteps, std::vector<int>{step});
        EXPECT_EQ(result.failedSteps, std::vector<int>{step});
    }
}

TEST(ExchangeCycle, UnansweredStepEndsTheReadAfterAMinuteOfSilence) {
    EngineFixture f;
    ASSERT_NO_FATAL_FAILURE(Connect(f, false));
    f.instrument.Ignore("#006");
    // The short read comes first as a contrast: with scope 1 and the request flags cleared, the
    // ignored "#006" is not sent, so its silence costs no time.
    f.state.Link.ReadScope = 1; // only the requested steps
    f.state.Config.SetFullReadRequests(false);
    const std::int64_t before = f.clock.NowMs();
    f.engine.ReadConfigA();
    EXPECT_EQ(f.instrument.Count("#006"), 0); // a full-read step, not sent in a short read
    EXPECT_LT(f.clock.NowMs() - before, 1000);

    f.state.Link.ReadScope = 0;
    const std::int64_t start = f.clock.NowMs();
    const SequenceResult result = f.engine.ReadConfigA();
    EXPECT_TRUE(result.linkLost);
    EXPECT_GE(f.clock.NowMs() - start, kLinkLostSilenceMs);
    // Five full reply waits would take at least this long, so staying below it shows that the
    // lost-link limit ended the read and not the send limit.
    EXPECT_LT(f.clock.NowMs() - start, 5 * kReplyGuardMs);
    // Step numbers have gaps between answered exchanges: "#006" is step 5, while the last step
    // answered before it is 2.
    EXPECT_EQ(result.lastAnsweredStep, 2);
    EXPECT_EQ(result.endedAtStep, 5);
}

TEST(ExchangeCycle, RefusedStepIsAnsweredOnALaterSend) {
    EngineFixture f;
    ASSERT_NO_FATAL_FAILURE(Connect(f, false));
    // Two refusals stay under family A's limit of five sends, so the third send still gets its
    // answer and the step is not skipped.
    f.instrument.Refuse("#034", 2);
    const SequenceResult result = f.engine.ReadConfigA();
    // Two refusals, then the serial number.
    EXPECT_EQ(f.instrument.Count("#034"), 3);
    EXPECT_EQ(f.state.Config.SerialNo, "12345");
    EXPECT_TRUE(result.skippedSteps.empty());
    // The refusals are shown on panel 1 even though the step succeeds in the end.
    EXPECT_TRUE(f.ui.Showed(1, "ERROR!"));
}

TEST(ExchangeCycle, ReplyThatFailsToConvertSetsUnknownErrorAndIsRetried) {
    EngineFixture f;
    ASSERT_NO_FATAL_FAILURE(Connect(f, false));
    // Two fields as in a good reply, but text where numbers are needed. The reply is well
    // delivered, so it is the conversion that fails, on each of the five sends.
    f.instrument.Answer("#030", "start;interval");
    const SequenceResult result = f.engine.ReadConfigA();
    EXPECT_EQ(f.instrument.Count("#030"), 5);
    EXPECT_EQ(result.instrumentErrors, kErrorUnknown);
    EXPECT_EQ(result.skippedSteps, std::vector<int>{13});
    // FieldsNotRead turns the skipped step 13 into the names of the configuration fields that it
    // left unread.
    EXPECT_EQ(FieldsNotRead(result, false).count("ProfileInterval"), 1u);
    EXPECT_EQ(f.instrument.Count("#034"), 1); // the other steps are asked once
}

TEST(ExchangeCycle, VeskReplyThatFailsToConvertSetsUnknownError) {
    EngineFixture f;
    ASSERT_NO_FATAL_FAILURE(Connect(f, true));
    f.instrument.Answer("#017", "north");
    const SequenceResult result = f.engine.ReadConfigB();
    EXPECT_EQ(f.instrument.Count("#017"), 5);
    // Masked, so this check allows other error bits beside the unknown error, unlike the exact
    // comparison in the family-A test above.
    EXPECT_EQ(result.instrumentErrors & kErrorUnknown, kErrorUnknown);
    // A failed conversion must leave the old value alone. The scripted instrument's own latitude,
    // 50.5, would be here had the step succeeded.
    EXPECT_DOUBLE_EQ(f.state.Config.LocalLatitude, 50.432); // unchanged
}

TEST(ExchangeCycle, RefusedWriteIsSkippedAtOnce) {
    for (const bool vesk : {false, true}) {
        EngineFixture f;
        ASSERT_NO_FATAL_FAILURE(Connect(f, vesk));
        f.state.Config.SetSiteInfo = 1;
        f.state.Config.SiteInfo = "Dock";
        const std::string command = vesk ? "#037;Dock" : "#060;Dock";
        f.instrument.Refuse(command, 99);
        const SequenceResult result = f.engine.WriteConfig();
        // A refused write is not repeated, unlike a refused read step (five or two sends) or an
        // unanswered write (up to five).
        EXPECT_EQ(f.instrument.Count(command), 1) << (vesk ? "vesk" : "family A");
        EXPECT_TRUE(result.completed);
        EXPECT_EQ(f.ui.Current(0), "Instrument Setup Complete");
    }
}

TEST(ExchangeCycle, SlowLinkPollsEverySecondAndSettlesLonger) {
    struct Case {
        const char* mode;
        std::int64_t minMs, maxMs;
    };
    // One write step: poll until the reply (arrives after 30 ms), then settle.
    for (const Case c : {Case{"RS232", 500, 700}, Case{"FSK(Not VESK)", 3000, 3100}}) {
        EngineFixture f;
        ASSERT_NO_FATAL_FAILURE(Connect(f, false));
        // Set after Connect, so the identification runs with the default mode and the measured
        // time covers the write alone.
        f.state.Config.CommsMode = c.mode;
        f.state.Config.SetClock = 1;
        const std::int64_t start = f.clock.NowMs();
        f.engine.WriteConfigA();
        const std::int64_t took = f.clock.NowMs() - start;
        // The reply is there after 30 ms, so the lower bounds measure the engine's own waiting: at
        // least 470 ms on RS232 and 2970 ms on the FSK link.
        EXPECT_GE(took, c.minMs) << c.mode;
        EXPECT_LE(took, c.maxMs) << c.mode;
    }
}

TEST(ExchangeCycle, AStopEndsTheSequenceBeforeItsNextStep) {
    EngineFixture f;
    ASSERT_NO_FATAL_FAILURE(Connect(f, false));
    f.stop.Request();
    SequenceResult result = f.engine.ReadConfigA();
    EXPECT_FALSE(result.completed);
    EXPECT_EQ(f.instrument.Count("#032"), 1); // only the identification's

    // The request stays set until cleared; left in place, it would end the second read before its
    // first step too.
    f.stop.Clear();
    f.instrument.Answer("#062", "11;PAA;1;3;x");
    // Ask for the abort while the devices step is under way.
    f.instrument.SetReplyDelay(500);
    auto abortTimer = f.clock.CreateTimer();
    abortTimer->SetInterval(1500);
    // Nothing else runs between Start and the end of the read, so this fires from within the
    // read's own waits on the virtual clock. It stops its timer so that the request is made once.
    abortTimer->SetHandler([&] {
        f.stop.Request();
        abortTimer->Stop();
    });
    abortTimer->Start();
    result = f.engine.ReadConfigA();
    EXPECT_FALSE(result.completed);
    // "#004" is the step right after the devices query "#062", so its absence shows that the stop
    // took effect at the step boundary.
    EXPECT_EQ(f.instrument.Count("#004"), 0);
}

TEST(ExchangeCycle, KeepAliveStaysSilentDuringASequenceAndSpeaksAfterIt) {
    EngineFixture f;
    ASSERT_NO_FATAL_FAILURE(Connect(f, false));
    // Slow replies make the read last longer than the keep-alive interval.
    f.instrument.SetReplyDelay(10'000);
    // Connecting sends "#" of its own to interrupt the instrument, so the count is compared with
    // this baseline and not with zero.
    const int hashesBefore = f.instrument.Count("#");
    f.engine.ReadConfigA();
    EXPECT_GT(f.clock.NowMs(), kKeepAliveMs);
    EXPECT_EQ(f.instrument.Count("#"), hashesBefore);

    // One whole interval of idle time after the read yields exactly one "#": ticks that were held
    // back during the sequence are not made up for.
    f.clock.WaitWithMessages(kKeepAliveMs);
    EXPECT_EQ(f.instrument.Count("#"), hashesBefore + 1);
}

TEST(ExchangeCycle, KeepAliveStaysSilentDuringAFileTransfer) {
    EngineFixture f;
    ASSERT_NO_FATAL_FAILURE(Connect(f, false));
    // No sequence is running here, so this flag alone has to hold back the ticks of two whole
    // intervals.
    f.state.Link.TransferInProgress = 1;
    const int hashesBefore = f.instrument.Count("#");
    f.clock.WaitWithMessages(2 * kKeepAliveMs);
    EXPECT_EQ(f.instrument.Count("#"), hashesBefore);
}

TEST(ExchangeCycle, KeepAliveTickSendsNothingDuringABaudChangeOrAPacedSend) {
    struct Case {
        const char* name;
        bool vesk;
        std::function<void(EngineFixture&)> operation;
    };
    const Case cases[] = {
        {"baud change", false,
         [](EngineFixture& f) {
             f.state.Config.BaudRate = 38400;
             f.engine.ChangeInstrumentBaud();
         }},
        {"paced run command", true, [](EngineFixture& f) { f.session.Run(); }},
        {"paced write", true,
         [](EngineFixture& f) {
             f.state.Config.SetLatitude = 1;
             f.engine.WriteConfigB();
         }},
    };
    for (const Case& c : cases) {
        EngineFixture f;
        ASSERT_NO_FATAL_FAILURE(Connect(f, c.vesk));
        // A keep-alive tick every 150 ms of virtual time while the operation runs.
        int ticksWhileBusy = 0;
        int keepAliveSends = 0;
        auto probe = f.clock.CreateTimer();
        // Shorter than the 200 ms between paced characters, so ticks fall inside a half-sent Vesk
        // command, where an extra "#" would corrupt it.
        probe->SetInterval(150);
        probe->SetHandler([&] {
            // Ticks outside a busy stretch are left out, since a keep-alive may rightly be sent
            // there.
            if (f.state.Link.LineBusyDepth == 0) {
                return;
            }
            ++ticksWhileBusy;
            const std::size_t before = f.Sent().size();
            f.engine.OnKeepAliveTick();
            keepAliveSends += static_cast<int>(f.Sent().size() - before);
        });
        probe->Start();
        c.operation(f);
        probe->Stop();
        // Guards the next check: if the probe had not fired while the line was busy, zero sends
        // would prove nothing.
        EXPECT_GT(ticksWhileBusy, 0) << c.name;
        EXPECT_EQ(keepAliveSends, 0) << c.name;
    }
}

TEST(ExchangeCycle, PortThatRefusesBytesEndsTheSequenceWithoutHanging) {
    EngineFixture f;
    ASSERT_NO_FATAL_FAILURE(Connect(f, false));
    // Set after Connect, because the identification needs a working port.
    f.link.SetFailWrites(true);
    const std::int64_t start = f.clock.NowMs();
    const SequenceResult result = f.engine.ReadConfigA();
    // Nothing goes out, so nothing comes back: two silent steps are a lost link.
    EXPECT_TRUE(result.linkLost);
    EXPECT_FALSE(result.completed);
    EXPECT_EQ(result.failedSteps.size(), 2u);
    // With nothing sent there is no reply to wait for; waiting out the reply guard or the minute
    // of silence would far exceed this second of virtual time.
    EXPECT_LT(f.clock.NowMs() - start, 1000);
}

TEST(ExchangeCycle, OversizedReplyIsDroppedAndTheStepSkipped) {
    EngineFixture f;
    ASSERT_NO_FATAL_FAILURE(Connect(f, false));
    // Three mebibytes without a prompt: the reply has no end the engine could recognise, so it
    // must be bounded by size.
    f.instrument.AnswerRaw("#034", "\r\n" + std::string(3 * 1024 * 1024, 'x'));
    const SequenceResult result = f.engine.ReadConfigA();
    EXPECT_EQ(f.instrument.Count("#034"), 5);
    EXPECT_EQ(f.state.Config.SerialNo, "0");
    // The step after the serial number is sent once and the read completes, so the flood neither
    // leaks into later replies nor counts as a lost link.
    EXPECT_EQ(f.instrument.Count("#042"), 1);
    EXPECT_TRUE(result.completed);
}

TEST(ExchangeCycle, TruncatedReplyIsNotMistakenForTheNextOne) {
    EngineFixture f;
    ASSERT_NO_FATAL_FAILURE(Connect(f, false));
    // The serial number reply is cut off before its prompt; later steps still get their
    // own replies.
    f.instrument.AnswerRaw("#034", "\r\n123");
    f.engine.ReadConfigA();
    // "123" would pass as a serial number, but without the prompt the reply is incomplete and must
    // not be stored.
    EXPECT_EQ(f.state.Config.SerialNo, "0");
    EXPECT_EQ(f.state.Config.OperatingMode, "BOTH");
}

} // namespace
} // namespace halvane::test
