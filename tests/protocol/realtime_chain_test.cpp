// A running simulated instrument's lines through the exchange into the real-time chain:
// the samples land in the channel store that the configuration read defined.

#include <gtest/gtest.h>

#include "acquisition/realtime_chain.h"
#include "model_fixture.h"

namespace halvane::test {
namespace {

TEST(RealTimeChain, RunningInstrumentFillsTheStore) {
    for (const char* preset : {"ctd", "vesk-ctd", "vesk-tide"}) {
        ModelFixture f(Preset(preset));
        AcquisitionState acquisition;
        RealTimeChain chain(f.state.Store, f.state.Config, acquisition, f.clock, f.ui);
        DataLineAdapter<DataLineHandler> adapter(chain);
        f.engine.SetDataLineHandler(&adapter);

        ASSERT_TRUE(f.session.Communicate().Connected()) << preset;
        ASSERT_TRUE(f.session.Run().commandSent);
        f.clock.WaitWithMessages(10'000);

        const ChannelStore& store = f.state.Store;
        EXPECT_GE(store.SampleCount(), 5) << preset;
        EXPECT_EQ(adapter.LastOutcome(), DataLineOutcome::Sample) << preset;
        const std::string& pressure = store.Value(store.PressureIndex, store.SampleCount() - 1);
        EXPECT_NE(pressure, "0.000") << preset;
        EXPECT_NE(pressure.find('.'), std::string::npos) << preset;
        if (store.SalinityIndex < MaxChannels) {
            EXPECT_NE(store.Value(store.SalinityIndex, store.SampleCount() - 1), "0.000") << preset;
        }
    }
}

} // namespace
} // namespace halvane::test
