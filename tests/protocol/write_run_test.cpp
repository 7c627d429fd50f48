// The exact commands of writes, runs and baud changes, and data lines while running.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine_fixture.h"

namespace halvane::test {
namespace {

// Connected and fully read, with the transcript cleared so only what follows counts.
void Connected(EngineFixture& f, bool vesk) {
    if (vesk) {
        ScriptVeskSvp(f.instrument);
    } else {
        ScriptFamilyACtd(f.instrument);
    }
    ASSERT_TRUE(f.Communicate().Connected());
    f.link.ClearTranscript();
    f.ui.Clear();
}

TEST(FamilyAWrite, OnlyTheClockRequestSendsOneCommand) {
    EngineFixture f;
    ASSERT_NO_FATAL_FAILURE(Connected(f, false));
    f.state.Config.SetClock = 1;
    const DateTime now = f.clock.Now();
    const SequenceResult result = f.engine.WriteConfigA();
    EXPECT_EQ(f.Sent(), std::vector<std::string>{"#052;" + FormatDateTimePattern(now, "dd;MM;yy;hh;nn;ss")});
    EXPECT_TRUE(result.Succeeded());
    EXPECT_EQ(f.ui.Current(0), "Instrument Setup Complete");
    EXPECT_TRUE(f.ui.Showed(0, "Setting RTC Time"));
    EXPECT_TRUE(f.ui.Showed(0, "Set Parameter"));
    EXPECT_EQ(f.state.Link.ExchangeStep, kStepWriting);
    EXPECT_EQ(f.state.Link.WriteStep, kFamilyAWriteLimit);
}

TEST(FamilyAWrite, DefaultRegimeAndRestoreSendTheStandardValues) {
    EngineFixture f;
    ASSERT_NO_FATAL_FAILURE(Connected(f, false));
    f.state.Config.SetSamplingRegime = 1;
    f.state.Config.RestoreDefaults = 1;
    f.engine.WriteConfigA();
    EXPECT_EQ(f.Sent(), (std::vector<std::string>{
                            "#003;CONT;1;1;3600;NONE;1",
                            "#005;OFF",
                            "#013;OSTREVAN",
                            "#016;OFF",
                            "#022;11;1;15;0;0;0;0;1;0",
                            "#022;14;1;15;0;0;0;0;1.8;32",
                            "#022;49;1;15;0;0;0;0;1;0",
                            "#026;\t",
                            "#041;BOTH",
                            "#043;ON",
                            "#065;11;TARE",
                            "#069;11;1;ABS;INCREASE",
                            "#071;1;60;OFF;10;1",
                            "#095;OFF;49;1;20;2;20;1",
                            "#119;ON",
                            "#133;1",
                        }));
}

TEST(FamilyAWrite, RestoreWithoutPressureChannelSkipsThePressureSteps) {
    EngineFixture f;
    ScriptFamilyACtd(f.instrument);
    f.instrument.Answer("#062", "49;COND;1;5;x");
    ASSERT_TRUE(f.Communicate().Connected());
    f.link.ClearTranscript();
    f.state.Config.RestoreDefaults = 1;
    f.state.Config.SetPressureTare = 1;
    f.engine.WriteConfigA();
    const std::vector<std::string> sent = f.Sent();
    for (const auto& command : sent) {
        EXPECT_NE(command.rfind("#009", 0), 0u) << command;
        EXPECT_NE(command.rfind("#065", 0), 0u) << command;
        EXPECT_NE(command.rfind("#069", 0), 0u) << command;
    }
    // The restore itself went out, with the conductivity channel's standard values.
    for (const char* restored : {"#005;OFF", "#022;49;1;15;0;0;0;0;1;0", "#133;1"}) {
        EXPECT_NE(std::find(sent.begin(), sent.end(), restored), sent.end()) << restored;
    }
}

TEST(FamilyAWrite, TareCommandsByCode) {
    struct Case {
        const char* code;
        bool zero;
        const char* command;
    };
    for (const Case c : {Case{"3815720K1", false, "#009;11"}, Case{"3815720K1", true, "#009;USER;0"},
                         Case{"38157410K1", false, "#009"}, Case{"38157410K1", true, "#009;0"}}) {
        EngineFixture f;
        ScriptFamilyACtd(f.instrument);
        f.instrument.Answer("#032", c.code);
        f.instrument.Answer("#009", "");
        ASSERT_TRUE(f.Communicate().Connected());
        f.link.ClearTranscript();
        (c.zero ? f.state.Config.ZeroPressureTare : f.state.Config.SetPressureTare) = 1;
        f.engine.WriteConfigA();
        EXPECT_EQ(f.Sent(), std::vector<std::string>{c.command}) << c.code;
        EXPECT_TRUE(f.ui.Showed(0, c.zero ? "Zeroing Pressure Tare" : "Setting Pressure Tare"));
    }
}

TEST(FamilyAWrite, UserUnitsGoOncePerMeasuredChannelAndTheStepWaitsForTheLast) {
    EngineFixture f;
    ASSERT_NO_FATAL_FAILURE(Connected(f, false));
    f.state.Config.SetUserLabels = 1;
    std::vector<int> writeStepAtEachCommand;
    f.instrument.SetReplyDelay(100);
    auto watch = f.clock.CreateTimer();
    watch->SetInterval(50);
    std::size_t seen = 0;
    watch->SetHandler([&] {
        if (f.instrument.Commands().size() != seen) {
            seen = f.instrument.Commands().size();
            writeStepAtEachCommand.push_back(f.state.Link.WriteStep);
        }
    });
    watch->Start();
    f.engine.WriteConfigA();
    const std::vector<std::string> sent = f.Sent();
    ASSERT_GE(sent.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + 3),
              (std::vector<std::string>{"#020;11;1;DBAR", "#020;14;1;F", "#020;49;1;MS/CM"}));
    EXPECT_EQ(sent[3], "#022;11;1;15;0;0;0;0;1;0");
    // Every unit command went out while the sequence stayed on step 6.
    EXPECT_EQ(std::vector<int>(writeStepAtEachCommand.begin(), writeStepAtEachCommand.begin() + 3),
              (std::vector<int>{6, 6, 6}));
}

TEST(FamilyAWrite, UnansweredUnitCommandNeverTakesTheSequenceBack) {
    EngineFixture f;
    ASSERT_NO_FATAL_FAILURE(Connected(f, false));
    f.state.Config.SetUserLabels = 1;
    f.instrument.Ignore("#020;14;1;F");
    f.engine.WriteConfigA();
    EXPECT_EQ(f.instrument.Count("#020;11;1;DBAR"), 1);
    EXPECT_EQ(f.instrument.Count("#020;14;1;F"), 1);
    EXPECT_EQ(f.instrument.Count("#022;49;1;15;0;0;0;0;1;0"), 1);
    EXPECT_EQ(f.state.Link.WriteStep, kFamilyAWriteLimit);
}

TEST(FamilyAWrite, TripParametersForProfileModes) {
    for (const char* mode : {"TRIP", "DEPTH"}) {
        EngineFixture f;
        ASSERT_NO_FATAL_FAILURE(Connected(f, false));
        f.state.Config.SamplingMode = mode;
        f.engine.WriteConfigA();
        EXPECT_EQ(f.Sent(), std::vector<std::string>{"#029;0.1;0.5"}) << mode;
    }
}

TEST(FamilyBWrite, AlwaysSendsTheOperatingModeOneCharacterAtATime) {
    EngineFixture f;
    ASSERT_NO_FATAL_FAILURE(Connected(f, true));
    f.state.Config.SamplingMode = "CONT";
    f.state.Config.SampleRate = "4";
    f.engine.WriteConfigB();
    EXPECT_EQ(f.Sent(), std::vector<std::string>{"#039;M4"});
    const auto& writes = f.link.Writes();
    ASSERT_EQ(writes.size(), 9u);
    EXPECT_EQ(writes.back().atMs - writes.front().atMs, 8 * kCharacterPacingMs);
}

TEST(FamilyBWrite, ClockLatitudeSiteAndErase) {
    EngineFixture f;
    ASSERT_NO_FATAL_FAILURE(Connected(f, true));
    TInstrumentConfig& c = f.state.Config;
    c.SetClock = c.SetLatitude = c.SetSiteInfo = c.EraseMemory = c.SetUserLabels = 1;
    c.LocalLatitude = 57.25;
    c.SiteInfo = "Pier";
    const DateTime sentAt = f.clock.Now();
    f.engine.WriteConfigB();
    const auto sent = f.Sent();
    ASSERT_EQ(sent.size(), 6u);
    EXPECT_EQ(sent[0], "#018;0");
    EXPECT_EQ(sent[1], "#016;57.25");
    EXPECT_EQ(sent[2], "#037;Pier");
    EXPECT_EQ(sent[3], "#039;M4");
    EXPECT_EQ(sent[4].substr(0, 6), "$ICLK;");
    EXPECT_EQ(sent[4].size(), std::string("$ICLK;05;03;20;27;14;07;09").size());
    EXPECT_GT(sent[4], "$ICLK;" + VeskClockText(sentAt));
    EXPECT_EQ(sent[5], "$CLR");
}

TEST(FamilyBWrite, TideGaugeRestoreSendsNoneOfTheStandardSwitches) {
    EngineFixture f;
    ScriptVeskSvp(f.instrument);
    f.instrument.Answer("$CODE", "VESK TIDE 3816620C");
    f.instrument.Answer("#032", "3816620C1");
    ASSERT_TRUE(f.Communicate().Connected());
    f.link.ClearTranscript();
    f.state.Config.RestoreDefaults = 1;
    f.engine.WriteConfigB();
    EXPECT_EQ(f.Sent(), std::vector<std::string>{"#039;M4"});

    f.link.ClearTranscript();
    f.state.Config.LoggerVersion = "VESK 3816500";
    f.engine.WriteConfigB();
    EXPECT_EQ(f.Sent(), (std::vector<std::string>{"#005;OFF", "#011;ON", "#026;\t", "#039;M4", "#091;ON"}));
}

TEST(FamilyBWrite, PressureUnitWithoutACodeSendsNothing) {
    EngineFixture f;
    ASSERT_NO_FATAL_FAILURE(Connected(f, true));
    f.state.Store.SetChannelUnit(f.state.Store.PressureIndex, "PSI");
    f.state.Config.SetUserLabels = 1;
    f.engine.WriteConfigB();
    EXPECT_EQ(f.Sent(), std::vector<std::string>{"#039;M4"});
}

TEST(Run, CommandsByFamilyAndMode) {
    struct Case {
        bool vesk;
        const char* mode;
        const char* command;
    };
    for (const Case c : {Case{false, "CONT", "#028"}, Case{true, "CONT", "M4"}, Case{true, "BURST", "B20"},
                         Case{true, "TRIP", "P0.5"}}) {
        EngineFixture f;
        ASSERT_NO_FATAL_FAILURE(Connected(f, c.vesk));
        f.state.Config.SamplingMode = c.mode;
        f.state.Config.BurstSamples = "20";
        const RunResult result = f.session.Run();
        EXPECT_EQ(result.interrupt, InterruptOutcome::Acknowledged);
        EXPECT_TRUE(result.commandSent);
        const auto sent = f.Sent();
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back(), c.command);
        EXPECT_EQ(f.ui.Current(0), "Instrument Running");
        EXPECT_FALSE(f.engine.KeepAlive().IsActive());
    }
}

