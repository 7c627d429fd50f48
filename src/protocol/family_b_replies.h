#pragma once
// The texts a family-B (Vesk Series) instrument answers to its configuration queries.
// Vesk instruments do not list their channels: the channel list follows from the
// software code and the sensors reported fitted.

#include <string>
#include <string_view>
#include <vector>

#include "core/channel_store.h"
#include "core/instrument_config.h"
#include "protocol/instrument_state.h"

namespace halvane {

// A tide gauge (known by its logger version) measures pressure only.
void ApplyTideGaugeSetup(ChannelStore& store, TInstrumentConfig& config);

// Channels of sound-velocity and CTD instruments from the fitted sensors.
void ApplyChannelSetup(ChannelStore& store, TInstrumentConfig& config);

// "#029": "Profile", or a mode with "B<n>" (burst) or ":M<n>" (continuous rate).
void ApplyOperatingModeFirstForm(std::string_view reply, TInstrumentConfig& config, SessionFlags& flags);
// "#040": "P<interval>" (profile), "B<n>" or "M<n>". Throws when the interval is no number.
void ApplyOperatingModeSecondForm(std::string_view reply, TInstrumentConfig& config, SessionFlags& flags);

// "$VOLT": what follows the first TAB, then the first "=", then the first blank.
std::string PsuVoltsFromVoltReply(std::string_view reply);

struct CalibrationDate {
    std::string day, month, year;
};
CalibrationDate ParseCalibrationDate(std::string_view reply);

// "$DIR": a heading line, then one line per file holding name, date, time and "[size]",
// each line closed by ")". At most 65535 entries.
std::vector<FileTableEntry> ParseDirListing(std::string_view reply);

} // namespace halvane
