// Translation throughput: a generated CONT-mode file with six channels (conductivity
// among them) is translated, and the rate of text written is compared, in the same run,
// with two ways of writing the same bytes:
//   - a plain buffered write (64 KB blocks), the target's baseline;
//   - the translated lines written again with one write to the operating system per
//     line, as the translation must (a line is on disk before the next record is read):
//     the cost of that guarantee alone, and so the best rate any translation can reach.
// Each measurement is repeated and the best run counted, the same for all three; every
// run writes new files (the previous run's are removed first, untimed).
//
//   translate_bench [megabytes of binary input, default 100] [folder, default temp] [runs, default 3]

#include <algorithm>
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
#include "translate/text_output_file.h"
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

// The same bytes through a plain buffered write in 64 KB blocks.
double PlainBufferedWrite(const std::filesystem::path& path, std::uintmax_t bytes) {
    std::filesystem::remove(path);
    const std::string block(1 << 16, 'x');
    const auto start = Stopwatch::now();
    std::FILE* f = std::fopen(path.string().c_str(), "wb");
    if (!f) {
        Fail("cannot create " + path.string());
    }
    std::uintmax_t left = bytes;
    while (left > 0) {
        const std::size_t n = left < block.size() ? static_cast<std::size_t>(left) : block.size();
        std::fwrite(block.data(), 1, n, f);
        left -= n;
    }
    std::fclose(f);
    return Seconds(Stopwatch::now() - start);
}

// The translated parts written again, one write to the operating system per line, into
// parts of their own, through the writer the translation uses. The header lines are
// written one by one too (a few thousand writes more than the translation makes).
// Reading the parts back is not timed.
double OneWritePerLine(const std::vector<std::filesystem::path>& parts, const std::filesystem::path& folder,
                       std::int64_t& writes) {
    Stopwatch::duration total{};
    writes = 0;
    int index = 0;
    for (const auto& part : parts) {
        const std::string text = ReadWhole(part);
        const auto path = folder / ("lines." + std::to_string(index++));
        std::filesystem::remove(path);
        const auto start = Stopwatch::now();
        TextOutputFile out;
        if (!out.Create(path)) {
            Fail(out.Error());
        }
        std::string_view rest = text;
        while (!rest.empty()) {
            const std::size_t end = rest.find('\n');
            const std::size_t length = end == std::string_view::npos ? rest.size() : end + 1;
            if (!out.Write(rest.substr(0, length))) {
                Fail(out.Error());
            }
            ++writes;
            rest.remove_prefix(length);
        }
        out.Close();
        total += Stopwatch::now() - start;
    }
    return Seconds(total);
}

} // namespace

int main(int argc, char** argv) {
    const double megabytes = argc > 1 ? std::atof(argv[1]) : 100.0;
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
    TranslateEnvironment env{status, answers, clock, config, folder, nullptr};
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

    Runs plain;
    Runs perLine;
    std::int64_t writes = 0;
    for (int run = 0; run < runs; ++run) {
        plain.seconds.push_back(PlainBufferedWrite(copies / "plain.txt", written));
        perLine.seconds.push_back(OneWritePerLine(result.parts, copies, writes));
    }
    const double plainRate = mb / plain.Best();
    const double perLineRate = mb / perLine.Best();
    std::printf("plain buffered write: %.1f MB: %.1f MB/s (runs %s)\n", mb, plainRate, plain.List().c_str());
    std::printf("one write per line:   %.1f MB in %lld writes: %.1f MB/s (runs %s; %.2f us per write)\n", mb,
                static_cast<long long>(writes), perLineRate, perLine.List().c_str(),
                perLine.Best() * 1e6 / static_cast<double>(writes));

    const double target = 1.0 / 3;
    const double ratio = translateRate / plainRate;
    const double ceiling = perLineRate / plainRate;
    std::printf("ratio translate / plain buffered write:          %.3f (target >= %.3f): %s\n", ratio, target,
                ratio >= target ? "MET" : "NOT MET");
    std::printf("ratio one write per line / plain buffered write: %.3f: %s\n", ceiling,
                ceiling >= target ? "the target is within reach with one write per line"
                                  : "the target is out of reach with one write per line, whatever the "
                                    "translation costs");
    std::printf(
        "ratio translate / one write per line:            %.3f (share of the time spent writing: %.0f%%)\n",
        translateRate / perLineRate, 100.0 * translateRate / perLineRate);
    std::filesystem::remove_all(folder);
    return 0;
}
