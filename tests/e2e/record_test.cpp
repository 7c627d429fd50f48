// halvane-cli's setup, run and log against halvane-sim: changes read back from the
// instrument, data lines printed and recorded, and the ways a run ends (a limit,
// SIGINT, SIGTERM, SIGKILL) leaving a quiet instrument and a file of complete lines.

#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <sstream>
#include <thread>

#include "acquisition/data_file_reader.h"
#include "core/number_format.h"
#include "e2e_processes.h"
#include "e2e_support.h"

namespace halvane::e2e {
namespace {

// Splits at CR LF only, so a lone "\n" stays inside its line. A tail without CR LF is kept as the
// last entry, while text ending in CR LF adds no empty one: "a\r\nb" gives "a" and "b", "a\r\n"
// gives just "a", and empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t end = text.find("\r\n", from);
        if (end == std::string::npos) {
            lines.push_back(text.substr(from)); // an unfinished line
            break;
        }
        lines.push_back(text.substr(from, end - from));
        from = end + 2;
    }
    return lines;
}

// Sample lines start with the date: "dd/MM/yyyy HH:mm:ss", TAB.
bool IsSampleLine(const std::string& line) {
    // The size test comes first because it guards the fixed indexes. Date and time take 19
    // characters, so the TAB sits at index 19, and more than 20 characters means that something
    // follows it.
    return line.size() > 20 && line[2] == '/' && line[5] == '/' && line[10] == ' ' && line[19] == '\t';
}

// Reads the whole file anew at each call, so it can follow a recording that is still growing. A
// last line without its CR LF counts too, as soon as it holds the date, the TAB and one more
// character.
long long SampleLines(const std::filesystem::path& file) {
    long long count = 0;
    for (const std::string& line : Lines(ReadText(file))) {
        count += IsSampleLine(line) ? 1 : 0;
    }
    return count;
}

// What one reading of a data file yields, kept together so that a test can check the samples, the
// settings from the header and the reader's own verdict against each other.
struct ReadBack {
    ChannelStore store;
    TInstrumentConfig config;
    DataFileResult result;
};

// Reads a recording back with the program's own reader. The store is emptied before the read fills
// it, and failure to open is reported in result.Opened, so callers assert that before they rely on
// the channels.
std::unique_ptr<ReadBack> ReadRecording(const std::filesystem::path& file) {
    auto read = std::make_unique<ReadBack>();
    read->store.Empty(0, 0);
    read->result = ReadDataFile(file, read->store, read->config, SystemClock().Now());
    return read;
}

// The instrument no longer streams: nothing arrives on its port for a while.
void ExpectQuiet(const std::string& port, int baud) {
    // Callers wait for halvane-cli to end first, since this needs the port for itself. At a rate
    // of 2 Hz, 1500 ms of listening would catch about three samples from an instrument that was
    // still running.
    EXPECT_EQ(ListenOnPort(port, baud, 1500ms), "") << "the instrument is still running";
}

// Polls every 100 ms and returns as soon as the count is reached, so the limit costs time only
// when samples fail to come. The steady clock keeps a change of the system time from stretching or
// cutting the wait.
bool WaitForSamples(const std::filesystem::path& file, long long count, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (SampleLines(file) >= count) {
            return true;
        }
        std::this_thread::sleep_for(100ms);
    }
    return false;
}

