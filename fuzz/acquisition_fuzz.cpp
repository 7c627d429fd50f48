// Feeds arbitrary bytes to the data file reader (both ways of converting, which must give
// the same store) and, line by line, to both real-time parsers. Any crash, hang, sanitizer
// report or difference between the two conversions is a finding.
//
//   scripts/fuzz.sh --minutes 5 --target fuzz_acquisition

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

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

// Emptying a store (1440 rows of 30 channels) costs far more than reading a small input,
// so stores are emptied only when a run left something in them.
void EmptyIfUsed(ChannelStore& store) {
    if (store.ChannelCount() != 0 || store.SampleCount() != 0) {
        store.Empty(45366, 0.5);
    }
}

const std::vector<std::string>& RealTimeChannels() {
    static const std::vector<std::string> names = [] {
        ChannelStore store;
        for (int i = 0; i < 6; ++i) {
            store.DefineChannel(i == 2 ? "CONDUCTIVITY" : i == 0 ? "PRESSURE" : "TEMPERATURE");
        }
        return store.ChannelNames();
    }();
    return names;
}

// Both families share one store with six channels of the real-time roles.
void PrepareRealTimeStore(ChannelStore& store) {
    if (store.SampleCount() != 0 || store.ChannelNames() != RealTimeChannels()) {
        store.Empty(45366, 0.5);
        for (const std::string& name : RealTimeChannels()) {
            store.DefineChannel(name);
        }
    }
}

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
    EmptyIfUsed(fast);
    EmptyIfUsed(full);
    TInstrumentConfig fastConfig;
    TInstrumentConfig fullConfig;
    // The reference reads each line on its own and converts every one: runs of plain
    // compact lines and the shortcuts for lines that are not kept must match it.
    DataFileOptions everyLine;
    everyLine.ConvertEveryLine = true;
    everyLine.LineByLine = true;
    const DataFileResult a = ReadDataText(text, fast, fastConfig, kNow);
    const DataFileResult b = ReadDataText(text, full, fullConfig, kNow, everyLine);
    CompareStores(fast, full);
    Check(a.SamplesRead == b.SamplesRead);
    Check(fast.SampleCount() <= SampleCapacity - 1);
    Check(fast.ChannelCount() <= MaxChannels);

    static ChannelStore realTime;
    PrepareRealTimeStore(realTime);
    ParseAsRealTimeLines(text, realTime, 0);
    PrepareRealTimeStore(realTime);
    ParseAsRealTimeLines(text, realTime, 1);
    return 0;
}
