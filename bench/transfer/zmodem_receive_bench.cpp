// Throughput of our Zmodem receiver against lrzsz's rz, both fed by sz over pipes.
//
//   zmodem_receive_bench [--size MB] [--runs N] [sz options...]
//
// Without sz options it measures sz's default 1 KB blocks and then 8 KB blocks
// (--start-8k); with options, those alone. Each run sends the same random file (fixed
// seed) twice: once to our receiver pumping the pipes in this process, once to rz (sz and
// rz joined by a pipe pair). It prints wall time and CPU seconds of the receiving side
// (this process for ours, the rz child for rz), the sender's CPU for reference, and the
// ratios ours / rz (below 1 is better). A transfer that fails, or a received file that
// differs, makes the result "failed" instead of a ratio. Target: wall and CPU at most
// 1.0 x rz for both block sizes.

#include "transfer/zmodem_file_sink.h"
#include "transfer/zmodem_receiver.h"

#include "support/file_bytes.h"
#include "support/temp_folder.h"
#include "support/zmodem_pipe_harness.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fmt/format.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace halvane;
using namespace halvane::testing;

namespace {

// One transfer as seen from both ends. The defaults describe a failed run: identical stays false
// until a complete transfer has been compared byte for byte with the source.
struct Measurement {
    double wallSeconds = 0;
    double receiverCpuSeconds = 0;
    double senderCpuSeconds = 0;
    bool identical = false;
};

// User and system time are added, whole seconds and microseconds apart: 1 s 250000 us of user time
// plus 0 s 500000 us of system time gives 1.75.
double CpuSeconds(const rusage& usage) {
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// RUSAGE_SELF leaves child processes out, so the sz child's CPU time never counts towards our
// receiver.
rusage SelfUsage() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage;
}

std::vector<std::string> SzCommand(const std::vector<std::string>& szOptions, const std::string& file) {
    std::vector<std::string> argv = {"sz", "-q"};
    argv.insert(argv.end(), szOptions.begin(), szOptions.end());
    argv.push_back(file);
    return argv;
}

// A file that is absent counts as different, so a transfer that wrote nothing cannot pass.
bool SameContent(const fs::path& path, const std::string& expected) {
    const auto content = test::ReadFileIfPresent(path);
    return content && *content == expected;
}

// Runs the receiver inside this process, so its CPU cost is the growth of the process's own usage
// between two readings. The target is removed first, untimed, so that a file left by the previous
// run cannot pass the comparison.
Measurement ReceiveWithOurs(const fs::path& sendFolder, const fs::path& target, const std::string& content,
                            const std::vector<std::string>& szOptions) {
    fs::remove(target);
    const rusage before = SelfUsage();
    // The clock starts before sz is launched, as in ReceiveWithRz, so both wall times include the
    // sender's start-up.
    const std::int64_t start = MonotonicMs();
    PipedChild sender(SzCommand(szOptions, "SOURCE.BIN"), sendFolder);
    ReceiverPump pump(sender);
    ZmodemFileSink sink(target);
    ZmodemReceiverOptions receiverOptions;
    receiverOptions.giveUpAfterMs = 20'000; // a sender that never starts fails the run soon
    ZmodemReceiver receiver(receiverOptions, sink, pump.Outlet());
    PumpOptions options;
    options.timeoutMs = 300'000;
    const PumpReport report = pump.Run(receiver, options);
    Measurement m;
    m.wallSeconds = static_cast<double>(MonotonicMs() - start) / 1000.0;
    m.receiverCpuSeconds = CpuSeconds(SelfUsage()) - CpuSeconds(before);
    m.senderCpuSeconds = report.senderExit ? CpuSeconds(report.senderExit->usage) : 0.0;
    // The content is compared last, after both time readings, so reading the file back costs the
    // measurement nothing. The && chain skips it if the transfer timed out, did not complete or
    // delivered other than one file.
    m.identical = !report.timedOut && receiver.Result().outcome == ZmodemOutcome::Completed &&
                  receiver.Result().filesReceived == 1 && SameContent(target, content);
    return m;
}

// Starts a program in the given folder with its standard input and output on the two descriptors.
// The caller keeps its own copies of these and must close them and wait for the returned pid.
pid_t Spawn(const std::vector<std::string>& argv, const fs::path& folder, int in, int out) {
    // The pointers borrow the strings in argv, which outlive the fork; execvp needs the list to
    // end in a null pointer.
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in, STDIN_FILENO);
        ::dup2(out, STDOUT_FILENO);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDERR_FILENO);
        // Standard input and output are already duplicates, so the originals can go. An inherited
        // pipe end left open here would keep the other program from seeing end of file.
        for (int fd = 3; fd < 256; ++fd) {
            ::close(fd);
        }
        // Both commands use relative names, so the folder decides what sz reads and where rz
        // writes. A failure leaves through _exit with 126 or 127, which callers see as a non-zero
        // status.
        if (::chdir(folder.c_str()) != 0) {
            ::_exit(126);
        }
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    if (pid < 0) {
        throw std::runtime_error("fork failed");
    }
    return pid;
}