// Changes the instrument with setup, then records with a separate log command, and checks the same
// settings three times: in setup's JSON, in the text of the file and in what the reader makes of
// it.
void FamilyABurstWithAveragingIsReadBackAndRecordedWithDeviations() {
    SimProcess sim({"--preset", "ctd", "--baud", "115200"});
    ASSERT_FALSE(sim.Port().empty());
    TempFolder home;
    const std::vector<std::string> port = {"--port", sim.Port(), "--baud", "115200"};

    std::vector<std::string> setup = {"setup",           "--json",   "--mode",           "burst",
                                      "--rate",          "4",        "--averaging",      "average",
                                      "--burst-samples", "4",        "--burst-interval", "1",
                                      "--site",          "E2E SITE", "--units",          "imperial"};
    // The port options are kept apart and appended, so setup and log are sure to address the same
    // simulator at the same speed.
    setup.insert(setup.end(), port.begin(), port.end());
    const CliResult set = RunCli(setup, home.Path());
    ASSERT_EQ(set.exitCode, 0) << set.err;
    const QJsonObject readBack = ParseObject(set.out);
    EXPECT_EQ(Text(readBack, "SamplingMode"), "BURST");
    EXPECT_EQ(Text(readBack, "SampleRate"), "4");
    EXPECT_EQ(Text(readBack, "BurstSamples"), "4");
    EXPECT_EQ(Text(readBack, "BurstIntervalMinutes"), "1");
    // The command line's word "average" comes back under the instrument's own name, FIXED; the
    // reader must arrive at that same name from the file below.
    EXPECT_EQ(Text(readBack, "AverageMode"), "FIXED");
    EXPECT_EQ(Text(readBack, "SiteInfo"), "E2E SITE");
    const QJsonArray channels = readBack.value("Channels").toArray();
    // Asserted, not just expected, because channels[1] is read next.
    ASSERT_GE(channels.size(), 3);
    EXPECT_EQ(Text(channels[1].toObject(), "unit"), "F");
    // Imperial units reach the instrument as a user calibration. Its last two terms turn Celsius
    // into Fahrenheit: 10 degrees become 1.8 * 10 + 32 = 50.
    EXPECT_EQ(Text(channels[1].toObject(), "userCal"), "11:2;0;0;0;0;1.8;32");

    // The first burst's average arrives within seconds; the next one a minute later.
    const auto file = home / "burst.000";
    std::vector<std::string> log = {"log", "--samples", "1", "--out", file.string()};
    log.insert(log.end(), port.begin(), port.end());
    const CliResult logged = RunCli(log, home.Path());
    ASSERT_EQ(logged.exitCode, 0) << logged.err;
    EXPECT_NE(logged.out.find("Samples: 1"), std::string::npos) << logged.out;

    const auto read = ReadRecording(file);
    // A file that did not open would leave nothing to compare, so the test stops here with the
    // reader's error.
    ASSERT_TRUE(read->result.Opened) << read->result.Error;
    EXPECT_EQ(read->result.Format, DataFileFormat::FamilyA);
    EXPECT_EQ(read->result.SamplesRead, 1);
    EXPECT_TRUE(read->result.Warnings.empty());
    const std::string text = ReadText(file);
    EXPECT_NE(text.find("Site Information :\tE2E SITE\r\n"), std::string::npos) << text.substr(0, 400);
    EXPECT_NE(text.find("Sample Mode :\tBURST\r\n"), std::string::npos);
    // An "SD" column after every channel: the reader takes the file as burst averages.
    EXPECT_EQ(read->config.SamplingMode, "BURST");
    EXPECT_EQ(read->config.AverageMode, "FIXED");
    EXPECT_EQ(read->store.ChannelNames(),
              (std::vector<std::string>{"PRESSURE", "TEMPERATURE", "CONDUCTIVITY", "Calc. SALINITY",
                                        "Calc. DENSITY", "Calc. SOUND VELOCITY"}));
    EXPECT_EQ(read->store.ChannelUnit(1), "F");
    // Slots 0 to 2 are the measured pressure, temperature and conductivity, in the order of the
    // names above. The three "Calc." channels follow them and are left out of this check.
    for (int slot = 0; slot < 3; ++slot) {
        const auto value = ParseNumber(read->store.Value(slot, 0));
        const auto deviation = ParseNumber(read->store.SD(slot, 0));
        ASSERT_TRUE(value && deviation) << slot;
        EXPECT_GE(*deviation, 0.0);
    }
    // Sea water, in Fahrenheit: about 40 to 90 degrees.
    EXPECT_GT(*ParseNumber(read->store.Value(1, 0)), 30.0);
    // The loop has already asserted that slots 1 and 2 hold numbers in row 0, so the results are
    // dereferenced here without another test.
    EXPECT_GT(*ParseNumber(read->store.Value(2, 0)), 10.0);
    ExpectQuiet(sim.Port(), 115200);
}

