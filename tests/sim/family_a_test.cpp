// Family-A instruments answer the configuration read and write commands the way the
// PC's parsers expect, and keep what is written.

#include "model_harness.h"
#include "sim/family_a_instrument.h"
#include "sim/instrument_factory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace halvane::sim {
namespace {

using testing::ModelHarness;

// Sends numbered commands to simulated family-A instruments over a modelled 19200 baud link and
// checks the reply text. The bench builds an instrument from a named preset and puts a harness on
// it, and each test makes its own, so writes in one test never reach another. Within a test the
// instrument keeps its state, so the order of commands matters: writes come before the reads that
// confirm them. Fault and non-standard cases change a preset's config before building the
// instrument, and the last test checks which preset and software code pairs the factory accepts.
struct Bench {
    explicit Bench(const std::string& preset, int loggerFiles = 0, InstrumentOptions options = {})
        : instrument(*FamilyAPreset(preset), WithBaud(options), loggerFiles), pc(instrument, 19200) {}
    // Takes the options by value, so the caller's copy keeps its rate. The 19200 here has to equal
    // the rate given to the harness in the constructor, as both ends of the link must agree.
    static InstrumentOptions WithBaud(InstrumentOptions o) {
        o.link.baudRate = 19200;
        return o;
    }
    // Declared before the harness because members are constructed in declaration order, and the
    // harness is handed the instrument in its constructor.
    FamilyAInstrument instrument;
    ModelHarness pc;
};

// The reply is the text as Ask returns it, without the prompt or closing line end; a CR LF inside
// it separates the lines of a longer answer.
struct CommandCase {
    const char* command;
    const char* reply;
};

// One bench serves the whole table, so its rows are limited to reads and commands that are
// refused; a write would change later answers. The empty-memory replies to #047 and #058 rely on
// the bench's default of no logged files. #053 is compared to the second, so the exchanges ahead
// of it must leave the clock within 09:00:00.
TEST(FamilyAInstrument, CtdAnswersEveryReadCommandInTheFormTheParsersExpect) {
    Bench b("ctd");
    const CommandCase cases[] = {
        {"#032", "3815610M1"},
        {"#062", "11;STP/THT;2;3B02;P7731\r\n49;COND;1;4902;C3308"},
        {"#004", "CONT;1;1;3600;NONE;1"},
        {"#006", "OFF"},
        {"#010", "0.000DBR;"},
        {"#014", "OSTREVAN"},
        {"#017", "OFF"},
        {"#019", "STP/THT;DBAR;C;\r\nCOND;MS/CM; ;"},
        {"#021", "STP/THT; ; ;\r\nCOND; ; ;"},
        {"#023;11;1", "11:1;0;0;0;0;1;0"},
        {"#023;11;2", "11:2;0;0;0;0;1;0"},
        {"#023;49;1", "49:1;0;0;0;0;1;0"},
        {"#027", "'\t'"},
        {"#030", "0.1;0.5"},
        {"#034", "41237"},
        {"#042", "BOTH"},
        {"#044", "ON"},
        {"#053", "02/06/2025 09:00:00"},
        {"#055", "01/01/2025 00:00:00;0"},
        {"#058", "0 BYTES USED, 268435456 BYTES FITTED"},
        {"#061", "North Quay"},
        {"#066", "11;TARE"},
        {"#070", "11;1;ABS;INCREASE"},
        {"#072", "1;60;OFF;10;1"},
        {"#073", "EXT;12.41"},
        {"#079", "LITHIUM = 3.52V"},
        {"#088", "OFF"},
        {"#090", "KORVA CTD"},
        {"#096", "OFF;49;1;20;2;20;1"},
        {"#103", "OFF"},
        {"#105", "OFF"},
        {"#120", "ON"},
        {"#134", "1"},
        {"#047", "MEMORY EMPTY!"},
        // No current meter fitted, unknown numbers and other dialects are refused.
        {"#124", "ERROR"},
        {"#126", "ERROR"},
        {"#999", "ERROR"},
        {"#23", "ERROR"},
        {"$CODE", "ERROR"},
        {"#023;12;1", "ERROR"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(b.pc.Ask(c.command), c.reply) << c.command;
    }
}

// Each write must be answered OK and then show up in the matching read. The rows share one
// instrument and build on each other: #020;11;1;M gives "M; ;" and the next row, setting F on
// channel 2, expects "M;F;" because the M is still there.
TEST(FamilyAInstrument, WritesChangeWhatIsReadBack) {
    struct WriteCase {
        const char* write;
        const char* read;
        const char* expected;
    };
    // Some replies differ in form from what was written. #022 takes the channel as 49:1 or as
    // 11;2, and in the second form the 15 after the channel does not come back with the six
    // coefficients. #054 takes day, month and a two-digit year, so 01;07;25 reads as 01/07/2025.
    // The site text of #060 keeps its own semicolon and spaces.
    const WriteCase cases[] = {
        {"#003;BURST;4;20;900;FIXED;1;X", "#004", "BURST;4;20;900;FIXED;1;X"},
        {"#005;ON", "#006", "ON"},
        {"#013;NMEA", "#014", "NMEA"},
        {"#016;ON", "#017", "ON"},
        {"#020;11;1;M", "#021", "STP/THT;M; ;\r\nCOND; ; ;"},
        {"#020;11;2;F", "#021", "STP/THT;M;F;\r\nCOND; ; ;"},
        {"#022;49:1;0;0;0;0;1.02;-0.05", "#023;49;1", "49:1;0;0;0;0;1.02;-0.05"},
        {"#022;11;2;15;0;0;0;0;1.8;32", "#023;11;2", "11:2;0;0;0;0;1.8;32"},
        {"#026;,", "#027", "','"},
        {"#029;2.5;1", "#030", "2.5;1"},
        {"#041;LOG", "#042", "LOG"},
        {"#043;OFF", "#044", "OFF"},
        {"#054;01;07;25;06;30;00;1", "#055", "01/07/2025 06:30:00;1"},
        {"#060;Pier 7 ; east side", "#061", "Pier 7 ; east side"},
        {"#065;11;NOTARE", "#066", "11;NOTARE"},
        {"#069;11;1;ABS;DECREASE", "#070", "11;1;ABS;DECREASE"},
        {"#071;1;60;ON;10;1", "#072", "1;60;ON;10;1"},
        {"#087;ON", "#088", "ON"},
        {"#095;ON;49;1;20;2;20;1", "#096", "ON;49;1;20;2;20;1"},
        {"#102;ON", "#103", "ON"},
        {"#104;ON", "#105", "ON"},
        {"#119;OFF", "#120", "OFF"},
        {"#133;0", "#134", "0"},
    };
    Bench b("ctd");
    for (const auto& c : cases) {
        EXPECT_EQ(b.pc.Ask(c.write), "OK") << c.write;
        EXPECT_EQ(b.pc.Ask(c.read), c.expected) << c.write;
    }
}

// Covers unknown words, wrong field counts, modules that are not fitted, values that are not
// numbers and an impossible date. Each must be refused as a whole, without storing the fields that
// were valid.
TEST(FamilyAInstrument, RefusesMalformedWritesAndKeepsItsSettings) {
    Bench b("ctd");
    const char* refused[] = {
        "#003;FAST;1;1;3600;NONE;1", // unknown mode
        "#003;CONT;3;1;3600;NONE;1", // unknown rate
        "#003;CONT;1;1",             // too few fields
        "#005;MAYBE",
        "#009",              // the long tare form needs the device type
        "#009;0",            // and clears with USER;0
        "#009;12",           // not the pressure module
        "#020;99;1;M",       // no such module
        "#022;11:1;0;0;0;1", // too few coefficients
        "#022;11:1;0;0;x;0;1;0",
        "#026;",
        "#029;0.1;-1",
        "#052;31;02;25;10;00;00", // no 31 February
        "#054;01;07;25;06;30;00;5",
        "#059;12345",
        "#065;49;TARE",
        "#069;11;2;ABS;INCREASE",
    };
    for (const char* command : refused) {
        EXPECT_EQ(b.pc.Ask(command), "ERROR") << command;
    }
    // Read after the whole list, so a partly applied write to the sampling, unit or clock settings
    // would show here. Had #003;CONT;3 been stored, for instance, this reply would begin CONT;3
    // and not CONT;1.
    EXPECT_EQ(b.pc.Ask("#004"), "CONT;1;1;3600;NONE;1");
    EXPECT_EQ(b.pc.Ask("#021"), "STP/THT; ; ;\r\nCOND; ; ;");
    EXPECT_EQ(b.pc.Ask("#053"), "02/06/2025 09:00:00");
}

// The 61 seconds carry the time across a minute: 14:07:09 plus 61 s is 14:08:10. The two exchanges
// must add less than a second for the reply to match.
TEST(FamilyAInstrument, ClockKeepsRunningFromTheTimeWritten) {
    Bench b("ctd", 0);
    EXPECT_EQ(b.pc.Ask("#052;05;03;27;14;07;09"), "OK");
    b.pc.RunFor(61000);
    EXPECT_EQ(b.pc.Ask("#053"), "05/03/2027 14:08:10");
}

// Without a logger, the memory, clock, site and battery commands that the ctd preset answers are
// refused, the writes #051 and #052 among them. The sampling and output format reads still work.
TEST(FamilyAInstrument, DirectReadingCodesHaveNoLoggerButKeepTheirOtherCommands) {
    Bench b("38157440");
    EXPECT_FALSE(b.instrument.HasLogger());
    for (const char* command : {"#042", "#047", "#048", "#053", "#055", "#058", "#061", "#073", "#079",
                                "#090", "#051;1;1;8", "#052;05;03;27;14;07;09"}) {
        EXPECT_EQ(b.pc.Ask(command), "ERROR") << command;
    }
    EXPECT_EQ(b.pc.Ask("#032"), "38157440D1");
    EXPECT_EQ(b.pc.Ask("#014"), "OSTREVAN");
    EXPECT_EQ(b.pc.Ask("#133;1"), "OK");
    EXPECT_EQ(b.pc.Ask("#004"), "CONT;1;1;3600;NONE;1");
    // Direct-reading label layout: each module's line ends after its second unit.
    EXPECT_EQ(b.pc.Ask("#019"), "SVP;M/SEC;\r\nSTP/THT;DBAR;C");
    EXPECT_EQ(b.pc.Ask("#021"), "SVP; ;\r\nSTP/THT; ;");
}

// The measured 0.300 is the pressure at the surface, so the tare has to be taken before the
// simulated cast starts down. The reply to #009 is the bare number, while #010 adds the unit to
// the stored value.
TEST(FamilyAInstrument, TareIsMeasuredWithTheDeviceTypeAndClearedWithUserZero) {
    Bench b("ctd");
    EXPECT_EQ(b.pc.Ask("#009;11"), "0.300");
    EXPECT_EQ(b.pc.Ask("#010"), "0.300DBR;");
    EXPECT_EQ(b.pc.Ask("#009;USER;0"), "0.000");
    EXPECT_EQ(b.pc.Ask("#010"), "0.000DBR;");
}

// The reverse of the long form: here the device type and USER;0 are errors. They are tried first,
// so the 0.300 that #010 returns can be put down to the plain #009.
TEST(FamilyAInstrument, ShortTareCodesMeasureWithHashNineAndClearWithZero) {
    Bench b("38157440");
    EXPECT_EQ(b.pc.Ask("#009;11"), "ERROR");
    EXPECT_EQ(b.pc.Ask("#009;USER;0"), "ERROR");
    EXPECT_EQ(b.pc.Ask("#009"), "0.300");
    EXPECT_EQ(b.pc.Ask("#010"), "0.300DBR;");
    EXPECT_EQ(b.pc.Ask("#009;0"), "0.000");
}

// The ctd preset gives the contrast: it refuses #124 and #126, which the ecm answers thanks to its
// current meter modules, and it accepts #013 and #014, which the svp refuses.
TEST(FamilyAInstrument, OptionsOnlyAnInstrumentWithThatHardwareUnderstands) {
    Bench ecm("ecm");
    EXPECT_EQ(ecm.pc.Ask("#062"), "11;STP;1;3B02;P5120\r\n21;CMP;1;2B01;H0963\r\n20;EMXY;2;2A01;E1874");
    EXPECT_EQ(ecm.pc.Ask("#124"), "0");
    EXPECT_EQ(ecm.pc.Ask("#125;ON"), "OK");
    EXPECT_EQ(ecm.pc.Ask("#126"), "ON");
    Bench svp("svp");
    EXPECT_EQ(svp.pc.Ask("#014"), "ERROR"); // no output format on this code
    EXPECT_EQ(svp.pc.Ask("#013;OSTREVAN"), "ERROR");
}

TEST(FamilyAInstrument, ReportsFaultsItWasBuiltWith) {
    FamilyAConfig config = *FamilyAPreset("ctd");
    // Counts channels from zero across the instrument, so 1 is the second channel, temperature,
    // which the commands address as 11;2.
    config.badCalibrationChannel = 1;
    config.fileTableCorrupt = true;
    config.lithiumVolts = "2.71";
    FamilyAInstrument instrument(config, {}, 1);
    ModelHarness pc(instrument, 19200);
    EXPECT_EQ(pc.Ask("#023;11;2"), "11:2;BAD CHECKSUM");
    EXPECT_EQ(pc.Ask("#079"), "LITHIUM = 2.71V");
    const std::string table = pc.Ask("#047");
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    // The file's row still comes first and the corruption message follows on a line of its own.
    EXPECT_EQ(table.rfind("FILE0001\tNorth Quay\t", 0), 0u) << table;
    EXPECT_NE(table.find("\r\nFAT CORRUPTION"), std::string::npos);
}

TEST(FamilyAInstrument, NonStandardSettingsAreWhatTheReadWillWantRestored) {
    FamilyAConfig config = *FamilyAPreset("ctd");
    MakeNonStandard(config.settings);
    FamilyAInstrument instrument(config, {});
    ModelHarness pc(instrument, 19200);
    EXPECT_NE(pc.Ask("#006"), "OFF");
    EXPECT_NE(pc.Ask("#014"), "OSTREVAN");
    EXPECT_EQ(pc.Ask("#027").find('\t'), std::string::npos);
    // Searching for TARE would prove nothing, since it is part of NOTARE as well; NOT appears only
    // in the changed setting. The ON searches below work because the standard replies say OFF and
    // contain no ON.
    EXPECT_NE(pc.Ask("#066").find("NOT"), std::string::npos);
    EXPECT_NE(pc.Ask("#072").find("ON"), std::string::npos);
    EXPECT_NE(pc.Ask("#096").find("ON"), std::string::npos);
    EXPECT_NE(pc.Ask("#134"), "1");
    // Writing the standard values back brings it round.
    for (const char* w :
         {"#005;OFF", "#013;OSTREVAN", "#016;OFF", "#026;\t", "#041;BOTH", "#043;ON", "#065;11;TARE",
          "#069;11;1;ABS;INCREASE", "#071;1;60;OFF;10;1", "#095;OFF;49;1;20;2;20;1", "#119;ON", "#133;1"}) {
        EXPECT_EQ(pc.Ask(w), "OK") << w;
    }
    // Two of the restored settings are read back, the separator and the tare mode; for the others
    // the OK to the write is the check.
    EXPECT_EQ(pc.Ask("#027"), "'\t'");
    EXPECT_EQ(pc.Ask("#066"), "11;TARE");
}

TEST(FamilyAInstrument, SixteenHertzCtdStreamsSixteenLinesASecond) {
    Bench b("ctd16");
    EXPECT_EQ(b.pc.Ask("#004"), "CONT;16;1;3600;NONE;1");
    b.pc.Send("#028\r\n");
    // This output is thrown away. It holds the prompt and the uneven start, so the five seconds
    // counted next lie wholly within the steady run.
    b.pc.RunFor(3000); // sampling starts a second after the command
    const std::string lines = b.pc.RunFor(5000);
    // Five seconds at 16 lines a second make 80 line ends; the tolerance of one allows for a line
    // that straddles either edge of the window.
    EXPECT_NEAR(std::count(lines.begin(), lines.end(), '\n'), 80, 1) << lines.substr(0, 200);
}

// Code 3816530 appears twice, refused with ctd and built with vesk-ctd, which shows that the
// pairing is at fault and not the code. A code of the preset's own family may replace the
// preset's, as 3815720 does for ctd.
TEST(InstrumentFactory, RefusesASoftwareCodeOfTheOtherFamily) {
    struct Case {
        const char* preset;
        const char* code;
        bool built;
        const char* errorPart;
    };
    for (const Case& c : {Case{"ctd", "3816530", false, "--preset ctd16"},
                          Case{"vesk-svp", "3815610", false, "family-A code"},
                          Case{"ctd", "3815720", true, ""}, Case{"vesk-ctd", "3816530", true, ""}}) {
        InstrumentRecipe recipe;
        recipe.preset = c.preset;
        recipe.code = c.code;
        std::string error;
        const auto built = BuildInstrument(recipe, error);
        EXPECT_EQ(built.has_value(), c.built) << c.preset << " " << c.code;
        // Looks for a fragment, so the rest of the message can be reworded. The fragment for ctd
        // with 3816530 makes sure the user is pointed to a preset that fits.
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
    }
}

} // namespace
} // namespace halvane::sim
