#pragma once
// Everything the running instrument program shares: the channel store, the instrument
// configuration and the link state, the data-file and recording state, and the main
// window's flags. The program makes one; a test makes its own.

#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "acquisition/acquisition_state.h"
#include "app/main_window_state.h"
#include "core/program_format.h"
#include "protocol/instrument_state.h"

namespace halvane::app {

// What the last configuration read of the connected instrument found: its configuration,
// its channel set and the display flags the read set.
struct InstrumentReading {
    TInstrumentConfig Config;
    ChannelTable Channels;
    SessionFlags Flags;
};

struct ProgramState {
    InstrumentState Instrument;
    AcquisitionState Acquisition;
    MainWindowState Window;
    ProgramFormat Format;
    // The PC clock at the last clock tick; the configuration reads measure the
    // instrument's clock offset against it.
    std::int64_t PcClockMs = 0;
    // Configuration fields the last connection could not read ("Channels" for the channel
    // list): what depends on them is refused rather than shown from defaults.
    std::set<std::string> FieldsNotRead;
    // The connected instrument as its last whole configuration read (or setup read-back)
    // left it; none before the first read of the run and after a read that got no
    // channels. Leaving file display puts it back into the store and the configuration.
    std::optional<InstrumentReading> ConnectedInstrument;
};

} // namespace halvane::app
