// Throughput of our Zmodem receiver against lrzsz's rz, both fed by sz over pipes.
//
//   zmodem_receive_bench [--size MB] [--runs N] [sz options...]
//
// Each run sends the same random file (fixed seed) twice: once to our receiver pumping
// the pipes in this process, once to rz (sz and rz joined by a pipe pair). It prints wall
// time and CPU seconds of the receiving side (this process for ours, the rz child for
// rz), the sender's CPU for reference, and the ratios ours / rz (below 1 is better).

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

struct Measurement {
    double wallSeconds = 0;
    double receiverCpuSeconds = 0;
    double senderCpuSeconds = 0;
    bool identical = false;
};

double CpuSeconds(const rusage& usage) {
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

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

bool SameContent(const fs::path& path, const std::string& expected) {
    const auto content = test::ReadFileIfPresent(path);
    return content && *content == expected;
}

Measurement ReceiveWithOurs(const fs::path& sendFolder, const fs::path& target, const std::string& content,
                            const std::vector<std::string>& szOptions) {
    fs::remove(target);
    const rusage before = SelfUsage();
    const std::int64_t start = MonotonicMs();
    PipedChild sender(SzCommand(szOptions, "SOURCE.BIN"), sendFolder);
    ReceiverPump pump(sender);
    ZmodemFileSink sink(target);
    ZmodemReceiver receiver({}, sink, pump.Outlet());
    PumpOptions options;
    options.timeoutMs = 600'000;
    const PumpReport report = pump.Run(receiver, options);
    Measurement m;
    m.wallSeconds = static_cast<double>(MonotonicMs() - start) / 1000.0;
    m.receiverCpuSeconds = CpuSeconds(SelfUsage()) - CpuSeconds(before);
    m.senderCpuSeconds = report.senderExit ? CpuSeconds(report.senderExit->usage) : 0.0;
    m.identical = receiver.Result().outcome == ZmodemOutcome::Completed && SameContent(target, content);
    return m;
}

pid_t Spawn(const std::vector<std::string>& argv, const fs::path& folder, int in, int out) {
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
        for (int fd = 3; fd < 256; ++fd) {
            ::close(fd);
        }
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
    fs::remove(receiveFolder / "SOURCE.BIN");
    int toReceiver[2];
    int toSender[2];
    if (::pipe(toReceiver) != 0 || ::pipe(toSender) != 0) {
        throw std::runtime_error("pipe failed");
    }
    const std::int64_t start = MonotonicMs();
    const pid_t sender = Spawn(SzCommand(szOptions, "SOURCE.BIN"), sendFolder, toSender[0], toReceiver[1]);
    const pid_t receiver = Spawn({"rz", "-q"}, receiveFolder, toReceiver[0], toSender[1]);
    for (const int fd : {toReceiver[0], toReceiver[1], toSender[0], toSender[1]}) {
        ::close(fd);
    }
    Measurement m;
    int status = 0;
    rusage usage{};
    ::wait4(receiver, &status, 0, &usage);
    m.receiverCpuSeconds = CpuSeconds(usage);
    const bool receiverOk = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    ::wait4(sender, &status, 0, &usage);
    m.senderCpuSeconds = CpuSeconds(usage);
    m.wallSeconds = static_cast<double>(MonotonicMs() - start) / 1000.0;
    m.identical = receiverOk && SameContent(receiveFolder / "SOURCE.BIN", content);
    return m;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    std::size_t megabytes = 50;
    int runs = 3;
    std::vector<std::string> szOptions;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--size" && i + 1 < argc) {
            megabytes = std::stoul(argv[++i]);
        } else if (arg == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::stoi(argv[++i]));
        } else {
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
    const std::string content = RandomBytes(megabytes << 20, 20240611);
    test::WriteFileBytes(sendFolder / "SOURCE.BIN", content);

    fmt::print("Receiving {} MB from sz{}{}, {} run(s)\n", megabytes, szOptions.empty() ? "" : " ",
               fmt::join(szOptions, " "), runs);
    fmt::print("{:>4} {:>10} {:>10} {:>10} {:>10} {:>10} {:>10}\n", "run", "ours wall", "rz wall", "ours cpu",
               "rz cpu", "sz cpu(o)", "sz cpu(rz)");
    std::vector<double> oursWall, rzWall, oursCpu, rzCpu;
    bool allIdentical = true;
    for (int run = 1; run <= runs; ++run) {
        const Measurement ours = ReceiveWithOurs(sendFolder, oursFolder / "RECEIVED.BIN", content, szOptions);
        const Measurement rz = ReceiveWithRz(sendFolder, rzFolder, content, szOptions);
        allIdentical = allIdentical && ours.identical && rz.identical;
        oursWall.push_back(ours.wallSeconds);
        rzWall.push_back(rz.wallSeconds);
        oursCpu.push_back(ours.receiverCpuSeconds);
        rzCpu.push_back(rz.receiverCpuSeconds);
        fmt::print("{:>4} {:>9.3f}s {:>9.3f}s {:>9.3f}s {:>9.3f}s {:>9.3f}s {:>9.3f}s{}\n", run,
                   ours.wallSeconds, rz.wallSeconds, ours.receiverCpuSeconds, rz.receiverCpuSeconds,
                   ours.senderCpuSeconds, rz.senderCpuSeconds,
                   ours.identical && rz.identical ? "" : "  (file differs!)");
    }
    const double wallRatio = Median(oursWall) / Median(rzWall);
    const double cpuRatio = Median(oursCpu) / std::max(Median(rzCpu), 1e-6);
    fmt::print("median wall: ours {:.3f}s, rz {:.3f}s, ratio ours/rz {:.2f} ({:.1f} MB/s)\n",
               Median(oursWall), Median(rzWall), wallRatio,
               static_cast<double>(megabytes) / Median(oursWall));
    fmt::print("median receiver cpu: ours {:.3f}s, rz {:.3f}s, ratio ours/rz {:.2f}\n", Median(oursCpu),
               Median(rzCpu), cpuRatio);
    fmt::print("target (no slower, no more CPU than rz): {}\n",
               wallRatio <= 1.0 && cpuRatio <= 1.0 ? "met" : "NOT met");
    return allIdentical ? 0 : 1;
}
