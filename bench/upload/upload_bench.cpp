// Whole-job upload speed of halvane-cli against halvane-sim over a pseudo-terminal at
// 115200 baud, for one large file and for twenty small ones.
//
//   upload_bench [--rounds N]
//
// Each round runs, interleaved, three jobs on fresh simulators (a family-A CTD whose
// memory holds the files; the large file is about 360 KB, each small one about 6.5 KB):
//   bare   the large file sent straight to lrzsz's rz after a hand-typed download
//          command: what the simulated line carries with no program around it;
//   large  "halvane-cli upload --all" of the same single file;
//   small  "halvane-cli upload --all" of twenty small files.
// A job is timed from the start of the process to its end (connecting, reading, every
// transfer, header, translation and the closing of the line). Bytes are the data bytes
// received. Printed: the median and spread (lowest to highest) over the rounds of bytes/s,
// of its ratio to the line rate (115200 / 10 bytes/s) and of its ratio to the bare
// transfer measured in the same round. Targets: large >= 0.8 and small >= 0.6 of the
// line rate.
//
// What a job cannot shorten, whatever the file: the identification every connection
// begins with sends "$CODE" (twice: a family-A instrument refuses it) and "#032" one
// character at a time, 200 ms after each (about 4 s), and the interrupt waits 200 ms
// after its bare "#". Each file then costs, beside its own bytes, the instrument's
// answers to the two CAN lines that close its session and a quiet line for as long as
// those answers took (about 20 ms each against the simulator), and the writing of its
// files. The pauses that remain are printed with the figures.

#include "e2e_processes.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "round_spread.h"

using halvane::bench::Spread;
using halvane::bench::SpreadOf;

using namespace halvane::e2e;
using namespace std::chrono_literals;

namespace {

constexpr double kLineBytesPerSecond = 115200.0 / 10.0;
constexpr const char* kLargeRecords = "30000";
constexpr const char* kSmallRecords = "500";

struct Job {
    bool ok = false;
    double bytes = 0;
    double seconds = 0;
    std::string problem;
    double Rate() const { return seconds > 0 ? bytes / seconds : 0; }
};

std::vector<std::string> SimOptions(const char* files, const char* records) {
    return {"--preset", "ctd", "--baud", "115200", "--logger-files", files, "--logger-records", records};
}

// halvane-cli upload --all; bytes from its "received N bytes" lines.
Job CliUpload(const char* files, const char* records) {
    Job job;
    SimProcess sim(SimOptions(files, records));
    if (sim.Port().empty()) {
        job.problem = "the simulator printed no port";
        return job;
    }
    TempFolder home;
    const CliResult result = RunCli(
        {"upload", "--all", "--yes-to-all", "--port", sim.Port(), "--baud", "115200"}, home.Path(), 600s);
    if (result.exitCode != 0) {
        job.problem = "halvane-cli upload failed: " + result.err;
        return job;
    }
    const std::regex received(R"(: received (\d+) bytes)");
    int count = 0;
    for (auto it = std::sregex_iterator(result.out.begin(), result.out.end(), received);
         it != std::sregex_iterator(); ++it) {
        job.bytes += std::stod((*it)[1].str());
        ++count;
    }
    if (count != std::atoi(files)) {
        job.problem = "received " + std::to_string(count) + " files of " + files;
        return job;
    }
    job.seconds = result.seconds;
    job.ok = true;
    return job;
}

// The download command typed by hand, then rz on the port: the transfer alone.
Job BareTransfer() {
    Job job;
    SimProcess sim(SimOptions("1", kLargeRecords));
    if (sim.Port().empty()) {
        job.problem = "the simulator printed no port";
        return job;
    }
    TempFolder folder;
    // Raw 8-N-1 at the instrument's rate, then the command through that descriptor.
    const std::string probe = ListenOnPort(sim.Port(), 115200, 50ms);
    (void)probe;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = open(sim.Port().c_str(), O_RDWR | O_NOCTTY);
        if (fd < 0 || chdir(folder.Path().c_str()) != 0) {
            _exit(126);
        }
        const char command[] = "#051;1;1;8\r\n";
        if (write(fd, command, sizeof command - 1) != static_cast<ssize_t>(sizeof command - 1)) {
            _exit(126);
        }
        dup2(fd, STDIN_FILENO);
        dup2(fd, STDOUT_FILENO);
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, STDERR_FILENO);
        execlp("rz", "rz", "--binary", "--overwrite", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    const auto limit = start + 300s;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > limit) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            job.problem = "rz did not finish";
            return job;
        }
        usleep(2000);
    }
    job.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::error_code ec;
    job.bytes = static_cast<double>(std::filesystem::file_size(folder / "FILE0001", ec));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || ec) {
        job.problem = "rz failed";
        return job;
    }
    job.ok = true;
    return job;
}

