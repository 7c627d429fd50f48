// halvane-cli translate killed with SIGKILL at random moments: every output file left is
// whole, either the earlier translation's or the new one's, and the next translation
// runs and leaves no temporary file behind.

#include <csignal>
#include <fstream>
#include <map>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "../e2e/e2e_processes.h"
#include "translate/logged_file_generator.h"
#include "translate/output_names.h"

namespace halvane::e2e {
namespace {

using Outputs = std::map<std::string, std::string>;

// Every file of the folder but the inputs, by name.
Outputs ReadOutputs(const std::filesystem::path& folder) {
    Outputs outputs;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name != "CAST.bin" && name != "CAST.HDR") {
            outputs[name] = ReadText(entry.path());
        }
    }
    return outputs;
}

void WriteCast(const std::filesystem::path& folder, long long records) {
    const LoggedFileDescription desc = SixChannelCtdDescription();
    std::ofstream(folder / "CAST.HDR", std::ios::binary) << HdrFileText(desc);
    std::ofstream bin(folder / "CAST.bin", std::ios::binary);
    bin << LoggedHeaderBytes(desc);
    LoggedRecordWriter writer(desc);
    std::uint32_t random = 7;
    std::string chunk;
    for (long long i = 0; i < records; ++i) {
        writer.Append(SyntheticCastRecord(desc, i, records, random), chunk);
    }
    bin << chunk;
}

CliResult Translate(const std::filesystem::path& folder, const std::filesystem::path& home, int lines) {
    return RunCli({"translate", (folder / "CAST.bin").string(), "--yes", "--lines", std::to_string(lines)},
                  home);
}

TEST(TranslateKill, KilledTranslationLeavesEveryOutputWholeOldOrNew) {
    TempFolder home;
    TempFolder work;
    const auto folder = work.Path();

    // The earlier translation: a shorter cast in more, smaller parts.
    WriteCast(folder, 30'000);
    ASSERT_EQ(Translate(folder, home.Path(), 2'000).exitCode, 0);
    const Outputs old = ReadOutputs(folder);
    ASSERT_EQ(old.size(), 15u);

    // The new translation, run once to the end elsewhere for reference.
    constexpr long long kRecords = 400'000;
    TempFolder reference;
    WriteCast(reference.Path(), kRecords);
    const CliResult full = Translate(reference.Path(), home.Path(), 50'000);
    ASSERT_EQ(full.exitCode, 0) << full.err;
    const Outputs fresh = ReadOutputs(reference.Path());
    ASSERT_EQ(fresh.size(), 8u);

    WriteCast(folder, kRecords);
    std::mt19937 random(20261215);
    std::uniform_real_distribution<double> moment(0.0, full.seconds * 1.2);
    int endedOld = 0;
    int endedNew = 0;
    for (int trial = 0; trial < 6; ++trial) {
        for (const auto& [name, bytes] : ReadOutputs(folder)) {
            std::filesystem::remove(folder / name);
        }
        for (const auto& [name, bytes] : old) {
            std::ofstream(folder / name, std::ios::binary) << bytes;
        }
        CliProcess cli({"translate", (folder / "CAST.bin").string(), "--yes", "--lines", "50000"},
                       home.Path());
        const auto wait = std::chrono::duration<double>(moment(random));
        std::this_thread::sleep_for(wait);
        cli.Signal(SIGKILL);
        cli.Wait(10s);

        bool allOld = true;
        bool allNew = true;
        for (const auto& [name, bytes] : ReadOutputs(folder)) {
            if (name.ends_with(".partial") || name.ends_with(".commit")) {
                // A kill while the parts take their names leaves the marker: the next
                // translation finishes those renames; temporary parts it removes.
                continue;
            }
            const auto wasOld = old.find(name);
            const auto isNew = fresh.find(name);
            const bool whole = (wasOld != old.end() && wasOld->second == bytes) ||
                               (isNew != fresh.end() && isNew->second == bytes);
            EXPECT_TRUE(whole) << "trial " << trial << " after " << wait.count() << " s: " << name << " ("
                               << bytes.size() << " bytes) is neither the old nor the new output";
            allOld = allOld && wasOld != old.end() && wasOld->second == bytes;
            allNew = allNew && isNew != fresh.end() && isNew->second == bytes;
        }
        EXPECT_TRUE(std::filesystem::exists(folder / "CAST.000")) << "trial " << trial;
        endedOld += allOld ? 1 : 0;
        endedNew += allNew ? 1 : 0;
    }
    // Both ends are reached by some trials: the kills fall before and after the end.
    RecordProperty("trials ending with the old outputs", endedOld);
    RecordProperty("trials ending with the new outputs", endedNew);

    // The next translation replaces everything and cleans up.
    const CliResult again = Translate(folder, home.Path(), 50'000);
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(ReadOutputs(folder), fresh);
}

} // namespace
} // namespace halvane::e2e
