// Fuzzes the translation of a logged binary file with its HDR file. Input layout: two
// bytes giving the HDR length, the HDR text, then the binary file.

#include <cstddef>
#include <cstdint>

#include "core/instrument_config.h"
#include "fuzz_support.h"
#include "translate/translate_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace halvane;
    if (size < 2) {
        return 0;
    }
    const std::size_t hdrLength = std::min<std::size_t>((data[0] << 8) | data[1], size - 2);
    const auto folder = fuzz::ScratchFolder("translate");
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    fuzz::WriteBytes(folder / "FUZZ.HDR", data + 2, hdrLength);
    fuzz::WriteBytes(folder / "FUZZ.bin", data + 2 + hdrLength, size - 2 - hdrLength);

    fuzz::Answers answers;
    fuzz::QuietStatus status;
    FixedClock clock(EncodeDate(2027, 1, 1));
    TInstrumentConfig config;
    TranslateSettings settings;
    settings.sizeChoice = 2;
    std::int32_t abort = 0;
    TranslateEnvironment env{status, answers, clock, config, folder, &abort};
    TranslateFile(folder / "FUZZ.bin", 1, settings, env);
    return 0;
}
