#pragma once
// The engine on the virtual clock, talking to one of the simulated instruments.

#include <memory>
#include <stdexcept>
#include <string>

#include "engine_fixture.h"
#include "sim/instrument_factory.h"

namespace halvane::test {

inline sim::BuiltInstrument BuildOrThrow(const sim::InstrumentRecipe& recipe) {
    std::string error;
    auto built = sim::BuildInstrument(recipe, error);
    if (!built) {
        throw std::runtime_error("no such instrument: " + error);
    }
    return std::move(*built);
}

inline sim::InstrumentRecipe Preset(const std::string& name) {
    sim::InstrumentRecipe recipe;
    recipe.preset = name;
    return recipe;
}

struct ModelFixture {
    explicit ModelFixture(const sim::InstrumentRecipe& recipe) : built(BuildOrThrow(recipe)) {
        // The PC starts at the instrument's own rate unless a test says otherwise.
        state.Config.BaudRate = built.instrument->BaudRate();
        link.SetBaudRate(state.Config.BaudRate);
        engine.SetDataLineHandler(&data);
    }

    sim::SimulatedInstrument& Instrument() { return *built.instrument; }
    std::vector<std::string> Sent() const { return link.WrittenCommands(); }

    VirtualClock clock;
    sim::BuiltInstrument built;
    ModelLink link{clock, *built.instrument};
    InstrumentState state;
    RecordingUi ui;
    CollectingDataHandler data;
    StopToken stop; // the operator's stop, as the operations own it
    ProtocolEngine engine{state, clock, clock, link, ui, clock, stop};
    InstrumentSession session{engine};
};

} // namespace halvane::test
