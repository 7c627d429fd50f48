// A recording that loses its disk or its file: only whole lines count, the recording ends
// as a failure, and what a removed file held is saved to a rescue file.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "acquisition/realtime_parser.h"
#include "acquisition/recorder.h"
#include "support/crlf_lines.h"
#include "support/file_bytes.h"
#include "support/recording_ui.h"
#include "support/temp_folder.h"

#ifdef __linux__
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace halvane {
namespace {

class RecorderFaultsTest : public ::testing::Test {
protected:
    RecorderFaultsTest()
        : clock(EncodeDate(2024, 3, 15) + EncodeTime(10, 0, 0)), recorder(config, state, clock, ui),
          parser(store, config, state, clock, ui, fanOut) {
        store.Empty(EncodeDate(2024, 3, 15), 0);
        fanOut.SetRecorder(&recorder);
        config.CompactFamily = InstrumentFamily::Vesk;
        config.SerialNo = "1234";
        config.SamplingMode = "CONT";
        config.SampleRate = "1";
        store.DefineChannel("PRESSURE", "DBAR");
        store.DefineChannel("TEMPERATURE", "C");
        recorder.SetRescueFolder(dir / "Data");
    }

    // One sample a second on the PC clock; every line has the same length.
    bool Receive(int samples) {
        for (int i = 0; i < samples; ++i) {
            clock.Set(clock.Now() + 1.0 / 86400);
            const int value = 11 + sent_++ % 8;
            if (parser.HandleLine("10.25\t" + std::to_string(value) + ".50") != DataLineOutcome::Sample) {
                return false;
            }
        }
        return true;
    }

    ChannelStore store;
    TInstrumentConfig config;
    AcquisitionState state;
    FixedClock clock;
    test::RecordingUi ui;
    Recorder recorder;
    SampleFanOut fanOut;
    RealTimeParser parser;
    test::TempFolder dir;
    int sent_ = 0;
};

#ifdef __linux__
// The disk fills in the middle of the third line (a file size limit in a child process,
// so the test process itself keeps its limits): the file keeps two whole lines, two
// samples are counted and the recording ends as a failure with one message.
TEST_F(RecorderFaultsTest, FullDiskKeepsOnlyWholeLinesAndEndsTheRecording) {
    const auto path = dir / "out" / "rec.txt";
    std::filesystem::create_directories(path.parent_path());
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(report[0]);
        std::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails instead of killing
        if (!recorder.StartRecording(path, store).FileCreated) {
            ::_exit(10);
        }
        const auto header = std::filesystem::file_size(path);
        if (!Receive(1)) {
            ::_exit(11);
        }
        const auto line = std::filesystem::file_size(path) - header;
        const rlimit limit{header + 2 * line + line / 2, RLIM_INFINITY};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0 || !Receive(3)) {
            ::_exit(12);
        }
        const long long figures[4] = {recorder.SamplesWritten(), recorder.Failed() ? 1 : 0,
                                      static_cast<long long>(ui.Errors().size()),
                                      static_cast<long long>(header + 2 * line)};
        const bool sent = ::write(report[1], figures, sizeof figures) == static_cast<ssize_t>(sizeof figures);
        ::_exit(sent && !recorder.IsActive() ? 0 : 13);
    }
    ::close(report[1]);
    long long figures[4] = {};
    const ssize_t got = ::read(report[0], figures, sizeof figures);
    ::close(report[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    ASSERT_EQ(got, static_cast<ssize_t>(sizeof figures));
    EXPECT_EQ(figures[0], 2); // samples written
    EXPECT_EQ(figures[1], 1); // the recording failed
    EXPECT_EQ(figures[2], 1); // one message
    const std::string text = test::ReadFileBytes(path);
    EXPECT_EQ(static_cast<long long>(text.size()), figures[3]);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    const auto lines = test::SplitCrLf(text);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(lines[lines.size() - 1].find("12.50"), std::string::npos);
}
#endif

#ifndef _WIN32
struct RemovalCase {
    const char* name;
    bool wholeFolder;     // the folder goes, not only the file
    bool sampleAfter;     // a sample arrives after the removal (else only the stop sees it)
    bool rescueNameTaken; // an older rescue file has the first name
};

class RemovedFileTest : public RecorderFaultsTest, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(RemovedFileTest, SamplesOfARemovedFileAreRescuedAndTheRecordingFails) {
    const RemovalCase& c = GetParam();
    const auto folder = dir / "survey";
    const auto path = folder / "20240315_1234.txt";
    std::filesystem::create_directories(folder);
    if (c.rescueNameTaken) {
        test::WriteFileBytes(dir / "Data" / "RESCUE_20240315_1234.txt", "older");
    }
    ASSERT_TRUE(recorder.StartRecording(path, store).FileCreated);
    ASSERT_TRUE(Receive(3));
    const std::string before = test::ReadFileBytes(path);
    if (c.wholeFolder) {
        std::filesystem::remove_all(folder);
    } else {
        std::filesystem::remove(path);
    }
    const int extra = c.sampleAfter ? 1 : 0;
    ASSERT_TRUE(Receive(extra));
    recorder.StopRecording();

    EXPECT_TRUE(recorder.Failed());
    EXPECT_FALSE(recorder.IsActive());
    EXPECT_EQ(recorder.SamplesWritten(), 3 + extra);
    const auto expected =
        dir / "Data" / (c.rescueNameTaken ? "RESCUE_2_20240315_1234.txt" : "RESCUE_20240315_1234.txt");
    EXPECT_EQ(recorder.RescuePath(), expected);
    const std::string rescued = test::ReadFileBytes(expected);
    EXPECT_EQ(rescued.substr(0, before.size()), before);
    EXPECT_EQ(test::SplitCrLf(rescued).size(), test::SplitCrLf(before).size() + extra);
    ASSERT_EQ(ui.Errors().size(), 1u);
    EXPECT_NE(ui.Errors()[0].find("was removed while recording"), std::string::npos) << ui.Errors()[0];
    EXPECT_NE(ui.Errors()[0].find(PathText(expected)), std::string::npos) << ui.Errors()[0];
    if (c.rescueNameTaken) {
        EXPECT_EQ(test::ReadFileBytes(dir / "Data" / "RESCUE_20240315_1234.txt"), "older");
    }
    // Nothing more goes anywhere, and "Save File" is offered again.
    ASSERT_TRUE(Receive(1));
    EXPECT_EQ(recorder.SamplesWritten(), 3 + extra);
    EXPECT_TRUE(state.Commands.SaveFile);
    EXPECT_FALSE(state.Commands.StopSavingFile);
}

INSTANTIATE_TEST_SUITE_P(Cases, RemovedFileTest,
                         ::testing::Values(RemovalCase{"FolderThenSample", true, true, false},
                                           RemovalCase{"FileThenStop", false, false, false},
                                           RemovalCase{"FolderThenStopNameTaken", true, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecorderFaultsTest, AFileLeftInPlaceEndsWithoutFailure) {
    const auto path = dir / "kept.txt";
    ASSERT_TRUE(recorder.StartRecording(path, store).FileCreated);
    ASSERT_TRUE(Receive(2));
    recorder.StopRecording();
    EXPECT_FALSE(recorder.Failed());
    EXPECT_EQ(recorder.SamplesWritten(), 2);
    EXPECT_TRUE(recorder.RescuePath().empty());
    EXPECT_TRUE(ui.Errors().empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "Data"));
}
#endif

} // namespace
} // namespace halvane
