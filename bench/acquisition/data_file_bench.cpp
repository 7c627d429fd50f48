// Opening a day of high-rate data: a generated 1,000,000-line compact-series file and a
// 1,000,000-line family-A file are read as "Open File" reads them. Prints lines per
// second and MB/s, and the time `wc -l` takes on the same file in the same run as a
// baseline for the disk and cache. Target: at least a million lines per second.
//
// Usage: bench_acquisition [lines]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "acquisition/data_file_reader.h"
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

void WriteFamilyAFile(const std::filesystem::path& path, long lines) {
    std::ofstream out(path, std::ios::binary);
    out << "Previous File Location :\t0\r\nNo of Bytes Stored in Previous File :\t0\r\nModel Name :\tKORVA "
           "CTD\r\n"
           "Time Stamp :\t15/03/2024\r\nExternal PSU Voltage :\t12\r\n"
           "Date / Time\tPRESSURE;DBAR\tTEMPERATURE;C\tCONDUCTIVITY;MS/CM\tCalc. SALINITY; PSU\t"
           "Calc. DENSITY ANOMALY; KG/M3 [EOS-80]\tCalc. SOS; M/SEC\t\r\n";
    char line[160];
    for (long i = 0; i < lines; ++i) {
        const long s = i / 16;
        const int n =
            std::snprintf(line, sizeof line,
                          "15/03/2024 %02ld:%02ld:%02ld\t%ld.%03ld\t12.%03ld\t42.%03ld\t35.%03ld\t26.%03ld\t"
                          "1500.%02ld\t\r\n",
                          (s / 3600) % 24, (s / 60) % 60, s % 60, i % 500, i % 1000, (i * 7) % 1000,
                          (i * 3) % 1000, (i * 11) % 1000, (i * 5) % 1000, i % 100);
        out.write(line, n);
    }
}

template <typename F> double BestSeconds(int runs, F&& f) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        f();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

void Measure(const char* name, const std::filesystem::path& path, long lines) {
    const double megabytes = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
    long samples = 0;
    const double seconds = BestSeconds(3, [&] {
        ChannelStore store;
        TInstrumentConfig config;
        const DataFileResult result = ReadDataFile(path, store, config, 45366.0);
        samples = static_cast<long>(result.SamplesRead);
        if (store.SampleCount() != SampleCapacity - 1 || !result.Warnings.empty()) {
            std::fprintf(stderr, "%s: unexpected result (%d samples kept, %zu warnings)\n", name,
                         store.SampleCount(), result.Warnings.size());
            std::exit(1);
        }
    });
    std::printf("%-12s %8ld lines %7.1f MB  %6.3f s  %6.2f M lines/s  %7.1f MB/s\n", name, samples, megabytes,
                seconds, lines / seconds / 1e6, megabytes / seconds);
#ifndef _WIN32
    const std::string command = "wc -l '" + path.string() + "' > /dev/null";
    const double wc = BestSeconds(3, [&] {
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "wc failed\n");
        }
    });
    std::printf("%-12s wc -l %6.3f s; reading takes %.1f x wc -l\n", "", wc, seconds / wc);
#endif
}

} // namespace

int main(int argc, char** argv) {
    const long lines = argc > 1 ? std::atol(argv[1]) : 1'000'000;
    const auto dir = std::filesystem::temp_directory_path() / "halvane_bench_acquisition";
    std::filesystem::create_directories(dir);
    const auto compact = dir / "compact.txt";
    const auto familyA = dir / "family_a.000";
    WriteCompactFile(compact, lines);
    WriteFamilyAFile(familyA, lines);
    Measure("compact", compact, lines);
    Measure("family A", familyA, lines);
    std::filesystem::remove_all(dir);
    return 0;
}
