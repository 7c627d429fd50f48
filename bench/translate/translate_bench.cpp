// Translation throughput: a generated CONT-mode file with six channels (conductivity
// among them) is translated, and its rate of text written is compared, in the same run,
// with a formatting floor: the same number of lines, each with the same number of values
// formatted by std::to_chars with three decimals, written in 64 KB blocks to a real file.
// Target: translation at least half the rate of that floor. Each measurement is repeated
// and the best run counted; every run writes new files (the previous run's are removed
// first, untimed).
//
//   translate_bench [megabytes of binary input, default 20] [folder, default temp] [runs, default 3]

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "core/instrument_config.h"
#include "support/agreeing_translate_questions.h"
#include "support/recording_status.h"
#include "translate/logged_file_generator.h"
#include "translate/output_names.h"
#include "translate/translate_file.h"

namespace {

using namespace halvane;
using Stopwatch = std::chrono::steady_clock;

std::filesystem::path GenerateInput(const std::filesystem::path& folder, std::int64_t bytes) {
    const LoggedFileDescription desc = SixChannelCtdDescription();
    const auto bin = folder / "BENCH.bin";
    std::ofstream out(bin, std::ios::binary);
    out << LoggedHeaderBytes(desc);
    std::ofstream(folder / "BENCH.HDR", std::ios::binary) << HdrFileText(desc);
    LoggedRecordWriter writer(desc);
    std::uint32_t random = 12345;
    std::string chunk;
    const std::int64_t recordBytes = 20;
    const std::int64_t records = bytes / recordBytes;
    for (std::int64_t i = 0; i < records; ++i) {
        writer.Append(SyntheticCastRecord(desc, i, records, random), chunk);
        if (chunk.size() > (1 << 20)) {
            out << chunk;
            chunk.clear();
        }
    }
    out << chunk;
    return bin;
}

double Seconds(Stopwatch::duration d) {
    return std::chrono::duration<double>(d).count();
}

std::string ReadWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void RemoveAll(const std::vector<std::filesystem::path>& paths) {
    for (const auto& path : paths) {
        std::filesystem::remove(path);
    }
}

void Fail(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    std::exit(1);
}

struct Runs {
    std::vector<double> seconds;
    double Best() const { return *std::min_element(seconds.begin(), seconds.end()); }
    std::string List() const {
        std::string text;
        for (double s : seconds) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%s%.3f", text.empty() ? "" : " ", s);
            text += buf;
        }
        return text + " s";
    }
};

// The formatting floor: `lines` lines of `valuesPerLine` tab-separated values, each
// formatted with std::to_chars (fixed, three decimals), ending in CR LF, written in 64 KB
// blocks. The values change from line to line so that no text repeats.
double FormattingFloor(const std::filesystem::path& path, std::int64_t lines, int valuesPerLine,
                       std::uintmax_t& bytes) {
    std::filesystem::remove(path);
    constexpr std::size_t kBlock = 1 << 16;
    std::vector<char> block(kBlock + 1024);
    const auto start = Stopwatch::now();
    std::FILE* f = std::fopen(path.string().c_str(), "wb");
    if (!f) {
        Fail("cannot create " + path.string());
    }
    std::setvbuf(f, nullptr, _IONBF, 0);
    std::size_t used = 0;
    bytes = 0;
    auto flush = [&] {
        if (std::fwrite(block.data(), 1, used, f) != used) {
            Fail("cannot write " + path.string());
        }
        bytes += used;
        used = 0;
    };
    for (std::int64_t line = 0; line < lines; ++line) {
        for (int v = 0; v < valuesPerLine; ++v) {
            const double value = 10.0 * (v + 1) + static_cast<double>(line % 100000) * 0.0137;
            char* const out = block.data() + used;
            const auto end =
                std::to_chars(out, block.data() + block.size(), value, std::chars_format::fixed, 3);
            used = static_cast<std::size_t>(end.ptr - block.data());
            block[used++] = '\t';
        }
        block[used++] = '\r';
        block[used++] = '\n';
        if (used >= kBlock) {
            flush();
        }
    }
    flush();
    std::fclose(f);
    return Seconds(Stopwatch::now() - start);
}