void Print(const char* label, const Spread& s, const char* unit, int decimals) {
    std::printf("  %-34s median %10.*f %s   spread %.*f .. %.*f\n", label, decimals, s.Median, unit, decimals,
                s.Low, decimals, s.High);
}

} // namespace

int main(int argc, char** argv) {
    int rounds = 5;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: upload_bench [--rounds N]\n");
            return 2;
        }
    }
    std::vector<double> bare;
    std::vector<double> large;
    std::vector<double> small;
    std::vector<double> largeToBare;
    std::vector<double> smallToBare;
    double largeBytes = 0;
    double smallBytes = 0;
    for (int round = 1; round <= rounds; ++round) {
        const Job b = BareTransfer();
        const Job l = CliUpload("1", kLargeRecords);
        const Job s = CliUpload("20", kSmallRecords);
        for (const Job* job : {&b, &l, &s}) {
            if (!job->ok) {
                std::printf("round %d failed: %s\n", round, job->problem.c_str());
                return 1;
            }
        }
        std::printf("round %d: bare %.0f B/s, large %.0f B/s (%.1f s), 20 small %.0f B/s (%.1f s)\n", round,
                    b.Rate(), l.Rate(), l.seconds, s.Rate(), s.seconds);
        std::fflush(stdout);
        bare.push_back(b.Rate());
        large.push_back(l.Rate());
        small.push_back(s.Rate());
        largeToBare.push_back(l.Rate() / b.Rate());
        smallToBare.push_back(s.Rate() / b.Rate());
        largeBytes = l.bytes;
        smallBytes = s.bytes;
    }
    const auto ratios = [](const std::vector<double>& rates) {
        std::vector<double> r;
        for (double v : rates) {
            r.push_back(v / kLineBytesPerSecond);
        }
        return r;
    };
    const Spread largeLine = SpreadOf(ratios(large));
    const Spread smallLine = SpreadOf(ratios(small));
    std::printf("\nUploads at 115200 baud over a pseudo-terminal, %d interleaved rounds\n", rounds);
    std::printf("line rate %.0f B/s; large file %.0f bytes; 20 small files %.0f bytes in all\n",
                kLineBytesPerSecond, largeBytes, smallBytes);
    Print("bare transfer (sz -> rz)", SpreadOf(bare), "B/s", 0);
    Print("large, whole job", SpreadOf(large), "B/s", 0);
    Print("20 small, whole job", SpreadOf(small), "B/s", 0);
    Print("bare / line rate", SpreadOf(ratios(bare)), "x  ", 3);
    Print("large / line rate", largeLine, "x  ", 3);
    Print("20 small / line rate", smallLine, "x  ", 3);
    Print("large / bare transfer", SpreadOf(largeToBare), "x  ", 3);
    Print("20 small / bare transfer", SpreadOf(smallToBare), "x  ", 3);
    std::printf("pauses that remain, each as long as its event or fixed by the protocol:\n"
                "  interrupt: 200 ms after the bare \"#\" (a sleeping instrument wakes on it; nothing "
                "answers it)\n"
                "  identification: \"$CODE\" twice and \"#032\", 200 ms after every character "
                "(family-B pacing, about 4 s)\n"
                "  each file: the wait for the sender's first bytes, the prompt after each of the two "
                "CAN lines,\n"
                "    then a quiet line as long as those answers took (at most 100 ms): a late "
                "answer would be taken\n"
                "    for the reply to the next command\n");
    std::printf("target: large >= 0.8 x line rate: %s; 20 small >= 0.6 x line rate: %s\n",
                largeLine.Median >= 0.8 ? "met" : "NOT met", smallLine.Median >= 0.6 ? "met" : "NOT met");
    return 0;
}
