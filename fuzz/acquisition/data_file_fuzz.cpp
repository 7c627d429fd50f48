// Feeds arbitrary bytes to the data file reader (both ways of converting, which must give
// the same store) and, line by line, to both real-time parsers. Any crash, hang, sanitizer
// report or difference between the two conversions is a finding.
//
//   cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DHALVANE_BUILD_FUZZ=ON
//   cmake --build build-fuzz --target fuzz_acquisition
//   build-fuzz/fuzz/acquisition/fuzz_acquisition -max_len=20000

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "acquisition/acquisition_state.h"
#include "acquisition/data_file_reader.h"
#include "acquisition/line_reader.h"
#include "acquisition/realtime_parser.h"
#include "acquisition/sample_sink.h"
#include "core/channel_store.h"
#include "core/instrument_config.h"

namespace {

using namespace halvane;

constexpr DateTime kNow = 45366.5;

class NullStatus final : public StatusSink {
public:
    void SetStatus(int, const std::string&) override {}
};

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void CompareStores(const ChannelStore& a, const ChannelStore& b) {
    Check(a.ChannelNames() == b.ChannelNames());
    Check(a.SampleCount() == b.SampleCount());
    for (int row = 0; row < a.SampleCount(); ++row) {
        Check(a.SampleDate(row) == b.SampleDate(row) && a.SampleTime(row) == b.SampleTime(row));
        for (int slot = 0; slot < MaxChannels; ++slot) {
            Check(a.Value(slot, row) == b.Value(slot, row));
            Check(a.SD(slot, row) == b.SD(slot, row));
        }
    }
}

// Emptying a store costs more than parsing a small input: both families share one.
void ParseAsRealTimeLines(std::string_view text, ChannelStore& store, int compact) {
    TInstrumentConfig config;
    config.CompactFamily = compact;
    if (!text.empty() && (text[0] & 1)) {
        config.SamplingMode = "BURST";
        config.AverageMode = "FIXED";
    }
    if (!text.empty() && (text[0] & 2)) {
        config.LoggerVersion = "3816620";
    }
    AcquisitionState state;
    FixedClock clock(kNow);
    NullStatus status;
    SampleFanOut fanOut;
    RealTimeParser parser(store, config, state, clock, status, fanOut);
    LineReader lines(text);
    std::string_view line;
    while (lines.Next(line)) {
        parser.HandleLine(line);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    static ChannelStore fast;
    static ChannelStore full;
    fast.Empty(45366, 0.5);
    full.Empty(45366, 0.5);
    TInstrumentConfig fastConfig;
    TInstrumentConfig fullConfig;
    DataFileOptions everyLine;
    everyLine.ConvertEveryLine = true;
    const DataFileResult a = ReadDataText(text, fast, fastConfig, kNow);
    const DataFileResult b = ReadDataText(text, full, fullConfig, kNow, everyLine);
    CompareStores(fast, full);
    Check(a.SamplesRead == b.SamplesRead);
    Check(fast.SampleCount() <= SampleCapacity - 1);
    Check(fast.ChannelCount() <= MaxChannels);

    static ChannelStore realTime;
    realTime.Empty(45366, 0.5);
    for (int i = 0; i < 6; ++i) {
        realTime.DefineChannel(i == 2 ? "CONDUCTIVITY" : i == 0 ? "PRESSURE" : "TEMPERATURE");
    }
    ParseAsRealTimeLines(text, realTime, 0);
    ParseAsRealTimeLines(text, realTime, 1);
    return 0;
}
