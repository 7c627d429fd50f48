#pragma once
// The instrument configuration as the command line prints it: every field of the
// configuration record under its own name, the errors the read found (number and texts),
// the file table and the channels. As text ("Name: value" lines) or as JSON.

#include <ostream>
#include <set>
#include <string>

#include "cli/json_text.h"
#include "core/channel_store.h"
#include "core/instrument_config.h"

namespace halvane::cli {

// Writes the configuration as one JSON object: the record's fields, "InstrumentErrors"
// as {"value": n, "texts": [...]}, "FileTable" and "Channels".
// Fields named in `notRead` (and "Channels") were not read from the instrument: they are
// written as null instead of the values the record happens to hold.
void WriteConfigJson(JsonWriter& json, const TInstrumentConfig& config, const ChannelStore& store,
                     const std::set<std::string>& notRead = {});

// The same content as "Name: value" lines, the channels and files as tables.
void WriteConfigText(std::ostream& out, const TInstrumentConfig& config, const ChannelStore& store,
                     const std::set<std::string>& notRead = {});

// The settings the setup wizard changes, as "Name: value" lines, with each channel's unit
// and user calibration.
void WriteSetupText(std::ostream& out, const TInstrumentConfig& config, const ChannelStore& store);

// The family, software and identity lines that "identify" prints.
void WriteIdentityText(std::ostream& out, const TInstrumentConfig& config);
void WriteIdentityJson(JsonWriter& json, const TInstrumentConfig& config);

} // namespace halvane::cli
