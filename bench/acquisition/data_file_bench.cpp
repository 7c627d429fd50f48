// Opening a day of high-rate data: generated compact-series and family-A files (as the
// recorder writes them, CR LF line ends) are read as "Open File" reads them, and the
// family-A data again with LF, lone-CR and mixed line ends. Prints lines per second and
// MB/s, the time `wc -l` takes on the same file in the same run (run directly, no shell)
// as a baseline for the disk and cache, and the rate of each line-end kind against LF.
// Every figure is the median of several runs, the reading and its baselines taking turns,
// so that other work on the machine weighs on both alike; files are on disk before they
// are timed. Targets: at least a million lines per second; every line-end kind within
// 1.2 x the time of LF; the recorder's files within 2.5 x `wc -l`.
//
// Usage: bench_acquisition [lines, default 4000000]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

#include "acquisition/data_file_reader.h"
#include "acquisition/file_io.h"
#include "acquisition/line_reader.h"
#include "core/channel_store.h"
#include "core/instrument_config.h"

namespace {

using namespace halvane;
using Clock = std::chrono::steady_clock;

void WriteCompactFile(const std::filesystem::path& path, long lines) {
    std::ofstream out(path, std::ios::binary);
    out << "Now: 15/03/2024 00:00:00\r\nBattery Level: 12.5V\r\nVeskCTD: S/N 5678\r\nSite info: Bench\r\n"
           "Calibrated: 01/02/2023\r\nLatitude: 50.4\r\nMode: M8\r\nTare: 0\r\nPressure units: dBar\r\n";
    char line[96];
    for (long i = 0; i < lines; ++i) {
        const int n = std::snprintf(line, sizeof line, "%ld.%03ld\t%d.%03ld\t%d.%03ld\r\n", i % 500, i % 1000,
                                    10 + static_cast<int>(i % 9), (i * 7) % 1000,
                                    40 + static_cast<int>(i % 5), (i * 13) % 1000);
        out.write(line, n);
    }
}

enum class LineEnds { CrLf, Lf, Cr, Mixed };

// The line end of line `i`: mixed files take LF, CR LF and CR in turn.
const char* LineEnd(LineEnds kind, long i) {
    switch (kind) {
    case LineEnds::Lf:
        return "\n";
    case LineEnds::Cr:
        return "\r";
    case LineEnds::Mixed:
        return i % 3 == 0 ? "\n" : i % 3 == 1 ? "\r\n" : "\r";
    default:
        return "\r\n";
    }
}

void WriteFamilyAFile(const std::filesystem::path& path, long lines, LineEnds ends = LineEnds::CrLf) {
    std::ofstream out(path, std::ios::binary);
    const char* const headerLines[] = {
        "Previous File Location :\t0",
        "No of Bytes Stored in Previous File :\t0",
        "Model Name :\tKORVA CTD",
        "Time Stamp :\t15/03/2024",
        "External PSU Voltage :\t12",
        "Date / Time\tPRESSURE;DBAR\tTEMPERATURE;C\tCONDUCTIVITY;MS/CM\tCalc. SALINITY; PSU\t"
        "Calc. DENSITY ANOMALY; KG/M3 [EOS-80]\tCalc. SOS; M/SEC\t"};
    for (const char* text : headerLines) {
        out << text << LineEnd(ends, 0);
    }
    char line[160];
    std::string block;
    for (long i = 0; i < lines; ++i) {
        const long s = i / 16;
        const int n =
            std::snprintf(line, sizeof line,
                          "15/03/2024 %02ld:%02ld:%02ld\t%ld.%03ld\t12.%03ld\t42.%03ld\t35.%03ld\t26.%"
                          "03ld\t1500.%02ld\t%s",
                          (s / 3600) % 24, (s / 60) % 60, s % 60, i % 500, i % 1000, (i * 7) % 1000,
                          (i * 3) % 1000, (i * 11) % 1000, (i * 5) % 1000, i % 100, LineEnd(ends, i));
        block.append(line, static_cast<std::size_t>(n));
        if (block.size() > (1u << 20)) {
            out << block;
            block.clear();
        }
    }
    out << block;
}

constexpr int kRounds = 7;

template <typename F> double Seconds(F&& f) {
    const auto start = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Waits until the file's bytes are on disk, so that writing it back does not run into
// the timings.
void Settle(const std::filesystem::path& path) {
#ifndef _WIN32
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    (void)path;
#endif
}

// Seconds `wc -l FILE` takes, started directly (no shell), output to /dev/null.
double WcSeconds(const std::filesystem::path& path) {
#ifdef _WIN32
    (void)path;
    return 0;
#else
    return Seconds([&] {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        const std::string file = path.string();
        char* argv[] = {const_cast<char*>("wc"), const_cast<char*>("-l"), const_cast<char*>(file.c_str()),
                        nullptr};
        pid_t pid = 0;
        int status = 0;
        if (posix_spawnp(&pid, "wc", &actions, nullptr, argv, environ) != 0 ||
            waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "wc -l failed\n");
            std::exit(1);
        }
        posix_spawn_file_actions_destroy(&actions);
    });
#endif
}

// Reads the file as "Open File" does, once.
double ReadSeconds(const char* name, const std::filesystem::path& path, long lines) {
    long samples = 0;
    return Seconds([&] {
        ChannelStore store;
        TInstrumentConfig config;
        const DataFileResult result = ReadDataFile(path, store, config, 45366.0);
        samples = static_cast<long>(result.SamplesRead);
        if (store.SampleCount() != SampleCapacity - 1 || !result.Warnings.empty() || samples != lines) {
            std::fprintf(stderr, "%s: unexpected result (%ld samples read, %d kept, %zu warnings)\n", name,
                         samples, store.SampleCount(), result.Warnings.size());
            std::exit(1);
        }
    });
}

// Seconds the line reader alone takes over the file (no parsing), once.
double LineReadingSeconds(const std::filesystem::path& path, long lines) {
    return Seconds([&] {
        UniqueFile file = OpenFile(path, "rb");
        LineReader reader(file.get());
        std::string_view line;
        long count = 0;
        std::size_t bytes = 0;
        while (reader.Next(line)) {
            ++count;
            bytes += line.size();
        }
        if (count < lines || bytes == 0) {
            std::fprintf(stderr, "line reader: %ld lines\n", count);
            std::exit(1);
        }
    });
}

struct FileTimes {
    double read = 0;  // median seconds "Open File" takes
    double wc = 0;    // median seconds of wc -l
    double lines = 0; // median seconds of the line reader alone
};

// Reading, wc -l and the line reader alone in turns; the medians of each.
FileTimes TimeFile(const char* name, const std::filesystem::path& path, long lines) {
    Settle(path);
    std::vector<double> read;
    std::vector<double> wc;
    std::vector<double> lineReading;
    for (int round = 0; round < kRounds; ++round) {
        read.push_back(ReadSeconds(name, path, lines));
        wc.push_back(WcSeconds(path));
        lineReading.push_back(LineReadingSeconds(path, lines));
    }
    const FileTimes times{Median(read), Median(wc), Median(lineReading)};
    const double megabytes = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
    std::printf("%-16s %8ld lines %7.1f MB  %6.3f s  %6.2f M lines/s  %7.1f MB/s; line reader alone %.3f s, "
                "wc -l %.3f s\n",
                name, lines, megabytes, times.read, lines / times.read / 1e6, megabytes / times.read,
                times.lines, times.wc);
    return times;
}

bool Verdict(const char* what, double ratio, double limit) {
    const bool met = ratio <= limit;
    std::printf("%-44s %5.2f x (target <= %.1f x): %s\n", what, ratio, limit, met ? "MET" : "NOT MET");
    return met;
}

} // namespace

