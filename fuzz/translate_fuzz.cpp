// Fuzzes the translation of a logged binary file with its HDR file. Input layout: two
// bytes giving the HDR length, the HDR text, then the binary file. The translator reads
// and writes files by name, so the inputs go to a scratch folder on a memory file system
// where there is one, written in place each time (no folder made or removed per input).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/instrument_config.h"
#include "fuzz_scratch.h"
#include "translate/file_size_estimate.h"
#include "translate/translate_file.h"
#include "translate/translate_questions.h"

namespace {

using namespace halvane;

struct Answers final : TranslateQuestions {
    bool ConfirmOverwrite(const std::string&) override { return true; }
    std::optional<std::filesystem::path> ChooseSaveName(const std::filesystem::path&,
                                                        const std::filesystem::path&) override {
        return std::nullopt;
    }
    std::string AskStartTime(const std::string& prefilled) override { return prefilled; }
    int ChooseLinesPerFile(const FileSizeEstimate& estimate, int) override {
        // Exercise the dialog's figures, then split now and then.
        (void)estimate.SpanSeconds(7);
        (void)estimate.SplitFileBytes(7);
        return 40;
    }
};

struct QuietStatus final : StatusSink {
    void SetStatus(int, const std::string&) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const std::size_t hdrLength = std::min<std::size_t>((data[0] << 8) | data[1], size - 2);
    const std::filesystem::path& folder = fuzz::ScratchFolder("translate");
    fuzz::WriteBytes(folder / "FUZZ.HDR", data + 2, hdrLength);
    fuzz::WriteBytes(folder / "FUZZ.bin", data + 2 + hdrLength, size - 2 - hdrLength);

    Answers answers;
    QuietStatus status;
    FixedClock clock(EncodeDate(2027, 1, 1));
    TInstrumentConfig config;
    TranslateSettings settings;
    settings.sizeChoice = 2;
    StopToken neverStopped;
    TranslateEnvironment env{status, answers, clock, config, folder, neverStopped};
    TranslateFile(folder / "FUZZ.bin", 1, settings, env);
    return 0;
}
