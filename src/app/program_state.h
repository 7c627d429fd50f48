#pragma once
// Everything the running instrument program shares: the channel store, the instrument
// configuration and the link state, the data-file and recording state, and the main
// window's flags. The program makes one; a test makes its own.

#include <cstdint>
#include <set>
#include <string>

#include "acquisition/acquisition_state.h"
#include "app/main_window_state.h"
#include "core/program_format.h"
#include "protocol/instrument_state.h"

namespace halvane::app {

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
};

} // namespace halvane::app
