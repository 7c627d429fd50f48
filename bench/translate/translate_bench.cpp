// Translation throughput: a generated CONT-mode file with six channels (conductivity
// among them) is translated, and the rate of text written is compared with writing the
// same number of bytes through a plain buffered file write in the same run.
//
//   translate_bench [megabytes of binary input, default 100] [folder, default temp]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/instrument_config.h"
#include "translate/file_size_estimate.h"
#include "translate/logged_file_generator.h"
#include "translate/output_names.h"
#include "translate/translate_file.h"
#include "translate/translate_questions.h"

namespace {

using namespace halvane;
using Stopwatch = std::chrono::steady_clock;

struct YesAnswers : TranslateQuestions {
    bool ConfirmOverwrite(const std::string&) override { return true; }
    std::optional<std::filesystem::path> ChooseSaveName(const std::filesystem::path&,
                                                        const std::filesystem::path&) override {
        return std::nullopt;
    }
    std::string AskStartTime(const std::string& prefilled) override { return prefilled; }
    int ChooseLinesPerFile(const FileSizeEstimate&, int lines) override { return lines; }
};

struct NoStatus : StatusSink {
    void SetStatus(int, const std::string&) override {}
};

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

double Seconds(Stopwatch::time_point a, Stopwatch::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

} // namespace

int main(int argc, char** argv) {
    const double megabytes = argc > 1 ? std::atof(argv[1]) : 100.0;
    const std::filesystem::path folder =
        argc > 2 ? std::filesystem::path(argv[2])
                 : std::filesystem::temp_directory_path() / "halvane_translate_bench";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);

    const auto bin = GenerateInput(folder, static_cast<std::int64_t>(megabytes * 1e6));
    std::printf("input: %.1f MB, %s\n", std::filesystem::file_size(bin) / 1e6, bin.string().c_str());

    YesAnswers answers;
    NoStatus status;
    FixedClock clock(EncodeDate(2027, 1, 1));
    TInstrumentConfig config;
    TranslateSettings settings;
    TranslateEnvironment env{status, answers, clock, config, folder, nullptr};
    const auto t0 = Stopwatch::now();
    const std::clock_t c0 = std::clock();
    const TranslateResult result = TranslateFile(bin, 1, settings, env);
    const std::clock_t c1 = std::clock();
    const auto t1 = Stopwatch::now();
    if (result.outcome != TranslateOutcome::Completed) {
        std::fprintf(stderr, "translation failed: %s\n", result.message.c_str());
        return 1;
    }
    std::uintmax_t written = 0;
    for (const auto& part : result.parts) {
        written += std::filesystem::file_size(part);
    }
    const double translateRate = written / 1e6 / Seconds(t0, t1);
    const double cpuSeconds = static_cast<double>(c1 - c0) / CLOCKS_PER_SEC;
    std::printf("translate: %lld records, %zu parts, %.1f MB text in %.2f s = %.1f MB/s "
                "(processor time %.2f s, %.2f us per record)\n",
                static_cast<long long>(result.records), result.parts.size(), written / 1e6, Seconds(t0, t1),
                translateRate, cpuSeconds, cpuSeconds * 1e6 / static_cast<double>(result.records));
    for (const auto& part : result.parts) {
        std::filesystem::remove(part);
    }

    // Baseline: the same bytes through a plain buffered write, in parts of the same size.
    const std::string block(1 << 16, 'x');
    const auto b0 = Stopwatch::now();
    {
        std::FILE* f = std::fopen((folder / "plain.txt").string().c_str(), "wb");
        std::uintmax_t left = written;
        while (left > 0) {
            const std::size_t n = left < block.size() ? static_cast<std::size_t>(left) : block.size();
            std::fwrite(block.data(), 1, n, f);
            left -= n;
        }
        std::fclose(f);
    }
    const auto b1 = Stopwatch::now();
    const double plainRate = written / 1e6 / Seconds(b0, b1);
    std::printf("plain buffered write: %.1f MB in %.2f s = %.1f MB/s\n", written / 1e6, Seconds(b0, b1),
                plainRate);
    const double ratio = translateRate / plainRate;
    std::printf("ratio translate / plain write: %.3f (target >= 0.333) %s\n", ratio,
                ratio >= 1.0 / 3 ? "MET" : "NOT MET");
    std::filesystem::remove_all(folder);
    return 0;
}