// The number of samples is taken from three sides that must agree: the date lines in the file, the
// total that log prints and the count of the reader.
void VeskChangesAreReadBackByTheNextConnectionAndRecorded() {
    SimProcess sim({"--preset", "vesk-svp", "--baud", "115200"});
    ASSERT_FALSE(sim.Port().empty());
    TempFolder home;
    const std::vector<std::string> port = {"--port", sim.Port(), "--baud", "115200"};

    std::vector<std::string> setup = {"setup", "--rate", "2", "--site", "PIER 7", "--latitude", "57.5"};
    setup.insert(setup.end(), port.begin(), port.end());
    const CliResult set = RunCli(setup, home.Path());
    ASSERT_EQ(set.exitCode, 0) << set.err;
    EXPECT_NE(set.out.find("SampleRate: 2\n"), std::string::npos) << set.out;

    // The log connects afresh: its header holds what the instrument now reports.
    const auto file = home / "vesk.txt";
    std::vector<std::string> log = {"log", "--seconds", "3", "--out", file.string()};
    log.insert(log.end(), port.begin(), port.end());
    const CliResult logged = RunCli(log, home.Path());
    ASSERT_EQ(logged.exitCode, 0) << logged.err;
    const long long samples = SampleLines(file);
    // Three seconds at 2 Hz make six samples; asking for four leaves room for the start and the
    // end of the run.
    EXPECT_GE(samples, 4) << "2 Hz for 3 seconds";
    // The newline belongs to the search: without it "Samples: 6" would also be found in "Samples:
    // 60".
    EXPECT_NE(logged.out.find("Samples: " + std::to_string(samples) + "\n"), std::string::npos) << logged.out;
    const std::string text = ReadText(file);
    EXPECT_NE(text.find("Site info: PIER 7\r\n"), std::string::npos) << text.substr(0, 300);
    EXPECT_NE(text.find("Latitude: 57.5\r\n"), std::string::npos);
    EXPECT_NE(text.find("Mode: M2\r\n"), std::string::npos);

    const auto read = ReadRecording(file);
    ASSERT_TRUE(read->result.Opened) << read->result.Error;
    EXPECT_EQ(read->result.Format, DataFileFormat::Compact);
    EXPECT_EQ(read->result.SamplesRead, samples);
    EXPECT_EQ(read->config.SampleRate, "2");
    const int slot = read->store.SoundVelocityIndex;
    // The index is used to address the store in the loop below, so a file without a sound velocity
    // channel has to end the test here.
    ASSERT_TRUE(IsChannelSlot(slot));
    EXPECT_TRUE(IsChannelSlot(read->store.PressureIndex));
    for (int row = 0; row < read->store.SampleCount(); ++row) {
        // A sound-velocity probe in sea water: some 1400 to 1600 m/s.
        const auto velocity = ParseNumber(read->store.Value(slot, row));
        ASSERT_TRUE(velocity) << read->store.Value(slot, row);
        EXPECT_GT(*velocity, 1400.0);
        EXPECT_LT(*velocity, 1600.0);
    }
    ExpectQuiet(sim.Port(), 115200);
}

