// Fuzzes one survey converter (chosen at build time) on a data file. The first byte picks
// the cast selection; the rest is the file.

#include <cstddef>
#include <cstdint>

#include "core/instrument_config.h"
#include "fuzz_support.h"
#include "translate/survey_convert.h"

#ifndef HALVANE_FUZZ_FORMAT
#define HALVANE_FUZZ_FORMAT 0
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace halvane;
    if (size < 1) {
        return 0;
    }
    const auto folder = fuzz::ScratchFolder("convert");
    const auto input = folder / "CAST.000";
    fuzz::WriteBytes(input, data + 1, size - 1);

    fuzz::Answers answers;
    fuzz::QuietStatus status;
    FixedClock clock(EncodeDate(2027, 1, 1));
    TInstrumentConfig config;
    ConversionOptions options;
    options.cast = static_cast<CastDirection>(data[0] % 3);
    options.castStart = (data[0] >> 2) / 4.0;
    ConvertEnvironment env{status, answers, clock, config, folder};
    ConvertSurveyFile(static_cast<SurveyFormat>(HALVANE_FUZZ_FORMAT), input, options, env);
    return 0;
}
