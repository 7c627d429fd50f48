#pragma once
// Whether what the display windows show is current. A running instrument's data are due
// as its sampling settings say: a continuously sampling instrument once a sample period,
// a bursting one at the latest one burst interval after its last line, a profiling one
// whenever its pressure has moved (never due by the clock). Once data are overdue by
// about three sample periods (at least three seconds) the values count as stale; a run
// that ended on its own (the link lost, the instrument silent) leaves them stale.

#include <cstdint>
#include <optional>
#include <string>

#include "app/instrument_outcomes.h"
#include "core/date_time.h"
#include "core/instrument_config.h"

namespace halvane::app {

// Overdue data are marked after this many sample periods, and never sooner than this.
inline constexpr int kStaleSamplePeriods = 3;
inline constexpr std::int64_t kMinimumStaleMs = 3000;

// How long after its last line a running instrument's data count as stale; nullopt when
// its sampling settings promise no data by the clock (profile sampling, an unknown mode).
std::optional<std::int64_t> StaleAfterMs(const TInstrumentConfig& config);

enum class DataState {
    NoRun, // no instrument running: nothing is due
    Live,  // lines arrive as due
    Stale, // a running instrument's lines are overdue
    Ended, // the run ended by itself (link lost, silence): the last values stay, stale
};

class DataWatch {
public:
    // A run was started at `tickMs` (wall time `now`): data are due from then on.
    void RunStarted(std::int64_t tickMs, DateTime now);
    // A sample was counted at `tickMs`; `stamp` is its time. True when it ended a stale
    // spell.
    bool SampleTaken(std::int64_t tickMs, DateTime stamp);
    // The run ended by itself at `now` for `end`.
    void RunEnded(RunEnd end, DateTime now);
    // The run was stopped on purpose.
    void Reset();
    // The running instrument's lines are taken again from `tickMs` on (they were ignored
    // while a data file was displayed): data are due from then.
    void DataDueFrom(std::int64_t tickMs);

    // Looks again at `tickMs` with the instrument's settings; true when the state changed.
    bool Check(std::int64_t tickMs, const TInstrumentConfig& config);

    DataState State() const { return state_; }
    // The time of the last data line of the run; nullopt while none came.
    std::optional<DateTime> LastData() const { return lastData_; }
    // Since when nothing came: the last data line, or the run's start.
    DateTime Since() const { return lastData_.value_or(runStart_); }
    std::optional<RunEnd> EndReason() const { return end_; }
    std::optional<DateTime> EndedAt() const { return endedAt_; }

private:
    DataState state_ = DataState::NoRun;
    std::int64_t lastTickMs_ = 0;
    std::optional<DateTime> lastData_;
    DateTime runStart_ = 0;
    std::optional<RunEnd> end_;
    std::optional<DateTime> endedAt_;
};

} // namespace halvane::app