int main(int argc, char** argv) {
    const long lines = argc > 1 ? std::atol(argv[1]) : 4'000'000;
    const auto dir = std::filesystem::temp_directory_path() / "halvane_bench_acquisition";
    std::filesystem::create_directories(dir);
    bool met = true;

    // The recorder's two layouts against wc -l, one file on disk at a time.
    const auto compact = dir / "compact.txt";
    WriteCompactFile(compact, lines);
    const FileTimes compactTimes = TimeFile("compact", compact, lines);
    std::filesystem::remove(compact);
    const auto familyA = dir / "family_a.000";
    WriteFamilyAFile(familyA, lines);
    const FileTimes familyATimes = TimeFile("family A, CR LF", familyA, lines);
    std::filesystem::remove(familyA);
#ifndef _WIN32
    std::printf("the line reader alone: compact %.2f x wc -l, family A %.2f x wc -l\n",
                compactTimes.lines / compactTimes.wc, familyATimes.lines / familyATimes.wc);
    met = Verdict("compact (recorder) / wc -l", compactTimes.read / compactTimes.wc, 2.5) && met;
    met = Verdict("family A (recorder) / wc -l", familyATimes.read / familyATimes.wc, 2.5) && met;
#endif

    // The same family-A data with every kind of line end, against LF.
    struct Kind {
        const char* name;
        LineEnds ends;
        double seconds;
    };
    std::vector<Kind> kinds = {{"family A, LF", LineEnds::Lf, 0},
                               {"family A, CR", LineEnds::Cr, 0},
                               {"family A, mixed", LineEnds::Mixed, 0}};
    for (Kind& kind : kinds) {
        const auto path = dir / "family_a_ends.000";
        WriteFamilyAFile(path, lines, kind.ends);
        kind.seconds = TimeFile(kind.name, path, lines).read;
        std::filesystem::remove(path);
    }
    const double lf = kinds[0].seconds;
    met = Verdict("CR LF / LF", familyATimes.read / lf, 1.2) && met;
    met = Verdict("lone CR / LF", kinds[1].seconds / lf, 1.2) && met;
    met = Verdict("mixed / LF", kinds[2].seconds / lf, 1.2) && met;
    std::printf("all targets: %s\n", met ? "MET" : "NOT MET");
    std::filesystem::remove_all(dir);
    return 0;
}
