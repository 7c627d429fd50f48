/*
 * Works out salinity, sound velocity and density from conductivity, pressure and temperature, and
 * current speed and direction from two components and a heading. Inputs are read from the staging
 * row by slot, and results go back to it formatted. The first missing input or non-finite result
 * ends the run, so a seawater failure also skips the current.
 */
#include "core/derived_channels.h"

#include <cmath>
#include <optional>

#include "core/number_format.h"
#include "seawater/seawater.h"

namespace halvane {
namespace {

constexpr double kRadiansToDegrees = 57.295779513082320876798;

std::optional<double> StagingNumber(const ChannelStore& store, int slot) {
    if (!IsChannelSlot(slot)) {
        return std::nullopt;
    }
    const double number = store.StagingNumber(slot);
    return std::isnan(number) ? std::nullopt : std::optional<double>(number);
}

// Refuses before writing, so a slot whose result is not finite keeps its earlier value.
bool Store(ChannelStore& store, int slot, double value) {
    if (!std::isfinite(value)) {
        return false;
    }
    store.SetStagingValue(slot, FormatPicture(value, store.ChannelFormat(slot)));
    return true;
}

bool ComputeSeawater(ChannelStore& store, const TInstrumentConfig& config) {
    const auto c = StagingNumber(store, store.ConductivityIndex);
    const auto p = StagingNumber(store, store.PressureIndex);
    const auto t = StagingNumber(store, store.TemperatureIndex);
    if (!c || !p || !t) {
        return false;
    }
    // Salinity comes first because the two formulas below need it; they take the unrounded number,
    // not the formatted value that was stored.
    const double salinity = PracticalSalinity(*t, *p, *c);
    if (!Store(store, store.SalinityIndex, salinity)) {
        return false;
    }
    // The instrument program always uses the default speed-of-sound formula.
    if (!Store(store, store.CalcSoundVelocityIndex, SoundVelocity(*t, *p, salinity, config.LocalLatitude))) {
        return false;
    }
    return Store(store, store.DensityIndex, DensityAnomaly(*t, *p, salinity));
}

bool ComputeCurrent(ChannelStore& store, const TInstrumentConfig& config) {
    auto x = StagingNumber(store, store.EmXIndex);
    const auto y = StagingNumber(store, store.EmYIndex);
    const auto heading = StagingNumber(store, store.HeadingIndex);
    if (!x || !y || !heading) {
        return false;
    }
    if (config.EmHeadDirection == 1) {
        *x = -*x;
    }
    const double speed = (*x == 0 && *y == 0) ? 0.0 : std::sqrt(*x * *x + *y * *y);
    if (!Store(store, store.SpeedIndex, speed)) {
        return false;
    }
    return Store(store, store.DirectionIndex, CurrentDirection(*x, *y, *heading));
}

} // namespace

double CurrentDirection(double x, double y, double heading) {
    if (x == 0 && y == 0) {
        return 0.0;
    }
    // 540 is a half turn plus a full turn that keeps the sum positive for headings from 0 up. With
    // x 1, y 0 and heading 100 the sum is 90 + 100 + 540 = 730, which becomes 10.
    double direction = std::atan2(x, y) * kRadiansToDegrees + heading + 540.0;
    if (!std::isfinite(direction)) {
        return direction;
    }
    // A heading far outside a turn would otherwise take many steps; fmod keeps the
    // result of repeated subtraction, landing in (0, 360] for positive directions.
    if (direction > 360.0) {
        direction = std::fmod(direction, 360.0);
        // A whole number of turns becomes 360, which keeps it apart from the 0 returned for zero
        // components.
        if (direction == 0.0) {
            direction = 360.0;
        }
    }
    return direction;
}

bool ComputeDerivedChannels(ChannelStore& store, const TInstrumentConfig& config, StatusSink& status) {
    bool ok = true;
    // An index of MaxChannels or more means the group is absent; it is skipped and still counts as
    // success.
    if (store.ConductivityIndex < MaxChannels) {
        ok = ComputeSeawater(store, config);
    }
    if (ok && store.EmXIndex < MaxChannels) {
        ok = ComputeCurrent(store, config);
    }
    if (!ok) {
        status.SetStatus(0, kCalculationError);
    }
    return ok;
}

} // namespace halvane