Measurement ReceiveWithRz(const fs::path& sendFolder, const fs::path& receiveFolder,
                          const std::string& content, const std::vector<std::string>& szOptions) {
    // rz takes the file name from the sender, so the result is SOURCE.BIN in a folder apart from
    // the source.
    fs::remove(receiveFolder / "SOURCE.BIN");
    // toReceiver carries sz's data to rz, toSender carries rz's replies back; index 0 is the read
    // end, 1 the write end.
    int toReceiver[2];
    int toSender[2];
    if (::pipe(toReceiver) != 0 || ::pipe(toSender) != 0) {
        throw std::runtime_error("pipe failed");
    }
    const std::int64_t start = MonotonicMs();
    const pid_t sender = Spawn(SzCommand(szOptions, "SOURCE.BIN"), sendFolder, toSender[0], toReceiver[1]);
    const pid_t receiver = Spawn({"rz", "-q"}, receiveFolder, toReceiver[0], toSender[1]);
    // The parent must drop all four ends. While it held a write end, a program whose partner had
    // died would wait for input forever, and so would the wait4 calls below.
    for (const int fd : {toReceiver[0], toReceiver[1], toSender[0], toSender[1]}) {
        ::close(fd);
    }
    Measurement m;
    int status = 0;
    rusage usage{};
    ::wait4(receiver, &status, 0, &usage);
    m.receiverCpuSeconds = CpuSeconds(usage);
    // Worked out before the second wait4, which overwrites status and usage with the sender's.
    const bool receiverOk = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    ::wait4(sender, &status, 0, &usage);
    m.senderCpuSeconds = CpuSeconds(usage);
    m.wallSeconds = static_cast<double>(MonotonicMs() - start) / 1000.0;
    m.identical = receiverOk && SameContent(receiveFolder / "SOURCE.BIN", content);
    return m;
}

