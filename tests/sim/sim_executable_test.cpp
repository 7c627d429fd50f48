// The halvane-sim executable on a real pseudo-terminal: the port it prints answers an
// interrupt and commands at the instrument's rate only, and uploads run through sz.

#include "sim/text_fields.h"
#include "sim/zmodem_sender.h"
#include "sim_process.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace halvane::sim {
namespace {

using namespace std::chrono_literals;
using testing::PcPort;
using testing::SimProcess;

const std::string kSim = HALVANE_SIM_PATH;

TEST(SimExecutable, AnswersInterruptAndCommandsOnThePrintedPort) {
    SimProcess sim({kSim, "--family", "A", "--preset", "ctd", "--baud", "19200"});
    ASSERT_FALSE(sim.PortPath().empty());
    PcPort port(sim.PortPath(), 19200);
    ASSERT_TRUE(port.IsOpen());
    port.Write("#");
    // What arrives in this pause is thrown away, so the complete answer expected next also shows
    // that the hash alone drew none.
    port.ReadFor(200ms);
    port.Write("\r\n");
    EXPECT_EQ(port.ReadUntil(">", 2s), "\r\n\r\nERROR\r\n>");
    port.Write("#032\r\n");
    EXPECT_EQ(port.ReadUntil(">", 2s), "\r\n3815610M1\r\n>");
    // 0 means the simulator ended by itself on the signal; one that had to be killed gives -1.
    EXPECT_EQ(sim.Terminate(), 0);
}

TEST(SimExecutable, StaysSilentWhileThePcRunsAtAnotherRate) {
    SimProcess sim({kSim, "--family", "B", "--preset", "vesk-ctd", "--baud", "57600"});
    ASSERT_FALSE(sim.PortPath().empty());
    PcPort port(sim.PortPath(), 9600);
    port.Write("#\r\n");
    EXPECT_EQ(port.ReadFor(800ms), "");
    // Changes the rate on the port already open, so the simulator has to notice it while running.
    port.SetBaud(57600);
    port.Write("#\r\n");
    EXPECT_EQ(port.ReadUntil(">", 2s), "\r\n\r\nERROR\r\n>");
}

TEST(SimExecutable, MakesAndRemovesTheRequestedLink) {
    const test::TempFolder folder("halvane-sim-link");
    const auto link = folder / "port";
    {
        SimProcess sim({kSim, "--preset", "svp", "--link", link.string()});
        ASSERT_FALSE(sim.PortPath().empty());
        EXPECT_EQ(std::filesystem::read_symlink(link).string(), sim.PortPath());
        PcPort port(link.string(), 19200);
        port.Write("#034\r\n");
        EXPECT_EQ(port.ReadUntil(">", 2s), "\r\n41237\r\n>");
        EXPECT_EQ(sim.Terminate(), 0);
    }
    // symlink_status looks at the link itself. A dangling link left behind would count as missing
    // if the path were followed.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
}

TEST(SimExecutable, RefusesToReplaceARealFileWithItsLink) {
    const test::TempFolder folder("halvane-sim-file");
    const auto file = folder / "data";
    // The unnamed stream closes at the end of this statement, so the text is in the file before
    // the simulator starts.
    std::ofstream(file) << "keep me";
    SimProcess sim({kSim, "--preset", "ctd", "--link", file.string()});
    EXPECT_TRUE(sim.PortPath().empty());
    EXPECT_EQ(sim.Terminate(), 1);
    std::ifstream in(file);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "keep me");
}

