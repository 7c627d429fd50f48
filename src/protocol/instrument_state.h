#pragma once
// The program's one set of shared instrument state, passed by reference to everything
// that reads or writes it.

#include <string>

#include "core/channel_store.h"
#include "core/instrument_config.h"
#include "protocol/link_state.h"

namespace halvane {

// Main-window settings that the protocol changes.
struct SessionFlags {
    // Pause before each Zmodem header on a slow (FSK) link: "ON" or "OFF".
    std::string ZmodemSlowLink = "OFF";
    // "Simple Display", "Graph Display" and "Last Data Display" make no sense for an
    // instrument that samples by profile; the family-B read switches them off.
    bool TimeSeriesDisplaysEnabled = true;
};

struct InstrumentState {
    ChannelStore Store;
    TInstrumentConfig Config;
    TLinkState Link;
    SessionFlags Flags;
};

} // namespace halvane
