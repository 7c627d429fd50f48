// Opening a day of high-rate data: generated compact-series and family-A files (as the
// recorder writes them, CR LF line ends) are read as "Open File" reads them, and the
// family-A data again with LF, lone-CR and mixed line ends. Prints lines per second and
// MB/s, the time `wc -l` takes on the same file in the same run (run directly, no shell)
// as a baseline for the disk and cache, and the rate of each line-end kind against LF; for
// the compact file also the time when every line is read on its own, for comparison.
// Every figure is the median of several rounds in which all the files and their baselines
// take turns, so that other work on the machine weighs on all alike; files are on disk
// before they are timed. Targets: at least a million lines per second; every line-end
// kind within 1.2 x the time of LF; the recorder's files within 2.5 x `wc -l`.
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

// Reads the file as "Open File" does, once; `lineByLine` reads every line on its own.
double ReadSeconds(const char* name, const std::filesystem::path& path, long lines, bool lineByLine = false) {
    long samples = 0;
    DataFileOptions options;
    options.LineByLine = lineByLine;
    return Seconds([&] {
        ChannelStore store;
        TInstrumentConfig config;
        const DataFileResult result = ReadDataFile(path, store, config, 45366.0, options);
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

// A file read in the timed rounds, and its medians.
struct Subject {
    const char* name;
    std::filesystem::path path;
    bool lineByLine = false; // read every line on its own, without the baselines
    double read = 0;         // median seconds "Open File" takes
    double wc = 0;           // median seconds of wc -l
    double lines = 0;        // median seconds of the line reader alone
};

// Round after round, every file in turn: its reading, wc -l and the line reader alone, so
// that a change in the load on the machine weighs on every figure and its baseline alike.
void TimeInTurns(std::vector<Subject>& subjects, long lines) {
    for (const Subject& subject : subjects) {
        Settle(subject.path);
    }
    std::vector<std::vector<double>> read(subjects.size());
    std::vector<std::vector<double>> wc(subjects.size());
    std::vector<std::vector<double>> lineReading(subjects.size());
    for (int round = 0; round < kRounds; ++round) {
        for (std::size_t i = 0; i < subjects.size(); ++i) {
            const Subject& subject = subjects[i];
            read[i].push_back(ReadSeconds(subject.name, subject.path, lines, subject.lineByLine));
            if (!subject.lineByLine) {
                wc[i].push_back(WcSeconds(subject.path));
                lineReading[i].push_back(LineReadingSeconds(subject.path, lines));
            }
        }
    }
    for (std::size_t i = 0; i < subjects.size(); ++i) {
        Subject& subject = subjects[i];
        subject.read = Median(read[i]);
        const double megabytes = static_cast<double>(std::filesystem::file_size(subject.path)) / 1e6;
        std::printf("%-24s %8ld lines %7.1f MB  %6.3f s  %6.2f M lines/s  %7.1f MB/s", subject.name, lines,
                    megabytes, subject.read, lines / subject.read / 1e6, megabytes / subject.read);
        if (!subject.lineByLine) {
            subject.wc = Median(wc[i]);
            subject.lines = Median(lineReading[i]);
            std::printf("; line reader alone %.3f s, wc -l %.3f s", subject.lines, subject.wc);
        }
        std::printf("\n");
    }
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

    // The recorder's two layouts against wc -l, the compact file also read line by line
    // for comparison, and the family-A data with every other kind of line end.
    const auto compact = dir / "compact.txt";
    WriteCompactFile(compact, lines);
    std::vector<Subject> subjects = {{"compact", compact},
                                     {"compact, line by line", compact, true},
                                     {"family A, CR LF", dir / "family_a.000"},
                                     {"family A, LF", dir / "family_a_lf.000"},
                                     {"family A, CR", dir / "family_a_cr.000"},
                                     {"family A, mixed", dir / "family_a_mixed.000"}};
    const LineEnds ends[] = {LineEnds::CrLf, LineEnds::Lf, LineEnds::Cr, LineEnds::Mixed};
    for (std::size_t i = 0; i < std::size(ends); ++i) {
        WriteFamilyAFile(subjects[2 + i].path, lines, ends[i]);
    }
    TimeInTurns(subjects, lines);
    const Subject& compactTimes = subjects[0];
    const Subject& familyATimes = subjects[2];
    std::printf("compact runs of plain lines taken at once: %.2f x faster than line by line\n",
                subjects[1].read / compactTimes.read);
#ifndef _WIN32
    std::printf("the line reader alone: compact %.2f x wc -l, family A %.2f x wc -l\n",
                compactTimes.lines / compactTimes.wc, familyATimes.lines / familyATimes.wc);
    met = Verdict("compact (recorder) / wc -l", compactTimes.read / compactTimes.wc, 2.5) && met;
    met = Verdict("family A (recorder) / wc -l", familyATimes.read / familyATimes.wc, 2.5) && met;
#endif
    const double lf = subjects[3].read;
    met = Verdict("CR LF / LF", familyATimes.read / lf, 1.2) && met;
    met = Verdict("lone CR / LF", subjects[4].read / lf, 1.2) && met;
    met = Verdict("mixed / LF", subjects[5].read / lf, 1.2) && met;
    std::printf("all targets: %s\n", met ? "MET" : "NOT MET");
    std::filesystem::remove_all(dir);
    return 0;
}
