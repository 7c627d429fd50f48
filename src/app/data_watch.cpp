/*
 * Tracks whether a run's data are still arriving in time. RunStarted, SampleTaken and DataDueFrom
 * move the tick from which silence is measured, and Check compares that silence with the limit
 * StaleAfterMs derives from the settings. Only Check marks data stale, so it has to be called
 * repeatedly while a run goes on. Once RunEnded has set the end, neither Check nor a late sample
 * revives the state; RunStarted or Reset does.
 */
#include "app/data_watch.h"

#include <algorithm>
#include <cmath>

#include "core/number_format.h"

namespace halvane::app {
namespace {

// A compact-series instrument's burst period, chosen by its burst-samples setting.
std::optional<std::int64_t> CompactBurstPeriodMs(const std::string& choice) {
    static constexpr std::int64_t kSeconds[] = {60, 300, 600, 900, 1800};
    const auto index = ParseNumber(choice);
    // The setting is a whole number from 1 to 5 that picks an entry: "3" gives 600 s, or 600000
    // ms. The floor test refuses values such as 2.5, which the cast would cut to 2.
    if (!index || *index < 1 || *index > 5 || *index != std::floor(*index)) {
        return std::nullopt;
    }
    return kSeconds[static_cast<int>(*index) - 1] * 1000;
}

} // namespace

std::optional<std::int64_t> StaleAfterMs(const TInstrumentConfig& config) {
    std::int64_t periodsMs = kMinimumStaleMs;
    if (const auto rate = ParseNumber(config.SampleRate); rate && *rate > 0.0) {
        // At a rate of 0.5 this gives 3 * 1000 / 0.5 = 6000 ms; at 4 it gives 750 ms, and the 3000
        // ms minimum holds. An unusable rate leaves the minimum as well.
        periodsMs = std::max(periodsMs,
                             static_cast<std::int64_t>(std::llround(kStaleSamplePeriods * 1000.0 / *rate)));
    }
    if (config.SamplingMode == "CONT") {
        return periodsMs;
    }
    if (config.SamplingMode == "BURST") {
        // Between bursts the instrument is silent by design: the next burst is due one
        // interval after the last, so only silence beyond that is overdue.
        if (config.CompactFamily == InstrumentFamily::Vesk) {
            if (const auto period = CompactBurstPeriodMs(config.BurstSamples)) {
                return *period + periodsMs;
            }
            return std::nullopt;
        }
        if (const auto minutes = ParseNumber(config.BurstIntervalMinutes); minutes && *minutes > 0.0) {
            // An interval of 10 minutes at a rate of 1 gives 600000 + 3000 = 603000 ms.
            return static_cast<std::int64_t>(std::llround(*minutes * 60000.0)) + periodsMs;
        }
    }
    return std::nullopt;
}

void DataWatch::RunStarted(std::int64_t tickMs, DateTime now) {
    state_ = DataState::Live;
    lastTickMs_ = tickMs;
    runStart_ = now;
    lastData_.reset();
    end_.reset();
    endedAt_.reset();
}

bool DataWatch::SampleTaken(std::int64_t tickMs, DateTime stamp) {
    lastTickMs_ = tickMs;
    lastData_ = stamp;
    if (state_ == DataState::Stale) {
        state_ = DataState::Live;
        return true;
    }
    return false;
}

// The time of the last sample is kept, so Since() still tells from when the data were missing.
void DataWatch::RunEnded(RunEnd end, DateTime now) {
    state_ = DataState::Ended;
    end_ = end;
    endedAt_ = now;
}

void DataWatch::DataDueFrom(std::int64_t tickMs) {
    if (state_ == DataState::Live || state_ == DataState::Stale) {
        state_ = DataState::Live;
        lastTickMs_ = tickMs;
    }
}

void DataWatch::Reset() {
    *this = DataWatch{};
}

bool DataWatch::Check(std::int64_t tickMs, const TInstrumentConfig& config) {
    if (state_ != DataState::Live && state_ != DataState::Stale) {
        return false;
    }
    const std::optional<std::int64_t> limit = StaleAfterMs(config);
    // Silence exactly as long as the limit is already stale. Without a limit the state is Live, so
    // a change to settings that promise no data by the clock also ends a stale spell.
    const DataState now = limit && tickMs - lastTickMs_ >= *limit ? DataState::Stale : DataState::Live;
    const bool changed = now != state_;
    state_ = now;
    return changed;
}

} // namespace halvane::app