// Tab-separated fields of a data line (the date and time counted as one value).
int FieldsPerLine(const std::filesystem::path& part) {
    const std::string text = ReadWhole(part);
    const auto title = text.find("Date / Time\t");
    const auto first = text.find("\r\n", title) + 2;
    const auto end = text.find("\r\n", first);
    if (title == std::string::npos || end == std::string::npos) {
        Fail("no data line in " + part.string());
    }
    return static_cast<int>(std::count(text.begin() + static_cast<std::ptrdiff_t>(first),
                                       text.begin() + static_cast<std::ptrdiff_t>(end), '\t'));
}

} // namespace

int main(int argc, char** argv) {
    const double megabytes = argc > 1 ? std::atof(argv[1]) : 20.0;
    const std::filesystem::path folder =
        argc > 2 ? std::filesystem::path(argv[2])
                 : std::filesystem::temp_directory_path() / "halvane_translate_bench";
    const int runs = std::max(1, argc > 3 ? std::atoi(argv[3]) : 3);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const auto copies = folder / "copies";
    std::filesystem::create_directories(copies);

    const auto bin = GenerateInput(folder, static_cast<std::int64_t>(megabytes * 1e6));
    std::printf("input: %.1f MB, %s; best of %d runs each\n", std::filesystem::file_size(bin) / 1e6,
                bin.string().c_str(), runs);

    test::AgreeingTranslateQuestions answers;
    test::IgnoredStatus status;
    FixedClock clock(EncodeDate(2027, 1, 1));
    TInstrumentConfig config;
    StopToken neverStopped;
    TranslateEnvironment env{status, answers, clock, config, folder, neverStopped};
    Runs translate;
    double bestCpu = 0;
    TranslateResult result;
    for (int run = 0; run < runs; ++run) {
        RemoveAll(result.parts);
        TranslateSettings settings;
        const auto t0 = Stopwatch::now();
        const std::clock_t c0 = std::clock();
        result = TranslateFile(bin, 1, settings, env);
        const std::clock_t c1 = std::clock();
        translate.seconds.push_back(Seconds(Stopwatch::now() - t0));
        if (result.outcome != TranslateOutcome::Completed) {
            Fail("translation failed: " + result.message);
        }
        const double cpu = static_cast<double>(c1 - c0) / CLOCKS_PER_SEC;
        bestCpu = run == 0 ? cpu : std::min(bestCpu, cpu);
    }
    std::uintmax_t written = 0;
    for (const auto& part : result.parts) {
        written += std::filesystem::file_size(part);
    }
    const double mb = written / 1e6;
    const double records = static_cast<double>(result.records);
    const double translateRate = mb / translate.Best();
    std::printf("translate:            %lld records, %zu parts, %.1f MB text: %.1f MB/s (runs %s; processor "
                "time %.2f us per record)\n",
                static_cast<long long>(result.records), result.parts.size(), mb, translateRate,
                translate.List().c_str(), bestCpu * 1e6 / records);

    const int valuesPerLine = FieldsPerLine(result.parts.front());
    Runs floor;
    std::uintmax_t floorBytes = 0;
    double floorCpu = 0;
    for (int run = 0; run < runs; ++run) {
        const std::clock_t c0 = std::clock();
        floor.seconds.push_back(
            FormattingFloor(copies / "floor.txt", result.records, valuesPerLine, floorBytes));
        const double cpu = static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC;
        floorCpu = run == 0 ? cpu : std::min(floorCpu, cpu);
    }
    const double floorRate = floorBytes / 1e6 / floor.Best();
    std::printf("formatting floor:     %lld lines of %d values, %.1f MB text: %.1f MB/s (runs %s; processor "
                "time %.2f us per line)\n",
                static_cast<long long>(result.records), valuesPerLine, floorBytes / 1e6, floorRate,
                floor.List().c_str(), floorCpu * 1e6 / records);
    // On a busy machine the wall times depend on the share of processor each run got;
    // rates from processor time make the same comparison without that.
    std::printf("by processor time:    translate %.1f MB/s, floor %.1f MB/s, ratio %.3f\n", mb / bestCpu,
                floorBytes / 1e6 / floorCpu, (mb / bestCpu) / (floorBytes / 1e6 / floorCpu));
    const double target = 0.5;
    const double ratio = translateRate / floorRate;
    std::printf("ratio translate / formatting floor: %.3f (target >= %.3f): %s\n", ratio, target,
                ratio >= target ? "MET" : "NOT MET");
    std::filesystem::remove_all(folder);
    return 0;
}