void RunPrintsDataLinesUntilSigintAndStopsTheInstrument() {
    SimProcess sim({"--preset", "ctd", "--baud", "115200"});
    ASSERT_FALSE(sim.Port().empty());
    TempFolder home;
    CliProcess run({"run", "--port", sim.Port(), "--baud", "115200"}, home.Path());
    // Two whole lines (the first one may follow the prompt).
    ASSERT_TRUE(run.WaitForOutput("\n", 40s));
    // The order matters: the newline is waited for only after the conductivity unit has shown up,
    // so the line carrying that unit is complete before the signal goes out. Each wait has its own
    // limit, 20 s together.
    const auto secondLine = [&] { return run.WaitForOutput("MS/CM", 10s) && run.WaitForOutput("\n", 10s); };
    ASSERT_TRUE(secondLine());
    run.Signal(SIGINT);
    const CliResult result = run.Wait(30s);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    std::istringstream lines(result.out);
    std::string line;
    int count = 0;
    // Every line on standard output must be a data line. getline also returns a last line without
    // a newline, so one cut off before its pressure unit, or a status message among the data,
    // fails here.
    while (std::getline(lines, line)) {
        EXPECT_NE(line.find("DBAR"), std::string::npos) << line;
        ++count;
    }
    // With no output at all the loop would check nothing and pass, hence the separate count.
    EXPECT_GE(count, 1);
    ExpectQuiet(sim.Port(), 115200);
}

// The test does not know the file name beforehand, so it looks for the file in the data folder,
// follows it while it grows and then compares its lines with the total log prints on ending.
void LogEndsAtSigtermWithEverySampleCounted() {
    SimProcess sim({"--preset", "ctd", "--baud", "115200"});
    ASSERT_FALSE(sim.Port().empty());
    TempFolder home;
    // No --out: the name "Save File" proposes, in the data folder.
    CliProcess log({"log", "--port", sim.Port(), "--baud", "115200"}, home.Path());
    const auto data = home / "Data";
    // Gives an empty path while there is nothing to find. With the error code passed in, a folder
    // that does not exist yet ends the loop at once instead of throwing, and the polling below
    // simply tries again.
    const auto firstFile = [&]() -> std::filesystem::path {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(data, ec)) {
            return entry.path();
        }
        return {};
    };
    const auto deadline = std::chrono::steady_clock::now() + 40s;
    while (firstFile().empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(100ms);
    }
    const std::filesystem::path file = firstFile();
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(file.extension(), ".000");
    EXPECT_NE(file.filename().string().find("_41237"), std::string::npos) << file;
    ASSERT_TRUE(WaitForSamples(file, 2, 20s));
    log.Signal(SIGTERM);
    const CliResult result = log.Wait(30s);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // Counted only after Wait has returned, when log no longer adds lines; counting earlier could
    // miss samples written while it was stopping.
    EXPECT_NE(result.out.find("Samples: " + std::to_string(SampleLines(file))), std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find(file.filename().string()), std::string::npos);
    ExpectQuiet(sim.Port(), 115200);
}

// SIGKILL cannot be caught, so log gets no chance to finish a line or to stop the instrument. The
// file therefore has to be whole at whatever moment the signal lands, and silence on the port is
// not checked in this case.
void LogKilledAtARandomMomentLeavesOnlyCompleteSampleLines() {
    SimProcess sim({"--preset", "ctd", "--baud", "115200"});
    ASSERT_FALSE(sim.Port().empty());
    TempFolder home;
    const auto file = home / "killed.000";
    CliProcess log({"log", "--port", sim.Port(), "--baud", "115200", "--out", file.string()}, home.Path());
    // Two samples on disk before the kill make sure that the checks below have sample lines to
    // look at.
    ASSERT_TRUE(WaitForSamples(file, 2, 40s));
    std::random_device seed;
    // Anything from 0 to 1499 ms, so that repeated runs hit different points between and during
    // writes. The value goes into the failure message because it cannot be worked out afterwards.
    const unsigned delayMs = seed() % 1500;
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    log.Signal(SIGKILL);
    // The result is dropped, as the exit of a killed program tells nothing, but the wait is
    // needed: the file must have stopped changing before it is read.
    log.Wait(10s);

    const std::string text = ReadText(file);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << "killed after " << delayMs << " ms";
    const std::vector<std::string> lines = Lines(text);
    std::size_t columns = 0;
    long long samples = 0;
    for (const std::string& line : lines) {
        if (line.rfind("Date / Time", 0) == 0) {
            // The TABs of the heading set the number expected in every sample line after it.
            // Should the heading be missing, columns stays 0 and each sample line fails, since it
            // has at least the TAB behind its date.
            columns = static_cast<std::size_t>(std::count(line.begin(), line.end(), '\t'));
        }
        if (IsSampleLine(line)) {
            ++samples;
            EXPECT_EQ(static_cast<std::size_t>(std::count(line.begin(), line.end(), '\t')), columns) << line;
            // The last field is closed by a TAB as well, so a line that was cut inside its last
            // value would show here.
            EXPECT_EQ(line.back(), '\t') << line;
        }
    }
    EXPECT_GE(samples, 2);
    const auto read = ReadRecording(file);
    EXPECT_EQ(read->result.SamplesRead, samples);
    EXPECT_TRUE(read->result.Warnings.empty());
}