TEST(Run, DataLinesReachTheHandlerAndErrorLinesDoNot) {
    EngineFixture f;
    ASSERT_NO_FATAL_FAILURE(Connected(f, false));
    f.instrument.RunOn({"#028"}, "+12.345\tA\t7.2\tB");
    ASSERT_TRUE(f.session.Run().commandSent);
    f.clock.WaitWithMessages(3000);
    EXPECT_GE(f.data.lines.size(), 3u);
    EXPECT_EQ(f.data.lines.front(), "+12.345\tA\t7.2\tB");
    EXPECT_TRUE(f.ui.Showed(1, "+12.345\tA\t7.2\tB"));
    EXPECT_TRUE(f.engine.ReplyMatcher().IsEnabled());

    // The instrument complains: shown, not a sample, and the next line still arrives.
    f.instrument.RunOn({}, "ERROR 12");
    const std::size_t before = f.data.lines.size();
    f.clock.WaitWithMessages(1000);
    EXPECT_EQ(f.data.lines.size(), before);
    EXPECT_EQ(f.ui.Current(1), "ERROR!");
    EXPECT_EQ(f.state.Link.AttemptCount, 1);
    EXPECT_TRUE(f.engine.ReplyMatcher().IsEnabled());
}

TEST(Run, UnacknowledgedInterruptStillSendsTheRunCommand) {
    EngineFixture f;
    f.instrument.SetSilent(true);
    const RunResult result = f.session.Run();
    EXPECT_EQ(result.interrupt, InterruptOutcome::NoAnswer);
    EXPECT_TRUE(result.commandSent);
    // Never identified, the instrument is taken for the Vesk family it defaults to.
    EXPECT_EQ(f.Sent().back(), "M1");
}

