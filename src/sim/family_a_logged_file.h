#pragma once
// How a family-A instrument writes a logged file: its settings and channels become the
// description the shared logged-file generator builds the binary file from, and each
// sample becomes a record of raw values.

#include "sim/family_a_instrument.h"

#include "translate/logged_file_generator.h"

#include <cstdint>
#include <string>
#include <vector>

namespace halvane::sim {

// Raw counts per unit for a quantity, chosen so that each value keeps its decimals and
// fits the width its calibration type gives it.
std::uint16_t LoggedGain(Quantity quantity);
// The calibration type of a module: the last hexadecimal digit of its code.
long long CalibrationTypeOf(const ModuleLayout& module);
TimeStampBytes TimeStampOf(DateTime value);

LoggedFileDescription FamilyALogDescription(const FamilyAConfig& config,
                                            const std::vector<FamilyAInstrument::Channel>& channels,
                                            const std::vector<std::string>& units,
                                            const std::string& fileName, DateTime start);

// Milliseconds from the start of the file to record `index`, by the sampling regime.
std::int64_t RecordOffsetMs(const LoggedFileDescription& desc, long long index);

} // namespace halvane::sim
