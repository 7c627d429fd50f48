// ReadConfigA against a scripted KORVA CTD logger: what a full read puts into the
// configuration and the channel store, and how odd replies end.

#include <gtest/gtest.h>

#include "engine_fixture.h"

namespace halvane::test {
namespace {

TEST(FamilyARead, FullReadFillsConfigurationAndChannels) {
    EngineFixture f;
    ScriptFamilyACtd(f.instrument);
    const ConnectResult result = f.Communicate();
    ASSERT_TRUE(result.Connected());
    EXPECT_TRUE(result.read.Succeeded()) << result.read.instrumentErrors;

    const TInstrumentConfig& c = f.state.Config;
    EXPECT_EQ(c.CompactFamily, InstrumentFamily::KorvaRunda);
    EXPECT_EQ(c.SoftwareCode, "3815720");
    EXPECT_EQ(c.SoftwareRevision, "K");
    EXPECT_EQ(c.SoftwareSubRevision, "1");
    EXPECT_EQ(c.SamplingMode, "CONT");
    EXPECT_EQ(c.BurstIntervalMinutes, "60");
    EXPECT_EQ(c.PressureTare, "0.000;1");
    EXPECT_EQ(c.SerialNo, "12345");
    EXPECT_DOUBLE_EQ(c.ProfileStart, 0.1);
    EXPECT_DOUBLE_EQ(c.ProfileInterval, 0.5);
    EXPECT_EQ(c.ClockText, "05/03/2027 14:07:19");
    EXPECT_EQ(FormatDateTimeFull(c.InstrumentClock), "05/03/2027 14:07:19");
    EXPECT_GT(c.ClockOffsetMs, 0); // ten seconds ahead at the start of the read
    // The scripted clock text is fixed while virtual time passes, so the ten-second lead shrinks
    // by the time spent before the clock step. The test therefore checks a range and not an exact
    // value.
    EXPECT_LT(c.ClockOffsetMs, 10'000);
    EXPECT_EQ(c.DelayStartText, "06/03/2027 08:00:00");
    EXPECT_EQ(c.DelayStartEnabled, 1);
    // The stored start time is ten seconds later than the instrument's text: 08:00:00 becomes
    // 08:00:10, while DelayStartText keeps the reply as sent.
    EXPECT_EQ(FormatDateTimeFull(c.DelayStartTime), "06/03/2027 08:00:10");
    EXPECT_EQ(c.MemoryUsed, 1024);
    EXPECT_EQ(c.MemoryTotal, 512226304);
    // Derived, not read: the total less the used bytes, here 512225280.
    EXPECT_EQ(c.MemoryFree, 512226304 - 1024);
    EXPECT_EQ(c.SiteInfo, "North Sea");
    EXPECT_EQ(c.PsuVolts, "12.6");
    EXPECT_EQ(c.LithiumVolts, "3.05");
    EXPECT_EQ(c.InstrumentName, "KORVA CTD");
    EXPECT_EQ(c.ImperialUnits, 1); // the user's temperature unit is F
    EXPECT_EQ(c.RestoreDefaults, 0);
    EXPECT_EQ(c.InstrumentErrors, 0);
    // The last file line has no line break: it still counts.
    ASSERT_EQ(c.FileCount, 2);
    EXPECT_EQ(c.FileTable[1].FileName, "FILE002.DAT");
    EXPECT_EQ(c.FileTable[1].SiteInfo, "North Sea");
    EXPECT_EQ(c.FileTable[1].FileDate, "05/03/2027");
    EXPECT_EQ(c.FileTable[1].FileTime, "11:00:00");
    EXPECT_EQ(c.FileTable[1].FileSize, "4096");
    // The step counter rests at the family's limit, which shows that the sequence ran to its end
    // instead of stopping at a step.
    EXPECT_EQ(f.state.Link.ExchangeStep, kFamilyAReadLimit);
    // The read ends with the request flags of a full read cleared.
    EXPECT_EQ(c.SetClock, 0);
    // A completed full read falls back to scope 1, so the next read takes just the requested steps
    // unless a full one is asked for again.
    EXPECT_EQ(f.state.Link.ReadScope, 1);

    const ChannelStore& s = f.state.Store;
    EXPECT_EQ(s.ChannelNames(),
              (std::vector<std::string>{"PRESSURE", "TEMPERATURE", "CONDUCTIVITY", "Calc. SALINITY",
                                        "Calc. DENSITY", "Calc. SOUND VELOCITY"}));
    // Six names but three measured channels: the calculated ones come after the measured ones and
    // have no module behind them.
    EXPECT_EQ(s.MeasuredChannelCount, 3);
    const std::vector<std::string> units = {"DBAR", "F", "MS/CM", "PSU", "KG/M3", "M/SEC"};
    for (int slot = 0; slot < 6; ++slot) {
        EXPECT_EQ(s.ChannelUnit(slot), units[slot]) << slot;
    }
    // Slots count from 0 in the order of ChannelNames, so slot 2 is CONDUCTIVITY, the module at
    // address 49. The index fields below hold slots in the same way.
    EXPECT_EQ(s.ChannelModuleAddress(2), 49);
    EXPECT_EQ(s.ChannelCalType(0), 3u);
    EXPECT_EQ(s.ChannelCalType(2), 5u);
    EXPECT_EQ(s.ChannelUserCal(1), "14;1;15;0;0;0;0;1.8;32");
    EXPECT_EQ(s.PressureIndex, 0);
    EXPECT_EQ(s.ConductivityIndex, 2);
    EXPECT_EQ(s.CalcSoundVelocityIndex, 5);
    EXPECT_EQ(s.ConductivityModuleFitted, 1);
    EXPECT_EQ(s.Address49Fitted, 1);
}

TEST(FamilyARead, UserCalibrationsAreExchangedOncePerMeasuredChannel) {
    EngineFixture f;
    ScriptFamilyACtd(f.instrument);
    ASSERT_TRUE(f.Communicate().Connected());
    // Six names (three calculated), three measured channels: three queries, in order,
    // and the step moved on after the last.
    std::vector<std::string> queries;
    for (const auto& c : f.instrument.Commands()) {
        // rfind with position 0 matches at the start of the text alone, so this picks out commands
        // beginning with "#023;".
        if (c.rfind("#023;", 0) == 0) {
            queries.push_back(c);
        }
    }
    EXPECT_EQ(queries, (std::vector<std::string>{"#023;11;1", "#023;14;1", "#023;49;1"}));
    EXPECT_EQ(f.instrument.Count("#027"), 1);
    // The counter is a slot number from 0 and stays on the last measured channel: 2 for three
    // channels. Running on to the calculated ones would send queries for modules that do not
    // exist.
    EXPECT_EQ(f.state.Link.UserCalChannel, 2);
}

// Each row spoils one reply of an otherwise good instrument. The comparison is exact, so a row
// also fails if its reply sets a bit that belongs to another step.
TEST(FamilyARead, ErrorBitsFromReplies) {
    struct Case {
        const char* command;
        const char* reply;
        std::int32_t bits;
    };
    // The two battery rows pin the limit: 2.89 V counts as flat, 2.9 V does not. The zero there
    // also shows that the unaltered replies set no error bits.
    const Case cases[] = {
        {"#079", "LITHIUM= 2.89V", kErrorMemoryBatteryFlat},
        {"#079", "LITHIUM= 2.9V", 0},
        {"#047", "FAT CORRUPTION", kErrorCorruptFileTable},
        {"#053", "yesterday", kErrorInstrumentTime},
        {"#055", "soon;1", kErrorAlarmTime},
        {"#062", "11;PAA;many;3", kErrorUnknown},
        {"#062", "11;PAA;1;A", kErrorUnknown}, // a hexadecimal calibration digit
        {"#004", "CONT;1;1;an hour;NONE;1", kErrorUnknown},
        {"#058", "1024 USED TOTAL 512226304", kErrorUnknown}, // the total must be followed by a blank
    };
    for (const Case& c : cases) {
        // A fresh fixture per row, so that error bits and altered replies of one case cannot reach
        // the next.
        EngineFixture f;
        ScriptFamilyACtd(f.instrument);
        f.instrument.Answer(c.command, c.reply);
        const ConnectResult result = f.Communicate();
        EXPECT_EQ(result.read.instrumentErrors, c.bits) << c.command << " " << c.reply;
    }
}

TEST(FamilyARead, ClockAndAlarmFailuresTogetherSetOnlyTheirBits) {
    EngineFixture f;
    ScriptFamilyACtd(f.instrument);
    // Shaped like a date and time but with impossible values, so a check of the format alone would
    // let it through.
    f.instrument.Answer("#053", "32/13/2027 25:00:00");
    f.instrument.Answer("#055", "never");
    EXPECT_EQ(f.Communicate().read.instrumentErrors, kErrorInstrumentTime | kErrorAlarmTime);
    // The odd reply comes twice alike (no damage on the line), which completes the step.
    EXPECT_EQ(f.instrument.Count("#053"), 2);
}

TEST(FamilyARead, BadCalibrationIsCountedOncePerRead) {
    EngineFixture f;
    ScriptFamilyACtd(f.instrument);
    f.instrument.Answer("#023;11;1", "BAD CAL");
    f.instrument.Answer("#023;49;1", "BAD CAL");
    // Two channels report a bad calibration, yet the result equals the single flag. Adding the
    // flag per channel instead of setting it would give a different number.
    EXPECT_EQ(f.Communicate().read.instrumentErrors, kErrorBadUserCalibration);
    // The text is kept as the channel's calibration even though it is an error; slot 2 is the
    // module at address 49.
    EXPECT_EQ(f.state.Store.ChannelUserCal(2), "BAD CAL");
}

// The unaltered script reads with RestoreDefaults 0, as the full-read test checks, so the one
// changed reply in each row must be what raises it.
TEST(FamilyARead, NonStandardSettingsAskForARestore) {
    struct Case {
        const char* command;
        const char* reply;
    };
    const Case cases[] = {
        {"#006", "ON"},         {"#014", "OTHER"}, {"#017", "ON"},         {"#027", "\t"},
        {"#027", " "},          {"#042", "LOG"},   {"#044", "OFF"},        {"#066", "NOT SET"},
        {"#070", "11;1;REL;X"}, {"#072", "ON"},    {"#096", "ON;49;1;20"}, {"#120", "OFF"},
        {"#134", "0"},
    };
    for (const Case& c : cases) {
        EngineFixture f;
        ScriptFamilyACtd(f.instrument);
        f.instrument.Answer(c.command, c.reply);
        f.Communicate();
        // The reply is quoted because two of the rows hold nothing but a tab or a blank, which
        // would be invisible in a failure message.
        EXPECT_EQ(f.state.Config.RestoreDefaults, 1) << c.command << " '" << c.reply << "'";
    }
}

TEST(FamilyARead, DirectReadingInstrumentSkipsLoggerSteps) {
    EngineFixture f;
    ScriptFamilyACtd(f.instrument);
    // The eight-digit code identifies an instrument without logger memory. The code ends where the
    // revision letter begins: "38157440", then "K", then "1".
    f.instrument.Answer("#032", "38157440K1");
    // The replies to "#019", "#021" and "#062" describe the same two modules in the same order;
    // units are checked by slot below, so they have to match.
    f.instrument.Answer("#019", "PAA;DBAR;\r\nSVP;M/SEC;");
    f.instrument.Answer("#021", "PAA; ;\r\nSVP; ;");
    f.instrument.Answer("#062", "11;PAA;1;3;x\r\n12;SVP;1;3;x");
    ASSERT_TRUE(f.Communicate().Connected());
    EXPECT_EQ(f.state.Config.DirectReadingOnly, 1);
    EXPECT_EQ(f.state.Config.SoftwareCode, "38157440");
    // These steps concern the logger's clock, memory, files and the like, and must not be sent to
    // an instrument that has no logger.
    for (const char* logger : {"#042", "#053", "#055", "#058", "#061", "#079", "#047", "#134"}) {
        EXPECT_EQ(f.instrument.Count(logger), 0) << logger;
    }
    EXPECT_EQ(f.instrument.Count("#014"), 1); // this code has an output format
    EXPECT_EQ(f.state.Store.ChannelUnit(0), "DBAR");
    EXPECT_EQ(f.state.Store.ChannelUnit(1), "M/SEC");

    // The next instrument on the same session is a logger again.
    ScriptFamilyACtd(f.instrument);
    ASSERT_TRUE(f.Communicate().Connected());
    // The flag must be worked out anew for each instrument; if it stuck, the logger steps would be
    // left out here and "#053" would not be sent.
    EXPECT_EQ(f.state.Config.DirectReadingOnly, 0);
    EXPECT_EQ(f.instrument.Count("#053"), 1);
}

TEST(FamilyARead, FailedDevicesReplyLeavesNoHalfChannelList) {
    EngineFixture f;
    ScriptFamilyACtd(f.instrument);
    // The first line is good and the second has a word in a number field, so the failure comes
    // after one module has already been understood.
    f.instrument.Answer("#062", "11;PAA;1;3;x\r\n14;THT;lots;2;x");
    f.Communicate();
    EXPECT_EQ(f.instrument.Count("#062"), 5);
    // Zero and not one: the PAA line must not survive on its own, or later steps would work with a
    // channel list that does not match the instrument.
    EXPECT_EQ(f.state.Store.ChannelCount(), 0);
    EXPECT_EQ(f.state.Config.InstrumentErrors & kErrorUnknown, kErrorUnknown);
}

TEST(FamilyARead, MoreModulesThanSlotsFillAtMostThirtyChannels) {
    EngineFixture f;
    ScriptFamilyACtd(f.instrument);
    std::string devices;
    for (int i = 0; i < 40; ++i) {
        devices += "14;THT;1;2;x\r\n";
    }
    // The 41st module, beyond the thirty slots. It must be dropped, which is why the conductivity
    // index ends up as NoChannel.
    devices += "49;COND;3;5;x";
    f.instrument.Answer("#062", devices);
    // Far more separators than there are slots, so the units step too must stay within the channel
    // limit.
    f.instrument.Answer("#019", std::string(4000, ';'));
    f.Communicate();
    EXPECT_EQ(f.state.Store.ChannelCount(), MaxChannels);
    EXPECT_EQ(f.state.Store.MeasuredChannelCount, MaxChannels);
    EXPECT_EQ(f.state.Store.ConductivityIndex, NoChannel);
}

TEST(FamilyARead, EmptyMemoryGivesAnEmptyFileTable) {
    EngineFixture f;
    ScriptFamilyACtd(f.instrument);
    f.instrument.Answer("#047", "MEMORY EMPTY!");
    f.Communicate();
    // The message takes the place of the file list and must not be parsed as a file line.
    EXPECT_EQ(f.state.Config.FileCount, 0);
    EXPECT_TRUE(f.state.Config.FileTable.empty());
    EXPECT_TRUE(f.ui.Showed(0, "MEMORY EMPTY!"));
}

TEST(FamilyARead, StatusTextsFollowEachStep) {
    EngineFixture f;
    ScriptFamilyACtd(f.instrument);
    f.Communicate();
    const auto& panel0 = f.ui.Log(0);
    // Gives the position of the first entry with this text, or the size of the log if it was not
    // shown, so smaller means shown earlier.
    const auto at = [&](const std::string& text) {
        return std::find(panel0.begin(), panel0.end(), text) - panel0.begin();
    };
    EXPECT_LT(at("Getting Devices Fitted"), at("Received Devices Fitted"));
    EXPECT_LT(at("Received Devices Fitted"), at("Getting Sampling Regime"));
    EXPECT_EQ(f.ui.Current(0), "Instrument Interrogated");
    EXPECT_TRUE(f.ui.Showed(1, "#032\r\n"));
    EXPECT_TRUE(f.ui.Showed(1, "Waiting For Reply"));
    EXPECT_TRUE(f.ui.Showed(1, "KORVA CTD"));
    EXPECT_FALSE(f.ui.Busy());
}

TEST(FamilyARead, ModeMismatchIsWrittenBackAtOnce) {
    EngineFixture f;
    ScriptFamilyACtd(f.instrument);
    // Chosen before connecting, because the read compares the instrument's mode settings with this
    // choice.
    ASSERT_TRUE(f.session.ChooseLinkType("RS485"));
    f.instrument.Answer("#088", "OFF");
    f.instrument.Answer("#103", "OFF"); // wanted ON
    f.instrument.Answer("#105", "OFF");
    const ConnectResult result = f.Communicate();
    EXPECT_EQ(f.state.Config.CommsModeMismatch, 1);
    EXPECT_TRUE(result.modeWrite.ran);
    // "#103" asks for the setting that "#102" writes, and "#105" pairs with "#104" in the same
    // way. One mismatch is enough to have both written: "#104;OFF" goes out although "#105"
    // already answered OFF.
    EXPECT_EQ(f.instrument.Count("#102;ON"), 1);
    EXPECT_EQ(f.instrument.Count("#104;OFF"), 1);
    // The choice is used up by the write, so a later connection does not write the mode again
    // unless a link type is chosen anew.
    EXPECT_EQ(f.state.Config.CommsTypeChosen, 0);
}

} // namespace
} // namespace halvane::test