TEST(BaudChange, VeskInstrumentMovesTo57600) {
    EngineFixture f;
    ASSERT_NO_FATAL_FAILURE(Connected(f, true));
    const int identifications = f.instrument.Count("#032");
    EXPECT_TRUE(f.session.ChangeBaud(57600));
    const auto sent = f.Sent();
    const auto change = std::find(sent.begin(), sent.end(), "#059;57600;1");
    ASSERT_NE(change, sent.end());
    EXPECT_EQ(f.instrument.BaudRate(), 57600);
    EXPECT_EQ(f.link.BaudRate(), 57600);
    EXPECT_TRUE(f.ui.Showed(0, "Baud Rate Changed to 57600 baud"));
    // One character every 200 ms.
    std::string chars;
    std::vector<std::int64_t> times;
    for (const auto& w : f.link.Writes()) {
        if (w.bytes.size() == 1) {
            chars += w.bytes;
            times.push_back(w.atMs);
        }
    }
    const std::size_t at = chars.find("#059;57600;1\r\n");
    ASSERT_NE(at, std::string::npos);
    for (std::size_t i = 1; i < 14; ++i) {
        EXPECT_EQ(times[at + i] - times[at + i - 1], kCharacterPacingMs);
    }
    // The instrument is the one just read: neither interrupt identifies it again.
    EXPECT_EQ(f.instrument.Count("#032"), identifications);
}

TEST(BaudChange, FamilyAInstrumentGetsOneStringAndAnswersAtTheNewRate) {
    EngineFixture f;
    ASSERT_NO_FATAL_FAILURE(Connected(f, false));
    EXPECT_TRUE(f.session.ChangeBaud(38400));
    bool wholeString = false;
    for (const auto& w : f.link.Writes()) {
        wholeString = wholeString || w.bytes == "#059;38400\r\n";
    }
    EXPECT_TRUE(wholeString);
    EXPECT_EQ(f.link.BaudRate(), 38400);
    EXPECT_EQ(f.state.Config.BaudRate, 38400);
}

TEST(BaudChange, ReportsAnInstrumentThatStoppedAnswering) {
    EngineFixture f;
    ASSERT_NO_FATAL_FAILURE(Connected(f, false));
    f.instrument.Ignore("#059;38400"); // stays at 19200
    f.instrument.SetBaudRate(19200);
    EXPECT_FALSE(f.session.ChangeBaud(38400));
    EXPECT_TRUE(f.ui.Showed(0, "Baud Rate Changed to 38400 baud"));
}

} // namespace
} // namespace halvane::test
