// halvane-cli's upload against an instrument whose transfer is not what its file table
// says (the simulator gives sz half of each file, or more than each file), and against an
// instrument left sending by a program killed mid-upload.

#include "e2e_processes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace halvane::e2e {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

std::string Describe(const CliResult& r) {
    return "exit " + std::to_string(r.exitCode) + " after " + std::to_string(r.seconds) + " s\n" + r.out +
           r.err;
}

fs::path SavedIn(const std::string& out) {
    std::smatch m;
    static const std::regex saved("Data Saved in ([^\n]+)");
    return std::regex_search(out, m, saved) ? fs::path(m[1].str()) : fs::path();
}

// The bytes of the file table's size of file 1, as `files` lists it.
std::uintmax_t ListedSize(const std::string& filesOut) {
    std::smatch m;
    static const std::regex row("\n1 +FILE0001 +([0-9]+) ");
    return std::regex_search(filesOut, m, row) ? std::stoull(m[1].str()) : 0;
}

// A short or padded file is a failed file: exit 1, the message names the file and says by
// how much, what arrived is kept as a partial file, the older pair stays and nothing is
// translated from it.
TEST(UploadIntegrityEndToEnd, ShortOrPaddedTransferIsAFailedFileKeptAsAPartialFile) {
    struct Case {
        const char* name;
        const char* fault;
        const char* apart;
    };
    const std::vector<Case> cases = {{"short", "--short-upload", " short"},
                                     {"padded", "--padded-upload", "5000 too many"}};
    std::vector<Scenario> scenarios;
    for (const Case& c : cases) {
        scenarios.push_back(
            {c.name, [&c] {
                 SimProcess sim({"--preset", "ctd", "--baud", "115200", "--logger-files", "1", c.fault});
                 ASSERT_FALSE(sim.Port().empty());
                 TempFolder home;
                 const std::vector<std::string> port{"--port", sim.Port(), "--baud", "115200"};
                 std::vector<std::string> files{"files"};
                 files.insert(files.end(), port.begin(), port.end());
                 const CliResult listed = RunCli(files, home.Path());
                 ASSERT_EQ(listed.exitCode, 0) << Describe(listed);
                 const std::uintmax_t size = ListedSize(listed.out);
                 ASSERT_GT(size, 0u) << listed.out;

                 std::vector<std::string> upload{"upload", "--all", "--yes-to-all"};
                 upload.insert(upload.end(), port.begin(), port.end());
                 const CliResult run = RunCli(upload, home.Path());
                 EXPECT_EQ(run.exitCode, 1) << Describe(run);
                 const fs::path day = SavedIn(run.out);
                 ASSERT_FALSE(day.empty()) << Describe(run);
                 const std::uintmax_t sent =
                     std::string(c.fault) == "--short-upload" ? size / 2 : size + 5000;
                 EXPECT_THAT(run.err, HasSubstr("FILE0001.BIN is not whole: " + std::to_string(sent) +
                                                " bytes arrived where the instrument's file "
                                                "table lists " +
                                                std::to_string(size)));
                 EXPECT_THAT(run.err, HasSubstr(c.apart));
                 EXPECT_THAT(run.err, HasSubstr("Upload incomplete: 1 of 1 file failed"));
                 EXPECT_THAT(run.err, Not(HasSubstr("Upload Complete !")));
                 EXPECT_EQ(fs::file_size(day / "FILE0001.BIN.partial"), sent);
                 EXPECT_FALSE(fs::exists(day / "FILE0001.BIN"));
                 EXPECT_FALSE(fs::exists(day / "FILE0001.HDR"));
                 EXPECT_FALSE(fs::exists(day / "FILE0001.000"));
             }});
    }
    RunTogether(scenarios);
}

// halvane-cli killed in the middle of a transfer leaves the instrument's sender running;
// the next command hears its frames instead of a prompt, cancels the transfer, says so,
// and reaches the instrument at once instead of failing with "check cables".
TEST(UploadIntegrityEndToEnd, AfterAKilledUploadTheNextCommandCancelsTheTransferAndReachesTheInstrument) {
    SimProcess sim({"--preset", "ctd", "--baud", "9600", "--logger-files", "1"});
    ASSERT_FALSE(sim.Port().empty());
    TempFolder home;
    const std::vector<std::string> port{"--port", sim.Port(), "--baud", "9600"};
    {
        std::vector<std::string> upload{"upload", "--all", "--yes-to-all"};
        upload.insert(upload.end(), port.begin(), port.end());
        CliProcess cli(upload, home.Path());
        ASSERT_TRUE(cli.WaitForOutput("FILE0001: receiving", 90s));
        // About a third into the transfer (some 3 s at 9600 baud).
        std::this_thread::sleep_for(1s);
        cli.Signal(SIGKILL);
        cli.Wait(10s);
    }
    std::vector<std::string> files{"files"};
    files.insert(files.end(), port.begin(), port.end());
    const CliResult listed = RunCli(files, home.Path(), 120s);
    EXPECT_EQ(listed.exitCode, 0) << Describe(listed);
    EXPECT_THAT(listed.err, HasSubstr("Note: the instrument was still sending a file transfer"));
    EXPECT_THAT(listed.err, Not(HasSubstr("check cables")));
    EXPECT_THAT(listed.out, HasSubstr("FILE0001"));
    // Without the cancel the sender would hold the line for about 100 s.
    EXPECT_LT(listed.seconds, 45) << Describe(listed);
}

} // namespace
} // namespace halvane::e2e
