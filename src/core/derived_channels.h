#pragma once
// Completes the staging row of the store with the calculated channels: salinity, density
// anomaly and sound velocity when conductivity is present; current speed and direction
// when the current meter's components are.

#include "core/channel_store.h"
#include "core/instrument_config.h"
#include "core/ui.h"

namespace halvane {

inline constexpr const char* kCalculationError = "Calculation Error";

// Reads the measured values of the staging row and writes the derived ones, each
// formatted with its output slot's format. Never throws: a value that is missing or not
// a number, or a result that is not finite, stops the computation at that point and
// shows "Calculation Error" on status panel 0; outputs stored before that keep their new
// values. Returns false in that case.
bool ComputeDerivedChannels(ChannelStore& store, const TInstrumentConfig& config, StatusSink& status);

// Current direction in degrees in (0, 360] from the components and the compass heading
// (0 when both components are exactly 0).
double CurrentDirection(double x, double y, double heading);

} // namespace halvane
