// What every simulated instrument does on its line: interrupt handling, framing, its own
// line speed, sleeping, faults on request, and honest event times for a virtual clock.

#include "model_harness.h"
#include "sim/family_a_instrument.h"
#include "sim/family_b_instrument.h"

#include <gtest/gtest.h>

namespace halvane::sim {
namespace {

using testing::AtBaud;
using testing::ModelHarness;

TEST(SerialBehaviour, BareHashIsAnsweredWithAnEmptyLineThenErrorAndThePrompt) {
    FamilyAInstrument a(*FamilyAPreset("ctd"), AtBaud(19200));
    ModelHarness pc(a, 19200);
    EXPECT_EQ(pc.Interrupt(), "\r\n\r\nERROR\r\n>");
    pc.Send("#\r\n");
    EXPECT_EQ(pc.RunFor(1000), "\r\n\r\nERROR\r\n>");
    pc.Send("#777\r\n");
    // An unknown command gets one line break before ERROR, where the bare hash got two.
    EXPECT_EQ(pc.RunFor(1000), "\r\nERROR\r\n>");
    pc.Send("\r\n");
    EXPECT_EQ(pc.RunFor(1000), "\r\n>");

    FamilyBInstrument b(*FamilyBPreset("vesk-svp"), AtBaud(115200));
    ModelHarness pcB(b, 115200);
    EXPECT_EQ(pcB.Interrupt(), "\r\n\r\nERROR\r\n>");
}

TEST(SerialBehaviour, InstrumentIsDeafAtAnyOtherLineSpeed) {
    FamilyAInstrument a(*FamilyAPreset("ctd"), AtBaud(19200));
    ModelHarness pc(a, 9600);
    EXPECT_EQ(pc.Interrupt(), "");
    EXPECT_EQ(pc.Ask("#032"), "<no reply>");
    // Half a command at the wrong speed spoils the line being typed.
    pc.SetPcBaud(19200);
    // The characters sent at the right speed spell #032 by themselves, so the ERROR below shows
    // that the stray byte was noticed.
    pc.Send("#03");
    pc.SetPcBaud(9600);
    pc.Send("x");
    pc.SetPcBaud(19200);
    pc.Send("2\r\n");
    EXPECT_EQ(pc.RunFor(1000), "\r\nERROR\r\n>");
    // The damage ends with that line: the next command is answered.
    EXPECT_EQ(pc.Ask("#032"), "3815610M1");
}

TEST(SerialBehaviour, BaudChangeTakesEffectAfterTheAcknowledgement) {
    FamilyAInstrument a(*FamilyAPreset("ctd"), AtBaud(19200));
    ModelHarness pc(a, 19200);
    EXPECT_EQ(pc.Ask("#059;57600"), "OK");
    // Gives the change time to happen after the prompt, which Ask has just read at the old speed.
    pc.RunFor(10);
    EXPECT_EQ(a.BaudRate(), 57600);
    EXPECT_EQ(pc.Ask("#032"), "<no reply>");
    pc.SetPcBaud(57600);
    EXPECT_EQ(pc.Ask("#032"), "3815610M1");

    FamilyBInstrument b(*FamilyBPreset("vesk-svp"), AtBaud(115200));
    ModelHarness pcB(b, 115200);
    EXPECT_EQ(pcB.Ask("#059;38400;1", 200), "OK");
    pcB.RunFor(10);
    EXPECT_EQ(b.BaudRate(), 38400);
}

TEST(SerialBehaviour, RepliesLeaveAtTheLineSpeedAndNextEventTimeSaysWhen) {
    FamilyAInstrument a(*FamilyAPreset("ctd"), AtBaud(2400)); // 4.17 ms a character
    ModelHarness pc(a, 2400);
    EXPECT_FALSE(a.NextEventTime().has_value());
    pc.Send("#034\r\n");
    // The model is asked directly from here on, because the harness would jump over the moments
    // being checked.
    const auto first = a.NextEventTime();
    ASSERT_TRUE(first.has_value());
    // Ten bits at 2400 baud take 4.17 ms, rounded up to 5, so the first character is out at 25 ms.
    EXPECT_EQ(*first, 20 + 5); // latency, then the first character's ten bits
    EXPECT_EQ(a.TakeOutput(*first - 1), "");
    EXPECT_EQ(a.TakeOutput(*first), "\r");
    // "\r\n41237\r\n>" is 10 characters: the prompt is out after about 41.7 ms.
    EXPECT_EQ(a.TakeOutput(20 + 41), "\n41237\r\n");
    // Nine characters need 37.5 ms and ten need 41.7, so the prompt is still missing at 41 and out
    // at 42.
    EXPECT_EQ(a.TakeOutput(20 + 42), ">");
    EXPECT_FALSE(a.NextEventTime().has_value());
}

TEST(SerialBehaviour, SleepingInstrumentLosesWhatWakesItThenAnswers) {
    FamilyAInstrument a(*FamilyAPreset("ctd"), AtBaud(19200));
    ModelHarness pc(a, 19200);
    // Five idle minutes put the instrument to sleep.
    pc.RunFor(300000);
    EXPECT_EQ(pc.Ask("#032"), "<no reply>");
    EXPECT_EQ(pc.Ask("#032"), "3815610M1");
    // The interrupt sequence copes with it: the first "#" is lost, the rest answered.
    pc.RunFor(300000);
    const std::string out = pc.Interrupt();
    pc.Send("#\r\n");
    // Both outputs are searched together, as the ERROR may come from the interrupt or from the
    // extra line after it.
    EXPECT_NE((out + pc.RunFor(1000)).find("ERROR"), std::string::npos);
}

TEST(SerialBehaviour, KeepAliveEveryThreeMinutesKeepsItAwake) {
    FamilyAInstrument a(*FamilyAPreset("ctd"), AtBaud(19200));
    ModelHarness pc(a, 19200);
    // Four rounds of three minutes make twelve in total, well beyond the five that bring sleep in
    // the test above, and the full answer shows that no character was lost to waking.
    for (int i = 0; i < 4; ++i) {
        pc.RunFor(180000);
        pc.Send("#\r\n");
        EXPECT_EQ(pc.RunFor(500), "\r\n\r\nERROR\r\n>") << i;
    }
}

TEST(SerialBehaviour, SlowInterpreterNeedsCharactersPaced) {
    InstrumentOptions o = AtBaud(115200);
    o.link.minCharGapMs = 150;
    FamilyBInstrument b(*FamilyBPreset("vesk-svp"), o);
    ModelHarness pc(b, 115200);
    // No gap is given, so the characters arrive together and break the 150 ms minimum.
    EXPECT_EQ(pc.Ask("#034"), "<no reply>");
    pc.Send("\r");
    // Whatever comes out in this second is dropped, so that the next Ask does not take it for its
    // reply.
    pc.RunFor(1000);
    EXPECT_EQ(pc.Ask("#034", 200), "52814");
}

TEST(SerialBehaviour, FaultsOnRequest) {
    {
        InstrumentOptions o = AtBaud(19200);
        o.faults.silent = true;
        FamilyAInstrument a(*FamilyAPreset("ctd"), o);
        ModelHarness pc(a, 19200);
        EXPECT_EQ(pc.Interrupt(), "");
        EXPECT_EQ(pc.Ask("#032"), "<no reply>");
    }
    {
        InstrumentOptions o = AtBaud(19200);
        o.faults.silentAfterCommands = 2;
        FamilyAInstrument a(*FamilyAPreset("ctd"), o);
        ModelHarness pc(a, 19200);
        EXPECT_EQ(pc.Ask("#034"), "41237");
        EXPECT_EQ(pc.Ask("#034"), "41237");
        EXPECT_EQ(pc.Ask("#034"), "<no reply>");
        EXPECT_EQ(pc.Interrupt(), "");
    }
    {
        InstrumentOptions o = AtBaud(19200);
        // A rate of 1.0 makes the fault certain, so this case does not hang on the seed.
        o.faults.errorRate = 1.0;
        FamilyAInstrument a(*FamilyAPreset("ctd"), o);
        ModelHarness pc(a, 19200);
        EXPECT_EQ(pc.Ask("#034"), "ERROR");
    }
    {
        InstrumentOptions o = AtBaud(19200);
        o.faults.dropRate = 1.0;
        FamilyAInstrument a(*FamilyAPreset("ctd"), o);
        ModelHarness pc(a, 19200);
        pc.Send("#034\r\n");
        EXPECT_EQ(pc.RunFor(1000), "");
    }
    {
        InstrumentOptions o = AtBaud(19200);
        o.faults.garbleRate = 1.0;
        FamilyAInstrument a(*FamilyAPreset("ctd"), o);
        ModelHarness pc(a, 19200);
        // Ask would not do: with the prompt garbled too, it would return no text to compare.
        pc.Send("#034\r\n");
        const std::string out = pc.RunFor(1000);
        // Has to stop the test on a mismatch, because the loop indexes the expected text by the
        // size of the output.
        ASSERT_EQ(out.size(), std::string("\r\n41237\r\n>").size());
        for (std::size_t i = 0; i < out.size(); ++i) {
            EXPECT_NE(out[i], std::string("\r\n41237\r\n>")[i]) << i;
        }
    }
}

TEST(SerialBehaviour, SomeErrorsAndDropsLeaveOtherRepliesIntact) {
    InstrumentOptions o = AtBaud(19200);
    o.faults.errorRate = 0.3;
    o.seed = 7;
    FamilyAInstrument a(*FamilyAPreset("ctd"), o);
    ModelHarness pc(a, 19200);
    int errors = 0;
    for (int i = 0; i < 100; ++i) {
        const std::string reply = pc.Ask("#034");
        if (reply == "ERROR") {
            ++errors;
        } else {
            EXPECT_EQ(reply, "41237");
        }
    }
    // About 30 errors are expected in 100 commands with a standard deviation near 4.6, so both
    // limits lie more than three deviations away.
    EXPECT_GT(errors, 15);
    EXPECT_LT(errors, 45);
}

TEST(SerialBehaviour, NewPowerSourceMessageUntilInitialised) {
    InstrumentOptions o = AtBaud(19200);
    o.faults.powerOnMessage = true;
    o.faults.initialisingMs = 120000;
    FamilyAInstrument a(*FamilyAPreset("ctd"), o);
    ModelHarness pc(a, 19200);
    const std::string out = pc.Interrupt();
    EXPECT_EQ(out, "\r\nNew power source. Instrument initialising please wait.\r\n"
                   "\r\nNew power source. Instrument initialising please wait.\r\n");
    EXPECT_EQ(out.find("ERROR"), std::string::npos);
    // The interrupt has already used 1.2 s, so this run ends past the 120 s of initialising.
    pc.RunFor(120000);
    EXPECT_EQ(pc.Interrupt(), "\r\n\r\nERROR\r\n>");
}

TEST(SerialBehaviour, SameSeedSameInstrumentOtherSeedOtherNoise) {
    // Builds a fresh instrument and clock on each call, so that the seed is the sole difference
    // between two outputs.
    auto runFor = [](std::uint64_t seed) {
        InstrumentOptions o = AtBaud(19200);
        o.seed = seed;
        FamilyAInstrument a(*FamilyAPreset("ctd"), o);
        ModelHarness pc(a, 19200);
        pc.Send("#028\r\n");
        return pc.RunFor(20000);
    };
    EXPECT_EQ(runFor(3), runFor(3));
    EXPECT_NE(runFor(3), runFor(4));
}

} // namespace
} // namespace halvane::sim
