// Family-B (Vesk) instruments answer their "$" and "#" commands as the PC's read expects,
// keep what is written, and differ by model as the read assumes.

#include "model_harness.h"
#include "sim/family_b_instrument.h"

#include <gtest/gtest.h>

namespace halvane::sim {
namespace {

using testing::ModelHarness;

// Family-B commands go out a character every 200 ms.
constexpr std::int64_t kPacing = 200;

// Sends "$" and "#" commands to simulated family-B instruments at 115200 baud, one character every
// 200 ms, and checks the replies for the sound velocity, tide gauge and CTD presets. The pacing
// uses up model time: a five-character command takes about a second, so clock replies are compared
// without their seconds. The bench joins an instrument to a harness and adds the pacing; tests
// that need an altered config build both themselves and borrow the bench's link options. State
// carries over between commands within a test.
struct Bench {
    explicit Bench(const std::string& preset, int loggerFiles = 0)
        : instrument(*FamilyBPreset(preset), Options(), loggerFiles), pc(instrument, 115200) {}
    // Static so that tests which build their own instrument can use the same link. The baud rate
    // must match the one given to the harness.
    static InstrumentOptions Options() {
        InstrumentOptions o;
        o.link.baudRate = 115200;
        o.link.replyLatencyMs = 100;
        return o;
    }
    std::string Ask(const std::string& command) { return pc.Ask(command, kPacing); }
    FamilyBInstrument instrument;
    ModelHarness pc;
};

struct CommandCase {
    const char* command;
    const char* reply;
};

// The read commands of both kinds go to one instrument and leave its settings alone. $CODE and
// #032 give different software codes, 3816540 and 3816510, so neither can stand in for the other.
// $DIR returns its heading alone because no files were logged.
TEST(FamilyBInstrument, SoundVelocityProbeAnswersTheReadSequence) {
    Bench b("vesk-svp");
    const CommandCase cases[] = {
        {"$CODE", "VESK LOGGER 3816540 V1.07"},
        {"#032", "3816510D1"},
        {"#084", "1"},
        {"#094", "ON"},
        {"#004", "ON"},
        {"#008", "ON"},
        {"#010", "0.000"},
        {"#012", "ON"},
        {"#017", "51.5"},
        {"#019", "dBar"},
        {"#021", "0.5"},
        {"#027", "'\t'"},
        {"#029", "CONT:M1"},
        {"#034", "52814"},
        {"#038", "Harbour Entrance"},
        {"#040", "M1"},
        {"#092", "ON"},
        {"#136", "SV 61234 P 70412 T 80977"},
        {"#138", "14;03;2024"},
        {"$VOLT", "VOLT\tBattery = 12.6"},
        {"$FREE", "Memory used: 0 of 16777216 bytes"},
        {"$DIR", "LOGGER DIRECTORY"},
        {"#062", "ERROR"}, // a family-A command
        {"$NOPE", "ERROR"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(b.Ask(c.command), c.reply) << c.command;
    }
    // Compares the date and the space after it, 11 characters. The paced commands before this one
    // have moved the time of day on by many seconds.
    EXPECT_EQ(b.Ask("$OCLK").substr(0, 11), "02/06/2025 ");
}

TEST(FamilyBInstrument, WritesChangeWhatIsReadBack) {
    struct WriteCase {
        const char* write;
        const char* read;
        const char* expected;
    };
    // A write can show in several replies, so some are repeated with another read. After
    // #039;P0.25 the mode reads Profile in #029, P0.25 in #040 and 0.25 in #021, where the preset
    // had 0.5. #018 takes a number but #019 answers with the unit's name.
    const WriteCase cases[] = {
        {"#005;ON", "#006", "ON"},
        {"#011;OFF", "#012", "OFF"},
        {"#016;-33.85", "#017", "-33.85"},
        {"#018;1", "#019", "Metres"},
        {"#018;2", "#019", "Feet"},
        {"#026;,", "#027", "','"},
        {"#037;Pontoon 3", "#038", "Pontoon 3"},
        {"#039;M4", "#029", "CONT:M4"},
        {"#039;M4", "#040", "M4"},
        {"#039;B3", "#029", "B3"},
        {"#039;P0.25", "#029", "Profile"},
        {"#039;P0.25", "#040", "P0.25"},
        {"#039;P0.25", "#021", "0.25"},
        {"#091;OFF", "#092", "OFF"},
        {"$ICLK;05;03;20;27;14;07;09", "$OCLK", "05/03/2027 14:07:"},
    };
    Bench b("vesk-svp");
    for (const auto& c : cases) {
        EXPECT_EQ(b.Ask(c.write), "OK") << c.write;
        const std::string reply = b.Ask(c.read);
        // Compares as many characters as the expected text has. The clock row needs this: it stops
        // after the minutes, since sending $OCLK alone takes a second and the time has moved past
        // the 09 written.
        EXPECT_EQ(reply.substr(0, std::string(c.expected).size()), c.expected) << c.write;
    }
    for (const char* refused :
         {"#039;M3", "#039;B9", "#039;P-1", "#016;95", "#018;3", "$ICLK;31;02;20;25;00;00;00"}) {
        EXPECT_EQ(b.Ask(refused), "ERROR") << refused;
    }
    // Family B uses the short tare form: plain #009 measures and ;0 clears. Its #010 returns the
    // bare number, without the DBR that family A adds.
    EXPECT_EQ(b.Ask("#009"), "0.300");
    EXPECT_EQ(b.Ask("#010"), "0.300");
    EXPECT_EQ(b.Ask("#009;0"), "0.000");
}

// The refused list holds reads and writes that the sound velocity probe accepts, so the read must
// know the model before it sends them. The preset starts in burst mode B1, where the probe starts
// in CONT:M1.
TEST(FamilyBInstrument, TideGaugeReportsItsCodeInTheLoggerVersionAndLacksSvCommands) {
    Bench b("vesk-tide");
    EXPECT_NE(b.Ask("$CODE").find("3816620"), std::string::npos);
    for (const char* command :
         {"#084", "#094", "#012", "#021", "#027", "#092", "#005;OFF", "#011;ON", "#026;\t", "#091;ON"}) {
        EXPECT_EQ(b.Ask(command), "ERROR") << command;
    }
    EXPECT_EQ(b.Ask("#029"), "B1");
    EXPECT_EQ(b.Ask("#040"), "B1");
    EXPECT_EQ(b.Ask("#019"), "dBar");
}

TEST(FamilyBInstrument, FittedSensorsDecideTheDataChannels) {
    FamilyBConfig svp = *FamilyBPreset("vesk-svp");
    // Without a pressure sensor the channel goes, #084 answers 0 and the pressure unit can no
    // longer be set, although #018;1 works on the unchanged preset. The channel comparison also
    // fixes their order.
    svp.pressureFitted = "0";
    FamilyBInstrument noPressure(svp, Bench::Options());
    EXPECT_EQ(noPressure.Channels(), (std::vector<Quantity>{Quantity::Temperature, Quantity::SoundVelocity}));
    ModelHarness pc(noPressure, 115200);
    EXPECT_EQ(pc.Ask("#084", kPacing), "0");
    EXPECT_EQ(pc.Ask("#018;1", kPacing), "ERROR");

    FamilyBInstrument ctd(*FamilyBPreset("vesk-ctd"), Bench::Options());
    EXPECT_EQ(ctd.Channels(),
              (std::vector<Quantity>{Quantity::Pressure, Quantity::Temperature, Quantity::Conductivity}));
}

TEST(FamilyBInstrument, DirectoryListsLoggedFilesInTheLayoutTheReadParses) {
    Bench b("vesk-svp", 2);
    const std::string dir = b.Ask("$DIR");
    // Drops the heading line, leaving the file rows.
    const auto lines = dir.substr(dir.find('\n') + 1);
    const auto& files = b.instrument.Memory().Files();
    ASSERT_EQ(files.size(), 2u);
    // Sizes come from the instrument's own memory, so the test holds when the generated file
    // content changes length. The layout is what matters: padded number, tabs, size in square
    // brackets, then the status.
    EXPECT_EQ(lines, "  1\tLOG00001.TXT\t31/05/2025 10:00:00\t[" + std::to_string(files[0].content.size()) +
                         "] (OK)\r\n  2\tLOG00002.TXT\t01/06/2025 11:00:00\t[" +
                         std::to_string(files[1].content.size()) + "] (OK)");
    const std::string free = b.Ask("$FREE");
    EXPECT_EQ(free, "Memory used: " + std::to_string(files[0].content.size() + files[1].content.size()) +
                        " of 16777216 bytes");
    // Clearing comes last because the directory and memory checks need the two files. Afterwards
    // $DIR is back to the bare heading.
    EXPECT_EQ(b.Ask("$CLR"), "MEMORY CLEARED");
    EXPECT_EQ(b.Ask("$DIR"), "LOGGER DIRECTORY");
}

// The config is changed before the instrument is built, so it starts with another separator and
// with #092 not at ON. The CTD must also accept #005, which the tide gauge refuses.
TEST(FamilyBInstrument, NonStandardSettingsAreWhatTheReadWillWantRestored) {
    FamilyBConfig config = *FamilyBPreset("vesk-ctd");
    MakeNonStandard(config.settings);
    FamilyBInstrument instrument(config, Bench::Options());
    ModelHarness pc(instrument, 115200);
    EXPECT_EQ(pc.Ask("#027", kPacing).find('\t'), std::string::npos);
    EXPECT_NE(pc.Ask("#092", kPacing), "ON");
    EXPECT_EQ(pc.Ask("#005;OFF", kPacing), "OK");
    EXPECT_EQ(pc.Ask("#006", kPacing), "OFF");
}

} // namespace
} // namespace halvane::sim
