// halvane-cli against halvane-sim when the world moves under a recording: the output
// folder removed (the samples rescued, the run failed), and a second program reaching
// for the port the recording holds (refused as in use; the recording goes on).

#include <gtest/gtest.h>

#include <thread>

#include "e2e_processes.h"
#include "e2e_support.h"

namespace halvane::e2e {
namespace {

bool WaitForFile(const std::filesystem::path& file, std::size_t bytes, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        std::error_code ec;
        if (std::filesystem::file_size(file, ec) > bytes && !ec) {
            return true;
        }
        std::this_thread::sleep_for(100ms);
    }
    return false;
}

TEST(RecordingOutputs, RemovedFolderFailsTheRunAndTheSamplesAreRescued) {
    SimProcess sim({"--preset", "vesk-ctd", "--baud", "115200"});
    ASSERT_FALSE(sim.Port().empty());
    TempFolder home;
    const auto folder = home / "survey";
    std::filesystem::create_directories(folder);
    const auto out = folder / "cast.txt";
    CliProcess log(
        {"log", "--port", sim.Port(), "--baud", "115200", "--seconds", "12", "--out", out.string()},
        home.Path());
    // Header and a few samples on disk, then the folder goes.
    ASSERT_TRUE(WaitForFile(out, 400, 60s));
    std::filesystem::remove_all(folder);
    const CliResult result = log.Wait(90s);

    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_NE(result.err.find("was removed while recording"), std::string::npos) << result.err;
    const auto rescued = home / "Data" / "RESCUE_cast.txt";
    EXPECT_NE(result.err.find(rescued.string()), std::string::npos) << result.err;
    EXPECT_NE(result.out.find("File: " + rescued.string()), std::string::npos) << result.out;
    const std::string text = ReadText(rescued);
    EXPECT_EQ(text.rfind("Now: ", 0), 0u);
    EXPECT_GT(text.size(), 400u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

TEST(BusyPort, ASecondProgramIsToldThePortIsInUseAndTheRecordingGoesOn) {
    SimProcess sim({"--preset", "vesk-ctd", "--baud", "115200"});
    ASSERT_FALSE(sim.Port().empty());
    TempFolder home;
    const auto out = home / "held.txt";
    CliProcess log({"log", "--port", sim.Port(), "--baud", "115200", "--seconds", "8", "--out", out.string()},
                   home.Path());
    ASSERT_TRUE(WaitForFile(out, 0, 60s));

    TempFolder otherHome;
    // Through the name the simulator gave and through the device behind it.
    const std::string device = std::filesystem::canonical(sim.Port()).string();
    for (const std::string& port : {sim.Port(), device}) {
        const CliResult second =
            RunCli({"identify", "--port", port, "--baud", "115200"}, otherHome.Path(), 30s);
        EXPECT_EQ(second.exitCode, 4) << second.err;
        EXPECT_NE(second.err.find("the port is in use by another program"), std::string::npos) << second.err;
    }
    const CliResult result = log.Wait(90s);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out.find("Samples: 0\n"), std::string::npos) << result.out;
}

} // namespace
} // namespace halvane::e2e