// Runs rz on the port in `folder` and returns its exit status.
int ReceiveWithRz(const std::string& portPath, const std::filesystem::path& folder) {
    const pid_t pid = fork();
    if (pid == 0) {
        // rz wants a blocking descriptor of its own.
        const int fd = open(portPath.c_str(), O_RDWR | O_NOCTTY);
        // rz stores what it receives in its working directory, hence the change to the test's
        // folder.
        if (fd < 0 || chdir(folder.c_str()) != 0) {
            _exit(126);
        }
        dup2(fd, STDIN_FILENO);
        dup2(fd, STDOUT_FILENO);
        // The protocol runs over stdin and stdout; rz's messages on stderr are discarded.
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, STDERR_FILENO);
        execlp("rz", "rz", "--binary", "--overwrite", static_cast<char*>(nullptr));
        // Reached when rz could not be started. _exit leaves the child without running the test
        // program's exit handlers.
        _exit(127);
    }
    int status = 0;
    // Up to 3000 looks 10 ms apart allow the transfer about 30 s.
    for (int i = 0; i < 3000 && waitpid(pid, &status, WNOHANG) == 0; ++i) {
        usleep(10000);
    }
    // If the loop has already collected the child, this call returns -1 and not 0, and the status
    // found there is kept.
    if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SimExecutable, UploadCommandSendsTheListedFileThroughSz) {
    SimProcess sim({kSim, "--preset", "ctd", "--baud", "115200", "--logger-files", "2"});
    ASSERT_FALSE(sim.PortPath().empty());
    PcPort port(sim.PortPath(), 115200);
    port.Write("#047\r\n");
    const std::string table = port.ReadUntil(">", 2s);
    // The size is the last field of the file's line in the table.
    const auto second = table.find("FILE0002\t");
    ASSERT_NE(second, std::string::npos) << table;
    // Cuts the line from its file name up to the line break, so that the size field does not carry
    // the CR LF.
    const auto fields = SplitFields(table.substr(second, table.find("\r\n", second) - second), '\t');
    ASSERT_EQ(fields.size(), 4u);
    const std::string size = fields[3];

    const test::TempFolder folder("halvane-sim-rz");
    port.Write("#051;2;1;8\r\n");
    // The test's own port stays open but is not read during the transfer, since bytes it took
    // would be lost to rz.
    EXPECT_EQ(ReceiveWithRz(sim.PortPath(), folder.Path()), 0);
    EXPECT_EQ(std::to_string(std::filesystem::file_size(folder / "FILE0002")), size);

    // Back at its prompt afterwards.
    port.Write("\r\n");
    port.ReadFor(300ms);
    port.Write("#034\r\n");
    // Searches instead of comparing, as an earlier prompt or the rest of the transfer may stand
    // before the reply.
    EXPECT_NE(port.ReadUntil("41237", 2s).find("41237"), std::string::npos);
}

TEST(SimExecutable, VeskExtzSendsTheNamedTextFileThroughSz) {
    SimProcess sim({kSim, "--family", "B", "--preset", "vesk-tide", "--logger-files", "1"});
    ASSERT_FALSE(sim.PortPath().empty());
    PcPort port(sim.PortPath(), 115200);
    port.Write("$DIR\r\n");
    const std::string dir = port.ReadUntil(">", 2s);
    ASSERT_NE(dir.find("LOG00001.TXT"), std::string::npos) << dir;
    const auto open = dir.find('[');
    // One file is logged, so the first pair of brackets holds its size. With "[" at 20 and "]" at
    // 25, the four characters from 21 are taken.
    const std::string size = dir.substr(open + 1, dir.find(']') - open - 1);

    const test::TempFolder folder("halvane-sim-rzb");
    port.Write("$EXTZ;LOG00001.TXT\r\n");
    EXPECT_EQ(ReceiveWithRz(sim.PortPath(), folder.Path()), 0);
    EXPECT_EQ(std::to_string(std::filesystem::file_size(folder / "LOG00001.TXT")), size);
    std::ifstream text(folder / "LOG00001.TXT");
    std::string line;
    std::getline(text, line); // "Now: ..."
    std::getline(text, line); // "Battery Level: ..."
    std::getline(text, line);
    EXPECT_EQ(line.rfind("VeskTide: S/N ", 0), 0u) << line;
}

TEST(SzArguments, BlockFlagAndCountChooseTheBlockSize) {
    // The flag with a count of 8 gives 8 x 1024 = 8192 bytes and adds --start-8k; the last case,
    // without the flag, gives 1024 and leaves that option out.
    UploadRequest eightK{"F", "", 1, true, 8};
    EXPECT_EQ(SzArguments(eightK),
              (std::vector<std::string>{"--zmodem", "--binary", "--start-8k", "--packetlen=8192"}));
    UploadRequest fourK{"F", "", 1, true, 4};
    EXPECT_EQ(SzArguments(fourK).back(), "--packetlen=4096");
    UploadRequest oneK{"F", "", 1, false, 1};
    EXPECT_EQ(SzArguments(oneK), (std::vector<std::string>{"--zmodem", "--binary", "--packetlen=1024"}));
}

} // namespace
} // namespace halvane::sim
