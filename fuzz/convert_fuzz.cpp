// Fuzzes survey conversion of a data file held in memory. The first byte picks the format
// and the cast selection; the rest is the file. Every format must agree on whether there
// is anything to write.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/instrument_config.h"
#include "translate/file_size_estimate.h"
#include "translate/survey_convert.h"
#include "translate/translate_questions.h"

namespace {

using namespace halvane;

struct NoQuestions final : TranslateQuestions {
    bool ConfirmOverwrite(const std::string&) override { return true; }
    std::optional<std::filesystem::path> ChooseSaveName(const std::filesystem::path&,
                                                        const std::filesystem::path&) override {
        return std::nullopt;
    }
    std::string AskStartTime(const std::string& prefilled) override { return prefilled; }
    int ChooseLinesPerFile(const FileSizeEstimate&, int current) override { return current; }
};

struct QuietStatus final : StatusSink {
    void SetStatus(int, const std::string&) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    NoQuestions questions;
    QuietStatus status;
    FixedClock clock(EncodeDate(2027, 1, 1));
    TInstrumentConfig config;
    ConversionOptions options;
    options.cast = static_cast<CastDirection>(data[0] % 3);
    options.castStart = (data[0] >> 4) / 4.0;
    ConvertEnvironment env{status, questions, clock, config, {}};
    const auto format = static_cast<SurveyFormat>((data[0] >> 2) % 4);
    std::string output;
    const ConversionResult r = ConvertSurveyText(format, text, options, env, output);
    if ((r.outcome == ConversionOutcome::Completed) != (r.records > 0) ||
        (r.outcome != ConversionOutcome::Completed && !output.empty())) {
        std::abort();
    }
    return 0;
}
