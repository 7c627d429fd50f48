// halvane-cli against a halvane-sim that falls silent, damages the bytes it sends or loses
// them: every command ends within a bound, fails (non-zero) when it failed, and never
// prints or records a value the instrument did not send.

#include <gtest/gtest.h>

#include <cmath>

#include "acquisition/data_file_reader.h"
#include "core/number_format.h"
#include "e2e_processes.h"
#include "e2e_support.h"

namespace halvane::e2e {
namespace {

// The interrupt and the read up to the silence take some 10 to 40 s; then a minute
// without a byte ends the link; the rest is room for a loaded machine.
constexpr double kSilentAfterBoundSeconds = 115.0;

struct SilentCase {
    const char* preset;
    int silentAfter;
    std::vector<std::string> command;
};

void FallsSilentAndFailsWithinTheBound(const SilentCase& c) {
    SimProcess sim(
        {"--preset", c.preset, "--baud", "115200", "--silent-after", std::to_string(c.silentAfter)});
    ASSERT_FALSE(sim.Port().empty());
    TempFolder home;
    std::vector<std::string> arguments = c.command;
    arguments.insert(arguments.end(), {"--port", sim.Port(), "--baud", "115200"});
    const CliResult result = RunCli(arguments, home.Path(), 200s);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 3) << result.err;
    EXPECT_LT(result.seconds, kSilentAfterBoundSeconds);
    EXPECT_NE(result.err.find("Communications Failed!"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("stopped answering"), std::string::npos) << result.err;
    // Nothing is printed as the instrument's: no table, no memory, no data, no config.
    EXPECT_EQ(result.out, "");
}

TEST(LinkFaults, AnInstrumentFallingSilentEndsEachCommandAsAFailure) {
    RunTogether({
        {"files, Vesk",
         [] {
             FallsSilentAndFailsWithinTheBound({"vesk-svp", 14, {"files"}});
         }},
        {"config, family A",
         [] {
             FallsSilentAndFailsWithinTheBound({"ctd", 5, {"config", "--json"}});
         }},
        {"run, family A",
         [] {
             FallsSilentAndFailsWithinTheBound({"ctd", 24, {"run", "--lines", "5"}});
         }},
        {"log, Vesk",
         [] {
             FallsSilentAndFailsWithinTheBound({"vesk-ctd", 9, {"log", "--seconds", "10"}});
         }},
    });
}

// An instrument that falls silent once it runs: a continuous run ends as a lost link a
// minute after the last data line, not at the command's own limit, and not as success.
void SilentAfterRunFails(const char* preset, std::vector<std::string> command) {
    SimProcess sim({"--preset", preset, "--baud", "115200", "--silent-after-run", "5"});
    ASSERT_FALSE(sim.Port().empty());
    TempFolder home;
    command.insert(command.end(), {"--port", sim.Port(), "--baud", "115200"});
    const CliResult result = RunCli(command, home.Path(), 300s);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 3) << result.err;
    // Reaching the instrument (up to 40 s), 5 s of data, a minute of silence, the stop's
    // unanswered interrupt (16 s), and room for a loaded machine: far below the 600 s asked.
    EXPECT_LT(result.seconds, 170.0);
    EXPECT_NE(result.err.find("Communications Failed!"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("after it was started"), std::string::npos) << result.err;
}

TEST(LinkFaults, AContinuousRunThatFallsSilentEndsAsALostLink) {
    RunTogether({
        {"run, family A",
         [] {
             SilentAfterRunFails("ctd", {"run", "--seconds", "600"});
         }},
        {"log, Vesk",
         [] {
             SilentAfterRunFails("vesk-svp", {"log", "--seconds", "600"});
         }},
    });
}

// What the simulator's presets hold; a printed field is null (not read) or exactly this.
struct Known {
    const char* field;
    const char* text; // nullptr: an integer
    long long number;
};

void GarbledConfigPrintsOnlyWhatTheInstrumentSent(const char* preset, const std::vector<Known>& known) {
    SimProcess sim({"--preset", preset, "--baud", "115200", "--garble", "0.01", "--seed", "1"});
    ASSERT_FALSE(sim.Port().empty());
    TempFolder home;
    const CliResult result =
        RunCli({"config", "--json", "--port", sim.Port(), "--baud", "115200"}, home.Path(), 280s);
    EXPECT_FALSE(result.timedOut);
    if (result.exitCode != 0) {
        EXPECT_NE(result.err.find("Error"), std::string::npos) << "a failure says why";
    }
    if (result.out.empty()) {
        return;
    }
    const QJsonObject config = ParseObject(result.out);
    ASSERT_FALSE(config.isEmpty()) << result.out;
    for (const Known& k : known) {
        const QJsonValue value = config.value(QLatin1String(k.field));
        if (value.isNull()) {
            EXPECT_NE(result.exitCode, 0) << k.field << " was not read, yet the command succeeded";
            continue;
        }
        if (k.text != nullptr) {
            EXPECT_EQ(value.toString().toStdString(), k.text) << k.field;
        } else {
            EXPECT_EQ(value.toInteger(-1), k.number) << k.field;
        }
    }
    // The clocks are read as they are, but always as a date and a time.
    if (!config.value("ClockText").isNull()) {
        EXPECT_EQ(Text(config, "ClockText").size(), 19u) << Text(config, "ClockText");
    }
}

// A log under lost bytes records only whole lines: each sample has a number in every
// measured channel, and the damaged lines are counted in the summary.
void LossyLogRecordsOnlyWholeLines(const char* preset, const char* file) {
    SimProcess sim({"--preset", preset, "--baud", "115200", "--drop", "0.01", "--seed", "11"});
    ASSERT_FALSE(sim.Port().empty());
    TempFolder home;
    const auto path = home / file;
    const CliResult result =
        RunCli({"log", "--seconds", "15", "--out", path.string(), "--port", sim.Port(), "--baud", "115200"},
               home.Path(), 280s);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("Invalid lines: "), std::string::npos) << result.out;
    ChannelStore store;
    TInstrumentConfig config;
    store.Empty(0, 0);
    const DataFileResult read = ReadDataFile(path, store, config, SystemClock().Now());
    ASSERT_TRUE(read.Opened) << read.Error;
    EXPECT_TRUE(read.Warnings.empty());
    EXPECT_NE(result.out.find("Samples: " + std::to_string(read.SamplesRead) + "\n"), std::string::npos)
        << result.out;
    for (int row = 0; row < store.SampleCount(); ++row) {
        for (const int slot : {store.PressureIndex, store.TemperatureIndex}) {
            ASSERT_TRUE(IsChannelSlot(slot));
            EXPECT_TRUE(ParseNumber(store.Value(slot, row))) << store.Value(slot, row);
        }
    }
}

TEST(LinkFaults, DamagedRepliesAndLinesAreNeverTakenAsValues) {
    const std::vector<Known> familyA = {{"SoftwareCode", "3815610", 0},
                                        {"SoftwareRevision", "M", 0},
                                        {"SoftwareSubRevision", "1", 0},
                                        {"SerialNo", "41237", 0},
                                        {"InstrumentName", "KORVA CTD", 0},
                                        {"LoggerVersion", "", 0},
                                        {"DelayStartText", "01/01/2025 00:00:00", 0},
                                        {"PsuVolts", "12.41", 0},
                                        {"LithiumVolts", "3.52", 0},
                                        {"FileCount", nullptr, 2},
                                        {"MemoryTotal", nullptr, 268435456}};
    const std::vector<Known> vesk = {{"SoftwareCode", "3816630", 0},
                                     {"SoftwareRevision", "B", 0},
                                     {"SoftwareSubRevision", "1", 0},
                                     {"SerialNo", "52814", 0},
                                     {"LoggerVersion", "VESK LOGGER 3816540 V1.07", 0},
                                     {"PsuVolts", "12.6", 0},
                                     {"CalibrationYear", "2024", 0},
                                     {"MemoryTotal", nullptr, 16777216}};
    RunTogether({
        {"garbled config, family A", [&] { GarbledConfigPrintsOnlyWhatTheInstrumentSent("ctd", familyA); }},
        {"garbled config, Vesk", [&] { GarbledConfigPrintsOnlyWhatTheInstrumentSent("vesk-ctd", vesk); }},
        {"lossy log, family A", [] { LossyLogRecordsOnlyWholeLines("ctd", "lossy.000"); }},
        {"lossy log, Vesk", [] { LossyLogRecordsOnlyWholeLines("vesk-svp", "lossy.txt"); }},
    });
}

} // namespace
} // namespace halvane::e2e
