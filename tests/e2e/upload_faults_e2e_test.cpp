// halvane-cli's upload against halvane-sim when things go wrong: entries that map to one
// local name, a program killed mid-upload, and a damaged line for both families. Files
// come through lrzsz's sz and our receiver.

#include "e2e_processes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace halvane::e2e {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

std::vector<std::string> Upload(const std::string& port, int baud, std::vector<std::string> more = {}) {
    std::vector<std::string> args{"upload", "--port",      port, "--baud", std::to_string(baud),
                                  "--all",  "--yes-to-all"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

fs::path SavedIn(const std::string& out) {
    std::smatch m;
    static const std::regex saved("Data Saved in ([^\n]+)");
    return std::regex_search(out, m, saved) ? fs::path(m[1].str()) : fs::path();
}

std::set<std::string> FilesIn(const fs::path& folder) {
    std::set<std::string> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        files.insert(e.path().filename().string());
    }
    return files;
}

void Write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string Describe(const CliResult& r) {
    return "exit " + std::to_string(r.exitCode) + " after " + std::to_string(r.seconds) + " s\n" + r.out +
           r.err;
}

// Entries whose prefixed names are the same: every file is kept under its own name and
// the summary names each file written.
TEST(UploadFaultsEndToEnd, EntriesThatMapToOneLocalNameAreAllKept) {
    RunTogether({
        {"family A",
         [] {
             SimProcess sim({"--preset", "ctd", "--baud", "115200", "--logger-files", "2",
                             "--logger-file-name", "CAST0001", "--logger-file-name", "DIVE0001"});
             ASSERT_FALSE(sim.Port().empty());
             TempFolder home;
             const CliResult run = RunCli(Upload(sim.Port(), 115200), home.Path());
             ASSERT_EQ(run.exitCode, 0) << Describe(run);
             const fs::path day = SavedIn(run.out);
             EXPECT_EQ(FilesIn(day), (std::set<std::string>{"FILE0001.BIN", "FILE0001.HDR", "FILE0001.000",
                                                            "DIVE0001.BIN", "DIVE0001.HDR", "DIVE0001.000"}));
             EXPECT_NE(ReadText(day / "FILE0001.BIN"), ReadText(day / "DIVE0001.BIN"));
             EXPECT_THAT(ReadText(day / "DIVE0001.HDR"), ::testing::StartsWith("File Number\r\n1\r\n"));
             EXPECT_THAT(run.out, HasSubstr("DIVE0001: named DIVE0001.BIN (FILE0001.BIN is taken"));
             EXPECT_THAT(run.out, HasSubstr("Files written: 6"));
             for (const char* name : {"FILE0001.BIN", "FILE0001.HDR", "FILE0001.000", "DIVE0001.BIN",
                                      "DIVE0001.HDR", "DIVE0001.000"}) {
                 EXPECT_THAT(run.out, HasSubstr("  " + (day / name).string())) << name;
             }
         }},
        {"Vesk",
         [] {
             SimProcess sim({"--preset", "vesk-svp", "--logger-files", "2", "--logger-file-name",
                             "LOG00001.TXT", "--logger-file-name", "LOG10001.TXT"});
             ASSERT_FALSE(sim.Port().empty());
             TempFolder home;
             const CliResult run = RunCli(Upload(sim.Port(), 115200), home.Path());
             ASSERT_EQ(run.exitCode, 0) << Describe(run);
             const fs::path day = SavedIn(run.out);
             EXPECT_EQ(FilesIn(day), (std::set<std::string>{"FILE0001.TXT", "LOG10001.TXT"}));
             EXPECT_NE(ReadText(day / "FILE0001.TXT"), ReadText(day / "LOG10001.TXT"));
             EXPECT_THAT(run.out, HasSubstr("Files written: 2"));
         }},
    });
}

// kill -9 at random moments of an upload that replaces an older pair: the data file and
// its header are always both the old ones or both the new ones, and the next upload
// clears what the killed one left behind.
TEST(UploadFaultsEndToEnd, KilledUploadLeavesTheOldOrTheNewPairWhole) {
    const std::vector<std::string> simArgs{"--preset",       "ctd", "--baud", "9600",
                                           "--logger-files", "1",   "--seed", "3"};
    // The pair the instrument's file makes, and where it goes.
    std::string newBin;
    std::string newHdr;
    fs::path relativeDay;
    {
        SimProcess sim(simArgs);
        ASSERT_FALSE(sim.Port().empty());
        TempFolder home;
        const CliResult run = RunCli(Upload(sim.Port(), 9600), home.Path());
        ASSERT_EQ(run.exitCode, 0) << Describe(run);
        const fs::path day = SavedIn(run.out);
        relativeDay = fs::relative(day, home.Path());
        newBin = ReadText(day / "FILE0001.BIN");
        newHdr = ReadText(day / "FILE0001.HDR");
        ASSERT_FALSE(newBin.empty());
    }

    constexpr int kTrials = 6;
    std::mt19937 random(20261215);
    std::vector<int> delays;
    for (int i = 0; i < kTrials; ++i) {
        // From the start of the transfer to a little after its end (about 3 s at 9600 baud).
        delays.push_back(std::uniform_int_distribution<int>(0, 4500)(random));
    }
    std::vector<std::string> outcomes(kTrials);
    std::vector<Scenario> trials;
    std::vector<std::string> names;
    for (int i = 0; i < kTrials; ++i) {
        names.push_back("trial " + std::to_string(i) + " (" + std::to_string(delays[i]) + " ms)");
    }
    for (int i = 0; i < kTrials; ++i) {
        trials.push_back({names[i].c_str(), [&, i] {
                              TempFolder home;
                              const fs::path day = home.Path() / relativeDay;
                              Write(day / "FILE0001.BIN", "OLD DATA");
                              Write(day / "FILE0001.HDR", "OLD HEADER");
                              {
                                  SimProcess sim(simArgs);
                                  ASSERT_FALSE(sim.Port().empty());
                                  CliProcess cli(Upload(sim.Port(), 9600), home.Path());
                                  ASSERT_TRUE(cli.WaitForOutput("FILE0001: receiving", 90s));
                                  std::this_thread::sleep_for(std::chrono::milliseconds(delays[i]));
                                  cli.Signal(SIGKILL);
                                  cli.Wait(10s);
                              }
                              const std::string bin = ReadText(day / "FILE0001.BIN");
                              const std::string hdr = ReadText(day / "FILE0001.HDR");
                              const bool old = bin == "OLD DATA" && hdr == "OLD HEADER";
                              const bool whole = bin == newBin && hdr == newHdr;
                              EXPECT_TRUE(old || whole)
                                  << "data " << bin.size() << " bytes, header " << hdr.size();
                              outcomes[i] = old ? "old" : whole ? "new" : "mixed";

                              // The next upload (from an instrument that was not left
                              // mid-transfer) starts by removing what the killed one left.
                              SimProcess sim(simArgs);
                              ASSERT_FALSE(sim.Port().empty());
                              const CliResult again = RunCli(Upload(sim.Port(), 9600), home.Path(), 150s);
                              EXPECT_EQ(again.exitCode, 0) << Describe(again);
                              EXPECT_EQ(ReadText(day / "FILE0001.BIN"), newBin);
                              EXPECT_EQ(ReadText(day / "FILE0001.HDR"), newHdr);
                              for (const std::string& name : FilesIn(day)) {
                                  EXPECT_THAT(name, Not(::testing::EndsWith(".part")));
                              }
                          }});
    }
    RunTogether(trials);
    std::string summary;
    for (int i = 0; i < kTrials; ++i) {
        summary += " " + std::to_string(delays[i]) + "ms:" + outcomes[i];
    }
    RecordProperty("outcomes", summary);
    std::printf("kill -9 trials:%s\n", summary.c_str());
}

// A damaged line during the transfer, for both families: the command ends within its
// bound (150 s for one file of a few KB: the connection, then at most 61 s for the
// transfer), a failed file is reported as failed with a non-zero status and never as
// "Upload Complete !", and no temporary file is left.
TEST(UploadFaultsEndToEnd, DamagedLineEndsWithinItsBoundAndNeverAsFalseSuccess) {
    struct Case {
        const char* name;
        std::vector<std::string> fault;
        const char* preset;
        int baud;
        const char* dataName;
        const char* headerName;
    };
    const std::vector<Case> cases = {
        {"family A drop", {"--drop", "0.01", "--seed", "11"}, "ctd", 115200, "FILE0001.BIN", "FILE0001.HDR"},
        {"family A garble",
         {"--garble", "0.002", "--seed", "31"},
         "ctd",
         115200,
         "FILE0001.BIN",
         "FILE0001.HDR"},
        {"Vesk drop", {"--drop", "0.01", "--seed", "11"}, "vesk-svp", 115200, "FILE0001.TXT", ""},
        {"Vesk garble", {"--garble", "0.002", "--seed", "31"}, "vesk-svp", 115200, "FILE0001.TXT", ""},
    };
    std::vector<Scenario> scenarios;
    for (const Case& c : cases) {
        scenarios.push_back(
            {c.name, [&c] {
                 std::vector<std::string> args{"--preset",       c.preset, "--baud", std::to_string(c.baud),
                                               "--logger-files", "1"};
                 args.insert(args.end(), c.fault.begin(), c.fault.end());
                 SimProcess sim(args);
                 ASSERT_FALSE(sim.Port().empty());
                 TempFolder home;
                 // The connection's read takes up to a minute on a damaged line
                 // (steps sent again); the transfer of a file of a few KB at most
                 // 61 s; each failed step of the exchange is bounded by the
                 // protocol's own guards.
                 const CliResult run = RunCli(Upload(sim.Port(), c.baud), home.Path(), 240s);
                 ASSERT_FALSE(run.timedOut) << Describe(run);
                 EXPECT_LT(run.seconds, 150) << Describe(run);
                 std::printf("%s: %s\n", c.name, Describe(run).c_str());
                 if (run.out.find(": receiving") == std::string::npos) {
                     // The damage hit the connection, not the transfer.
                     EXPECT_NE(run.exitCode, 0) << Describe(run);
                     return;
                 }
                 const fs::path day = SavedIn(run.out);
                 ASSERT_FALSE(day.empty()) << Describe(run);
                 const bool failed = run.out.find("Transfer of ") != std::string::npos;
                 if (failed) {
                     EXPECT_NE(run.exitCode, 0) << Describe(run);
                     EXPECT_THAT(run.err, Not(HasSubstr("Upload Complete !")));
                     EXPECT_THAT(run.err, HasSubstr("Upload incomplete: 1 of 1 file failed"));
                     EXPECT_FALSE(fs::exists(day / c.dataName));
                 } else {
                     // A garbled configuration read may still make the translation
                     // fail; that is reported on its own.
                     const bool translationFailed = run.out.find("translation failed") != std::string::npos;
                     EXPECT_EQ(run.exitCode == 0, !translationFailed) << Describe(run);
                     EXPECT_THAT(run.err, HasSubstr("Upload Complete !"));
                     EXPECT_TRUE(fs::exists(day / c.dataName));
                     if (*c.headerName != '\0') {
                         EXPECT_TRUE(fs::exists(day / c.headerName));
                     }
                 }
                 for (const std::string& name : FilesIn(day)) {
                     EXPECT_THAT(name, Not(::testing::EndsWith(".part")));
                 }
             }});
    }
    RunTogether(scenarios);
}

// After an erase the memory figures shown are read again from the instrument: all of
// the memory is free, where before the erase it was not.
TEST(UploadFaultsEndToEnd, EraseShowsTheMemoryFiguresReadAfterIt) {
    SimProcess sim({"--preset", "vesk-svp", "--logger-files", "2"});
    ASSERT_FALSE(sim.Port().empty());
    TempFolder home;
    const std::vector<std::string> port{"--port", sim.Port(), "--baud", "115200"};
    std::vector<std::string> files{"files"};
    files.insert(files.end(), port.begin(), port.end());
    std::vector<std::string> erase{"erase", "--yes"};
    erase.insert(erase.end(), port.begin(), port.end());

    const auto figure = [](const std::string& out, const char* label) {
        std::smatch m;
        const std::regex pattern(std::string(label) + ": ([0-9]+)");
        return std::regex_search(out, m, pattern) ? m[1].str() : std::string();
    };
    const CliResult before = RunCli(files, home.Path());
    ASSERT_EQ(before.exitCode, 0) << Describe(before);
    const CliResult erased = RunCli(erase, home.Path());
    ASSERT_EQ(erased.exitCode, 0) << Describe(erased);

    EXPECT_NE(figure(before.out, "Memory Free"), figure(before.out, "Memory Fitted"));
    EXPECT_EQ(figure(erased.out, "Memory Free"), figure(erased.out, "Memory Fitted"));
    EXPECT_THAT(erased.out, HasSubstr("File table: empty"));
}

} // namespace
} // namespace halvane::e2e
