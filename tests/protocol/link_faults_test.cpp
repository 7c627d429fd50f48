// Faults of the link after the interrupt has succeeded, on the virtual clock: an
// instrument that falls silent ends the sequence as a lost link within a bounded time,
// and replies damaged on the line are sent for again and never stored.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <set>

#include "engine_fixture.h"
#include "protocol/reply_shapes.h"

namespace halvane::test {
namespace {

// Runs whole connect, read and write sequences against a scripted instrument and checks how each
// ends when replies stop or arrive damaged. A test scripts one family, lays a single disturbance
// over that script (silence from a command on, a damaged first reply, a fixed bad answer), then
// lets the fixture communicate. It judges the outcome by the result object, the stored
// configuration and the number of times a command was sent. Two parameter tables feed the same
// pattern for many commands, and the last test calls the shape checks directly, without an engine.
struct SilenceCase {
    const char* name;
    bool compact;
    const char* silentFrom; // the first command left unanswered
    const char* unreadField;
    int lastAnsweredStep; // of the full read; 0: the identification was cut short
};

// Carries only the case parameter; the engine fixture is built in the test body, so cases share no
// state. The plain tests further down that use this name form a separate suite, because the
// instantiation puts its prefix in front of this one.
class SilenceAfterInterrupt : public ::testing::TestWithParam<SilenceCase> {};

TEST_P(SilenceAfterInterrupt, EndsAsALostLinkWithinTheBound) {
    const SilenceCase& c = GetParam();
    EngineFixture f(19200);
    if (c.compact) {
        ScriptVeskSvp(f.instrument);
    } else {
        ScriptFamilyACtd(f.instrument);
    }
    f.instrument.SilentFrom(c.silentFrom);
    // Real time is measured beside the virtual clock: the minute of silence must pass on the
    // virtual clock alone, so a wait that really sleeps shows up here.
    const auto realStart = std::chrono::steady_clock::now();
    const ConnectResult result = f.Communicate();
    EXPECT_LT(std::chrono::steady_clock::now() - realStart, std::chrono::seconds(2));

    // The interrupt was answered before the silence began, so it still counts as a success.
    // Connected() must be false all the same, or an acknowledged interrupt would pass for a usable
    // link.
    EXPECT_TRUE(result.Interrupted());
    EXPECT_TRUE(result.LinkLost());
    EXPECT_FALSE(result.Connected());
    // Given up at most a minute (and the send under way) after the last byte.
    EXPECT_LE(f.clock.NowMs() - f.state.Link.LastByteTickMs, kLinkLostSilenceMs + 3'000);
    EXPECT_EQ(f.ui.Current(0), "Communications Failed!");
    // The step before the first unanswered one. With "#034" silent, family A stops after step 13,
    // because "#034" is its step 14.
    EXPECT_EQ(result.read.lastAnsweredStep, c.lastAnsweredStep);
    // The unread fields come back as a set of names, so the count is 1 when the field is reported
    // and 0 when it is not. The second argument selects the family, whose steps are numbered
    // differently.
    EXPECT_EQ(FieldsNotRead(result.read, c.compact).count(c.unreadField), 1u);
    // The silent command went once through the guard's five sends at most, and nothing
    // was sent after the sequence ended.
    EXPECT_LE(f.instrument.Count(c.silentFrom), 5);
    EXPECT_FALSE(f.state.Link.ExchangeStep == kStepWriting) << "no write follows a lost link";
}

// The same command sits at different steps in the two families: "#034" follows step 13 in family A
// but step 15 in the Vesk read, so a change to either step list moves these numbers. The lambda
// turns each name into part of the test name, which gtest wants unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(BothFamilies, SilenceAfterInterrupt,
                         ::testing::Values(SilenceCase{"A_AtTheChannels", false, "#062", "Channels", 1},
                                           SilenceCase{"A_AtTheSerialNumber", false, "#034", "SerialNo", 13},
                                           SilenceCase{"A_AtTheFileTable", false, "#047", "FileTable", 39},
                                           SilenceCase{"B_AtTheIdentification", true, "#032", "SoftwareCode",
                                                       1},
                                           SilenceCase{"B_AtTheSerialNumber", true, "#034", "SerialNo", 15},
                                           SilenceCase{"B_AtTheMemory", true, "$FREE", "MemoryFree", 23}),
                         [](const auto& info) { return std::string(info.param.name); });

// Fields that belong to steps after the silence must look as if no read had taken place. Comparing
// with a freshly constructed configuration keeps the test independent of what the default values
// are.
TEST(SilenceAfterInterrupt, NothingOfTheUnansweredStepsIsStored) {
    EngineFixture f;
    ScriptFamilyACtd(f.instrument);
    f.instrument.SilentFrom("#034");
    const ConnectResult result = f.Communicate();
    ASSERT_TRUE(result.LinkLost());
    const TInstrumentConfig& c = f.state.Config;
    EXPECT_EQ(c.SerialNo, TInstrumentConfig{}.SerialNo);
    EXPECT_EQ(c.FileCount, 0);
    EXPECT_TRUE(c.FileTable.empty());
    EXPECT_EQ(c.MemoryTotal, TInstrumentConfig{}.MemoryTotal);
    // "#030" is the last command answered before "#034" goes unheard, and the text for the last
    // answered step has to name it.
    EXPECT_NE(result.read.LastAnsweredText().find("#030"), std::string::npos)
        << result.read.LastAnsweredText();
}

TEST(SilenceAfterInterrupt, AWriteThatMeetsSilenceEndsWithoutAReadBack) {
    EngineFixture f;
    ScriptFamilyACtd(f.instrument);
    ASSERT_TRUE(f.Communicate().Connected());
    // The silence is set up only after one complete read, so it meets the write and not the
    // connection.
    f.instrument.SilentFrom("#052;");
    // Clearing first leaves the clock and the site information as the only pending requests.
    f.state.Config.ClearWriteRequests();
    f.state.Config.SetClock = 1;
    f.state.Config.SetSiteInfo = 1;
    SequenceResult write;
    const SequenceResult read = f.session.FinishSetup(&write);
    EXPECT_TRUE(write.linkLost);
    // The loss met by the write is reported through the read result too, so a caller that looks at
    // only one of the two still learns of it.
    EXPECT_TRUE(read.linkLost);
    // The single "#061" belongs to the first full read; a read-back after the failed write would
    // make it 2.
    EXPECT_EQ(f.instrument.Count("#061"), 1) << "the site information is not read back";
}

TEST(SilenceAfterInterrupt, TwoSilentStepsInARowEndTheSequenceBeforeTheMinute) {
    // A step whose sends all go unheard, twice in a row, even when the sends are spaced
    // so that a minute never passes without a byte... here the minute and the two steps
    // coincide; with a short guard the step rule ends it first.
    EngineFixture f;
    ScriptFamilyACtd(f.instrument);
    f.instrument.SilentFrom("#034");
    // With five sends per step, 5 s apart, a step is given up after about 25 s and two steps after
    // about 50 s, which is short of the minute that would otherwise end the sequence.
    f.engine.ReplyGuard().SetInterval(5'000);
    const ConnectResult result = f.Communicate();
    ASSERT_TRUE(result.LinkLost());
    // Step 14 sends "#034" and step 15 sends "#042". Both use up their five sends, and the missing
    // "#044" shows that the sequence did not go on after them.
    EXPECT_EQ(result.read.failedSteps, (std::vector<int>{14, 15}));
    EXPECT_EQ(f.instrument.Count("#042"), 5);
    EXPECT_EQ(f.instrument.Count("#044"), 0);
}

// The stop is requested from a virtual timer while the read is waiting on a silent "#034". At 30 s
// the minute of the lost-link rule is only half over, so an end before 31 s can only come from the
// stop.
TEST(Cancel, StoppingEndsTheReadAtOnce) {
    EngineFixture f;
    ScriptFamilyACtd(f.instrument);
    f.instrument.SilentFrom("#034");
    const auto limit = f.clock.CreateTimer();
    limit->SetInterval(30'000);
    limit->SetHandler([&] { f.stop.Request(); });
    limit->Start();
    const ConnectResult result = f.Communicate();
    EXPECT_TRUE(result.Cancelled());
    EXPECT_FALSE(result.Connected());
    EXPECT_LT(f.clock.NowMs(), 31'000);
}

// --- damaged replies ----------------------------------------------------------------

struct GarbleCase {
    const char* name;
    bool compact;
    const char* command;
    const char* damaged;
    // What the good reply leaves in the configuration.
    std::function<std::string(const TInstrumentConfig&)> field;
    // Compared as text, so numeric fields go through std::to_string first: a latitude of 50.5 is
    // expected as "50.500000", with six decimals.
    const char* good;
};

// Holds nothing but the parameter; each pass of the loop in the test builds a new engine, so the
// counts of one pass do not run into the next.
class DamagedReply : public ::testing::TestWithParam<GarbleCase> {};

TEST_P(DamagedReply, IsSentForAgainAndNeverStored) {
    const GarbleCase& c = GetParam();
    for (const bool verify : {false, true}) {
        SCOPED_TRACE(verify ? "verified readings" : "readings asked once");
        EngineFixture f;
        f.engine.SetVerifyReadings(verify);
        if (c.compact) {
            ScriptVeskSvp(f.instrument);
        } else {
            ScriptFamilyACtd(f.instrument);
        }
        // Only the first send gets the damaged text; later sends fall back to the answer of the
        // family script, which is the good reply the case expects.
        f.instrument.AnswerFirst(c.command, {c.damaged});
        const ConnectResult result = f.Communicate();
        ASSERT_TRUE(result.Connected());
        EXPECT_TRUE(result.read.skippedSteps.empty());
        EXPECT_EQ(result.read.instrumentErrors, 0) << "a damaged reply is no instrument error";
        EXPECT_EQ(c.field(f.state.Config), c.good);
        // Verified readings ask once more for the replies that must come twice alike
        // (serial number, name, labels, figures that raise error bits, file tables); the
        // software version is asked by the identification too.
        const std::set<std::string> twice = {"#034", "#090", "#019",  "#021", "#055",
                                             "#058", "#079", "$FREE", "#047", "$DIR"};
        // The std::string is needed because the command is a char pointer, and comparing it with a
        // literal directly would compare addresses.
        const bool onceMore = c.command == std::string("#032") || (verify && twice.count(c.command) != 0);
        // One damaged reply and one good one make 2. Where a second good reply must confirm the
        // first, or the identification asks as well, it is 3.
        EXPECT_EQ(f.instrument.Count(c.command), onceMore ? 3 : 2);
    }
}

// Literals are split after some hex escapes because an escape swallows every hex digit that
// follows: "\xe7" and "0" must stay apart, while "\xb0.5" needs no split. The burst interval
// travels in seconds, so 3600 is expected as "60" minutes. In the run-together file table each
// character is valid and only the line end is lost, so the layout of the whole reply has to give
// the damage away.
INSTANTIATE_TEST_SUITE_P(
    EachShape, DamagedReply,
    ::testing::Values(
        GarbleCase{"SoftwareCode", false, "#032", "3815720K+", [](auto& c) { return c.SoftwareSubRevision; },
                   "1"},
        GarbleCase{"Devices", false, "#062", "11;PAA;1;3;x\r\n14;THT;1;2;x\r\n49;COND;1x5;x",
                   [](auto& c) { return std::to_string(c.FileCount); }, "2"},
        GarbleCase{"Regime", false, "#004",
                   "CONT;1;1;36\xe7"
                   "0;NONE;1",
                   [](auto& c) { return c.BurstIntervalMinutes; }, "60"},
        GarbleCase{"Option", false, "#042", "BO\x01H", [](auto& c) { return c.OperatingMode; }, "BOTH"},
        GarbleCase{"DamagedError", false, "#066", "ERRoR", [](auto& c) { return c.TareSettings; }, "TARE"},
        GarbleCase{"Clock", false, "#053",
                   "05/03/2027 14\xc9"
                   "07:19",
                   [](auto& c) { return c.ClockText; }, "05/03/2027 14:07:19"},
        GarbleCase{"DelayStart", false, "#055",
                   "01/01/2025 00\xc9"
                   "00:00;1",
                   [](auto& c) { return c.DelayStartText; }, "06/03/2027 08:00:00"},
        GarbleCase{"Memory", false, "#058", "1024 USED TOTAL 51222x304 BYTES",
                   [](auto& c) { return std::to_string(c.MemoryTotal); }, "512226304"},
        GarbleCase{"Serial", false, "#034",
                   "12\x7f"
                   "45",
                   [](auto& c) { return c.SerialNo; }, "12345"},
        GarbleCase{"Lithium", false, "#079", "LITHIUM= 3.0?V", [](auto& c) { return c.LithiumVolts; },
                   "3.05"},
        GarbleCase{"FileTable", false, "#047",
                   "FILE001.DAT\tNorth Sea\t05/03/2027 10:00:00\t2048\r\n"
                   "FILE002.DAT\tNorth Sea\t05/03/2027 11:00:0^\t4096",
                   [](auto& c) { return c.FileTable.at(1).FileTime; }, "11:00:00"},
        GarbleCase{"FileTableLineRunTogether", false, "#047",
                   "FILE001.DAT\tNorth Sea\t05/03/2027 10:00:00\t2048FILE002.DAT\tNorth Sea\t05/03/2027 "
                   "11:00:00\t4096",
                   [](auto& c) { return std::to_string(c.FileCount); }, "2"},
        GarbleCase{"LoggerVersion", true, "$CODE", "ERRO", [](auto& c) { return c.LoggerVersion; },
                   "VESK LOGGER 3816500A"},
        GarbleCase{"Latitude", true, "#017", "5\xb0.5",
                   [](auto& c) { return std::to_string(c.LocalLatitude); }, "50.500000"},
        GarbleCase{"CalibrationDate", true, "#138", "05;0x;2026", [](auto& c) { return c.CalibrationMonth; },
                   "03"},
        GarbleCase{"Volts", true, "$VOLT", "V\tBAT= 1?.1", [](auto& c) { return c.PsuVolts; }, "12.1"},
        GarbleCase{"MemoryB", true, "$FREE", "Memory Used 2048 of 5122x6304 bytes",
                   [](auto& c) { return std::to_string(c.MemoryTotal); }, "512226304"},
        GarbleCase{"Directory", true, "$DIR",
                   "Directory\r\n1)\tF1.DAT\t05/03/2027 10:00:00\t[2048] bytes)\r\n"
                   "2)\tF2.DAT\t05/03/2027 11:00:00\t[40x6] bytes)",
                   [](auto& c) { return c.FileTable.at(1).FileSize; }, "4096"}),
    [](const auto& info) { return std::string(info.param.name); });

// Free text is cleaned, not refused. Answer() repeats the same text at each send, so asking again
// could never bring a better one; the bell and the carriage return are dropped and the characters
// around them close up.
TEST(DamagedReply, FreeTextIsKeptWithoutItsControlCharacters) {
    EngineFixture f;
    ScriptFamilyACtd(f.instrument);
    f.instrument.Answer("#061", "North\x07 Sea");
    f.instrument.Answer("#070", "11;1;ABS;INCREASE\r7");
    ASSERT_TRUE(f.Communicate().Connected());
    EXPECT_EQ(f.state.Config.SiteInfo, "North Sea");
    EXPECT_EQ(f.state.Config.TripParameter, "11;1;ABS;INCREASE7");
}

TEST(DamagedReply, AStepThatNeverGetsAUsableReplyFailsAndKeepsNothing) {
    EngineFixture f;
    ScriptVeskSvp(f.instrument);
    // This answer never improves, unlike one set with AnswerFirst. All five sends are used up,
    // step 16 fails alone, and the read goes on to the remaining steps.
    f.instrument.Answer("#034", "54\xff"
                                "21");
    const ConnectResult result = f.Communicate();
    ASSERT_TRUE(result.Connected()) << "bytes kept coming: the link is not lost";
    EXPECT_EQ(result.read.failedSteps, std::vector<int>{16});
    EXPECT_EQ(f.state.Config.SerialNo, TInstrumentConfig{}.SerialNo);
    // Comparing the whole set also proves that no other field was lost along with the serial
    // number.
    EXPECT_EQ(FieldsNotRead(result.read, true), (std::set<std::string>{"SerialNo"}));
    EXPECT_EQ(f.instrument.Count("#034"), 5);
}

TEST(DamagedReply, WithVerifiedReadingsASerialNumberMustComeTwiceAlike) {
    // A lost byte keeps the shape of a serial number: only a second reply alike shows it.
    // Asked once, the damaged number is taken; verified, the true one.
    for (const bool verify : {false, true}) {
        EngineFixture f;
        f.engine.SetVerifyReadings(verify);
        ScriptFamilyACtd(f.instrument);
        f.instrument.AnswerFirst("#034", {"1245", "12345"});
        const ConnectResult result = f.Communicate();
        ASSERT_TRUE(result.Connected());
        EXPECT_EQ(result.read.readingsVerified, verify);
        EXPECT_EQ(f.state.Config.SerialNo, verify ? "12345" : "1245");
        // Verified, the replies are "1245", "12345" and then the scripted "12345": the first two
        // differ, the last two agree, which takes three sends. Unverified, the first well-formed
        // reply is final.
        EXPECT_EQ(f.instrument.Count("#034"), verify ? 3 : 1);
    }
}

TEST(ReplyShapes, RecogniseDamageAndAcceptWhatInstrumentsSend) {
    EXPECT_TRUE(SoftwareCodeShape("3815720K1"));
    EXPECT_TRUE(SoftwareCodeShape("38157420A1"));
    // Without the digit after the letter the code is cut short and must be asked for again.
    EXPECT_FALSE(SoftwareCodeShape("3815720K"));
    EXPECT_TRUE(LooksLikeDamagedError("ERRO"));
    EXPECT_TRUE(LooksLikeDamagedError("ERR0R"));
    // An exact "ERROR" is a real answer from the instrument; only near misses count as damage, or
    // genuine refusals would be taken for line noise.
    EXPECT_FALSE(LooksLikeDamagedError("ERROR"));
    EXPECT_FALSE(LooksLikeDamagedError("BOTH"));
    EXPECT_TRUE(IsDateTimeText("05/03/2027 14:07:19"));
    // Well-formed digits are not enough: February has no 31st, so the calendar is checked as well.
    EXPECT_FALSE(IsDateTimeText("31/02/2027 14:07:19"));
    EXPECT_FALSE(IsDateTimeText("05/03/2027 14:07:1"));
    EXPECT_TRUE(SerialNumberShape("41237"));
    EXPECT_FALSE(SerialNumberShape("41/37"));
    EXPECT_FALSE(SerialNumberShape(""));
    // A heading without entries is a valid listing, as for an empty directory. The same heading
    // with an entry run into it is not, since the line end between them was lost.
    EXPECT_TRUE(DirListingShape("LOGGER DIRECTORY"));
    EXPECT_FALSE(DirListingShape("LOGGER DIRECTORY  1\tF.DAT\t05/03/2027 10:00:00\t[20] (OK)"));
}

} // namespace
} // namespace halvane::test
