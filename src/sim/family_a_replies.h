#pragma once
// The longer texts a family-A instrument sends: its module list, its factory and user
// labels, its memory figures and its file table.

#include "sim/family_a_instrument.h"

#include <string>

namespace halvane::sim {

// One line per module: type;name;count;code;serial.
std::string FamilyADevicesText(const FamilyAConfig& config);
// Per module its name and the units of its (up to two) channels; " " marks a unit that
// is not there (user labels: not overridden). Logging instruments separate every field
// with ";"; direct-reading ones end each module's line after its second unit, which is
// empty when the module has one channel.
std::string FamilyALabelsText(const FamilyAConfig& config,
                              const std::vector<FamilyAInstrument::Channel>& channels, bool user,
                              bool logger);
std::string FamilyAMemoryText(const LoggerMemory& memory);
std::string FamilyAFileTableText(const LoggerMemory& memory, bool corrupt);

} // namespace halvane::sim