// Takes the middle of the sorted values: index 2 of 5, and for an even count the upper of the two
// middle ones, index 2 of 4. The list must not be empty; main keeps runs at 1 or more.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// True when sz takes these options: it rejects an unknown one before it looks at --help.
bool SzAccepts(const std::vector<std::string>& szOptions, const fs::path& folder) {
    std::vector<std::string> argv = {"sz"};
    argv.insert(argv.end(), szOptions.begin(), szOptions.end());
    argv.push_back("--help");
    // Opened for reading and writing because the one descriptor serves as both input and output of
    // the child.
    const int null = ::open("/dev/null", O_RDWR);
    const pid_t pid = Spawn(argv, folder, null, null);
    ::close(null);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string Ratio(double ratio, bool ok) {
    return ok ? fmt::format("{:.2f}", ratio) : std::string("failed");
}

// Runs one block size; true when every transfer succeeded and the target was met.
bool MeasureMode(const std::string& title, const std::vector<std::string>& szOptions, int runs,
                 std::size_t megabytes, const fs::path& sendFolder, const fs::path& oursFolder,
                 const fs::path& rzFolder, const std::string& content) {
    fmt::print("\n{}: receiving {} MB from sz{}{}, {} run(s)\n", title, megabytes,
               szOptions.empty() ? "" : " ", fmt::join(szOptions, " "), runs);
    if (!SzAccepts(szOptions, sendFolder)) {
        fmt::print("sz rejects the options \"{}\": failed\n", fmt::join(szOptions, " "));
        return false;
    }
    fmt::print("{:>4} {:>10} {:>10} {:>10} {:>10} {:>10} {:>10}\n", "run", "ours wall", "rz wall", "ours cpu",
               "rz cpu", "sz cpu(o)", "sz cpu(rz)");
    std::vector<double> oursWall, rzWall, oursCpu, rzCpu;
    bool allOk = true;
    for (int run = 1; run <= runs; ++run) {
        // Ours and rz take turns within each run, so a slow change in machine load falls on both.
        const Measurement ours = ReceiveWithOurs(sendFolder, oursFolder / "RECEIVED.BIN", content, szOptions);
        const Measurement rz = ReceiveWithRz(sendFolder, rzFolder, content, szOptions);
        // One bad transfer marks the whole mode as failed. Its times still enter the medians, but
        // Ratio then prints "failed" in place of the number.
        allOk = allOk && ours.identical && rz.identical;
        oursWall.push_back(ours.wallSeconds);
        rzWall.push_back(rz.wallSeconds);
        oursCpu.push_back(ours.receiverCpuSeconds);
        rzCpu.push_back(rz.receiverCpuSeconds);
        fmt::print("{:>4} {:>9.3f}s {:>9.3f}s {:>9.3f}s {:>9.3f}s {:>9.3f}s {:>9.3f}s{}{}\n", run,
                   ours.wallSeconds, rz.wallSeconds, ours.receiverCpuSeconds, rz.receiverCpuSeconds,
                   ours.senderCpuSeconds, rz.senderCpuSeconds, ours.identical ? "" : "  (ours failed)",
                   rz.identical ? "" : "  (rz failed)");
    }
    const double wallRatio = Median(oursWall) / Median(rzWall);
    // The lower bound avoids a division by zero when rz's CPU time reads as 0.
    const double cpuRatio = Median(oursCpu) / std::max(Median(rzCpu), 1e-6);
    fmt::print("median wall: ours {:.3f}s, rz {:.3f}s, ratio ours/rz {} ({:.1f} MB/s)\n", Median(oursWall),
               Median(rzWall), Ratio(wallRatio, allOk), static_cast<double>(megabytes) / Median(oursWall));
    fmt::print("median receiver cpu: ours {:.3f}s, rz {:.3f}s, ratio ours/rz {}\n", Median(oursCpu),
               Median(rzCpu), Ratio(cpuRatio, allOk));
    const bool met = allOk && wallRatio <= 1.0 && cpuRatio <= 1.0;
    fmt::print("target (no slower, no more CPU than rz): {}\n", !allOk ? "failed" : met ? "met" : "NOT met");
    return met;
}

} // namespace

int main(int argc, char** argv) {
    std::size_t megabytes = 50;
    int runs = 5;
    std::vector<std::string> szOptions;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--size" && i + 1 < argc) {
            megabytes = std::stoul(argv[++i]);
        } else if (arg == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::stoi(argv[++i]));
        } else {
            // Anything not recognised goes to sz unchanged, including a --size or --runs that
            // comes last without a value.
            szOptions.push_back(arg);
        }
    }
    if (FindProgram("sz").empty() || FindProgram("rz").empty()) {
        fmt::print(stderr, "lrzsz (sz and rz) is needed for this benchmark\n");
        return 2;
    }

    test::TempFolder folder("zmodem-bench");
    const fs::path sendFolder = folder.Path() / "send";
    const fs::path oursFolder = folder.Path() / "ours";
    const fs::path rzFolder = folder.Path() / "rz";
    for (const auto& path : {sendFolder, oursFolder, rzFolder}) {
        fs::create_directories(path);
    }
    // The shift turns megabytes into bytes in units of 2^20: 50 gives 52,428,800. The content
    // stays in memory as the reference for every comparison.
    const std::string content = RandomBytes(megabytes << 20, 20240611);
    test::WriteFileBytes(sendFolder / "SOURCE.BIN", content);

    bool met = true;
    if (szOptions.empty()) {
        met =
            MeasureMode("1 KB blocks", {}, runs, megabytes, sendFolder, oursFolder, rzFolder, content) && met;
        // The call stands to the left of && so that the 8 KB blocks are measured even when the 1
        // KB target was missed.
        met = MeasureMode("8 KB blocks", {"--start-8k"}, runs, megabytes, sendFolder, oursFolder, rzFolder,
                          content) &&
              met;
    } else {
        met =
            MeasureMode("sz options", szOptions, runs, megabytes, sendFolder, oursFolder, rzFolder, content);
    }
    fmt::print("\nall targets: {}\n", met ? "met" : "NOT met");
    // Exit status 0 means all targets met, 1 a missed target or failed transfer; 2, above, means
    // sz or rz was not found.
    return met ? 0 : 1;
}