// Each case starts its own simulator and home folder, so none relies on what another leaves
// behind. They are plain void functions, in which a failed ASSERT returns from that function
// alone.
TEST(SetupAndLog, ChangesAreReadBackAndRecordedForEitherFamily) {
    RunTogether({{"family A", FamilyABurstWithAveragingIsReadBackAndRecordedWithDeviations},
                 {"Vesk", VeskChangesAreReadBackByTheNextConnectionAndRecorded}});
}

TEST(StoppingARun, EachWayOfStoppingLeavesCompleteLinesAndAQuietInstrument) {
    RunTogether({{"run, SIGINT", RunPrintsDataLinesUntilSigintAndStopsTheInstrument},
                 {"log, SIGTERM", LogEndsAtSigtermWithEverySampleCounted},
                 {"log, SIGKILL", LogKilledAtARandomMomentLeavesOnlyCompleteSampleLines}});
}

// The 16 Hz CTD reads without a skipped step and streams sixteen lines for every second
// of its own: the cast leaves the surface after ten seconds and descends at 1 dbar/s, so
// the pressure in the lines is the instrument's clock.
TEST(SixteenHertzInstrument, ReadsCleanlyAndStreamsSixteenLinesPerInstrumentSecond) {
    SimProcess sim({"--preset", "ctd16", "--baud", "115200"});
    ASSERT_FALSE(sim.Port().empty());
    TempFolder home;
    // 240 lines are 15 seconds at 16 Hz: ten at the surface and five of descent, to about 5 dbar.
    // The window counted below therefore lies wholly inside the run.
    const CliResult run =
        RunCli({"run", "--lines", "240", "--port", sim.Port(), "--baud", "115200"}, home.Path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err.find("Warning"), std::string::npos) << run.err;
    std::istringstream lines(run.out);
    std::string line;
    int total = 0;
    int descending = 0; // 1.0 to 3.0 dbar: two seconds of the descent
    while (std::getline(lines, line)) {
        // The first line may follow the prompt.
        const std::size_t from = line.rfind('>', 0) == 0 ? 1 : 0;
        // Pressure is the first field, so the number runs up to the first TAB. For ">0.52" and a
        // TAB, from is 1 and the TAB is at 5, which leaves the four characters "0.52".
        const auto pressure = ParseNumber(line.substr(from, line.find('\t') - from));
        ASSERT_TRUE(pressure) << line;
        ++total;
        descending += *pressure >= 1.0 && *pressure < 3.0 ? 1 : 0;
    }
    EXPECT_EQ(total, 240);
    // From 1.0 up to 3.0 dbar takes two seconds at 1 dbar/s, and 2 * 16 = 32 lines. The tolerance
    // of 2 covers samples at the edges; an instrument sending 8 lines per second would give about
    // 16.
    EXPECT_NEAR(descending, 32, 2);
}

} // namespace
} // namespace halvane::e2e
