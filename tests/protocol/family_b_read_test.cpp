// ReadConfigB against scripted Vesk instruments.

#include <gtest/gtest.h>

#include <chrono>

#include "engine_fixture.h"

namespace halvane::test {
namespace {

TEST(FamilyBRead, FullReadOfASoundVelocityLogger) {
    EngineFixture f;
    ScriptVeskSvp(f.instrument);
    // Two clocks are compared: the test may take half a second of real time while more than twenty
    // seconds pass on the virtual clock, so no wait may really sleep.
    const auto realStart = std::chrono::steady_clock::now();
    const ConnectResult result = f.Communicate();
    EXPECT_LT(std::chrono::steady_clock::now() - realStart, std::chrono::milliseconds(500));
    EXPECT_GT(f.clock.NowMs(), 20'000); // tens of virtual seconds of character pacing
    ASSERT_TRUE(result.Connected());
    EXPECT_TRUE(result.read.Succeeded()) << result.read.instrumentErrors;

    const TInstrumentConfig& c = f.state.Config;
    EXPECT_EQ(c.CompactFamily, InstrumentFamily::Vesk);
    EXPECT_EQ(c.LoggerVersion, "VESK LOGGER 3816500A");
    // The number in the logger version, 3816500A, is a different one: it comes from "$CODE", while
    // the software code comes from "#032".
    EXPECT_EQ(c.SoftwareCode, "3816510");
    EXPECT_EQ(c.InstrumentName, "VeskSVP");
    // Binary 111 for the three channels of this instrument; the tide gauge, which has pressure
    // alone, gets 1.
    EXPECT_EQ(c.CompactDisplayMask, 7);
    EXPECT_DOUBLE_EQ(c.LocalLatitude, 50.5);
    EXPECT_EQ(c.PressureUnit, "dBar");
    EXPECT_DOUBLE_EQ(c.ProfileInterval, 0.5);
    EXPECT_EQ(c.SamplingMode, "CONT");
    EXPECT_EQ(c.SampleRate, "4");
    EXPECT_EQ(c.SerialNo, "54321");
    EXPECT_EQ(c.SiteInfo, "Harbour");
    EXPECT_EQ(c.ModuleSerialNumbers, "P123 T456");
    EXPECT_EQ(c.CalibrationDay, "05");
    EXPECT_EQ(c.CalibrationYear, "2026");
    EXPECT_EQ(c.PsuVolts, "12.1");
    EXPECT_EQ(c.MemoryUsed, 2048);
    EXPECT_EQ(c.MemoryTotal, 512226304);
    // The instrument showed the start time; the PC clock had moved on by then.
    EXPECT_LT(c.ClockOffsetMs, 0);
    // The offset cannot exceed the virtual time that has passed since the start, since the
    // instrument's clock text was right at that moment.
    EXPECT_GT(c.ClockOffsetMs, -f.clock.NowMs());
    ASSERT_EQ(c.FileCount, 2);
    EXPECT_EQ(c.FileTable[1].FileName, "F2.DAT");
    EXPECT_EQ(c.FileTable[1].FileSize, "4096");
    EXPECT_EQ(c.RestoreDefaults, 0);
    EXPECT_EQ(f.state.Flags.ZmodemSlowLink, "OFF");
    EXPECT_EQ(f.state.Link.ExchangeStep, kFamilyBReadLimit);

    const ChannelStore& s = f.state.Store;
    EXPECT_EQ(s.ChannelNames(), (std::vector<std::string>{"PRESSURE", "TEMPERATURE", "SOUND VELOCITY"}));
    EXPECT_EQ(s.ChannelUnit(0), "dBar");
    EXPECT_EQ(s.ChannelModuleAddress(2), 12);
    EXPECT_EQ(s.SoundVelocityIndex, 2);
}

TEST(FamilyBRead, CommandsGoOneCharacterEvery200Milliseconds) {
    EngineFixture f;
    ScriptVeskSvp(f.instrument);
    ASSERT_TRUE(f.engine.InterruptInstrument(AfterInterrupt::Nothing));
    // Drops the bytes sent by the interrupt, so that the first recorded write is the first
    // character of "$CODE".
    f.link.ClearTranscript();
    f.state.Link.IdentifyOnly = 1;
    f.engine.ReadConfigB();
    const auto& writes = f.link.Writes();
    // Seven writes are the five characters of "$CODE" and its line end of two.
    ASSERT_GE(writes.size(), 7u);
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(writes[i].bytes.size(), 1u);
        // Measured from the first write, so a delay that creeps in anywhere shows up: the seventh
        // character is due at 6 * 200 = 1200 ms.
        EXPECT_EQ(writes[i].atMs - writes[0].atMs, static_cast<std::int64_t>(i) * kCharacterPacingMs);
    }
    EXPECT_EQ(f.link.WrittenCommands().front(), "$CODE");
}

TEST(FamilyBRead, TideGaugeSkipsItsUnusedStepsAndMeasuresPressure) {
    EngineFixture f;
    ScriptVeskSvp(f.instrument);
    // Both identification replies change together, so the logger version and the software code
    // describe the same tide gauge.
    f.instrument.Answer("$CODE", "VESK TIDE 3816620C");
    f.instrument.Answer("#032", "3816620C1");
    ASSERT_TRUE(f.Communicate().Connected());
    // The SVP script would answer these queries, so a count of 0 means that the engine chose not
    // to ask and not that the instrument was silent.
    for (const char* skipped : {"#084", "#094", "#012", "#021", "#027", "#092"}) {
        EXPECT_EQ(f.instrument.Count(skipped), 0) << skipped;
    }
    EXPECT_EQ(f.state.Config.InstrumentName, "VeskTide");
    EXPECT_EQ(f.state.Store.ChannelNames(), std::vector<std::string>{"PRESSURE"});
    EXPECT_EQ(f.state.Store.PressureIndex, 0);
    EXPECT_EQ(f.state.Store.ChannelUnit(0), "dBar");
    EXPECT_EQ(f.state.Config.CompactDisplayMask, 1);
}

TEST(FamilyBRead, CtdGetsCalculatedChannelsAndConductivityFlags) {
    EngineFixture f;
    ScriptVeskSvp(f.instrument);
    // Just the "#032" reply differs from the SVP script, so the name, the channels and the
    // conductivity flags below all follow from the software code.
    f.instrument.Answer("#032", "3816630A1");
    ASSERT_TRUE(f.Communicate().Connected());
    EXPECT_EQ(f.state.Config.InstrumentName, "VeskCTD");
    EXPECT_EQ(f.state.Store.ChannelCount(), 6);
    // Six slots with five counted as measured leave one calculated channel.
    EXPECT_EQ(f.state.Store.MeasuredChannelCount, 5);
    EXPECT_EQ(f.state.Store.ConductivityModuleFitted, 1);
    EXPECT_EQ(f.state.Store.Address49Fitted, 1);
    EXPECT_EQ(f.state.Store.SalinityIndex, 3);
}

TEST(FamilyBRead, NonStandardSeparatorAndStartupModeAskForARestore) {
    // Each pair changes one setting of an instrument that otherwise reads with RestoreDefaults 0.
    for (const auto& [command, reply] :
         std::vector<std::pair<std::string, std::string>>{{"#027", "\t"}, {"#092", "OFF"}}) {
        EngineFixture f;
        ScriptVeskSvp(f.instrument);
        f.instrument.Answer(command, reply);
        f.Communicate();
        EXPECT_EQ(f.state.Config.RestoreDefaults, 1) << command;
    }
}

TEST(FamilyBRead, ProfileModeSwitchesOffTheTimeSeriesDisplays) {
    EngineFixture f;
    ScriptVeskSvp(f.instrument);
    // Vesk's word "Profile" is stored under the name "TRIP", so code that uses SamplingMode need
    // not know this family's wording.
    f.instrument.Answer("#029", "Profile");
    // The leading letter is part of the reply and must be removed before the conversion, which
    // then gives 0.25.
    f.instrument.Answer("#040", "P0.25");
    f.Communicate();
    EXPECT_EQ(f.state.Config.SamplingMode, "TRIP");
    EXPECT_FALSE(f.state.Flags.TimeSeriesDisplaysEnabled);
    EXPECT_DOUBLE_EQ(f.state.Config.ProfileInterval, 0.25);
}

TEST(FamilyBRead, GarbledRepliesEndInErrorBitsNotCrashes) {
    EngineFixture f;
    ScriptVeskSvp(f.instrument);
    f.instrument.Answer("$FREE", "lots");
    f.instrument.Answer("$OCLK", "\x01\x02\x7f");
    f.instrument.Answer("$DIR", "Directory\r\n)))))\t\t[[[");
    // An empty reply is a case of its own: there is nothing to convert, yet the step must still
    // end.
    f.instrument.Answer("#138", "");
    const ConnectResult result = f.Communicate();
    // Exact comparison: the four odd replies together may set these two bits and no other, such as
    // the one for a corrupt file table.
    EXPECT_EQ(result.read.instrumentErrors, kErrorUnknown | kErrorInstrumentTime);
    EXPECT_TRUE(result.read.completed);
}

} // namespace
} // namespace halvane::test
