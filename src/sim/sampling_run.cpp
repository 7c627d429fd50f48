/*
 * Turns a sampling plan into due times and output lines: the caller waits for the next sample
 * time, passes that sample to Accept, and gets back a line to send or nothing. The constructor
 * first adjusts the plan so that the rate is positive and bursts cannot overlap. Accept then
 * advances a burst number and an index within the burst, and SampleTime turns that pair into the
 * next due time.
 */
#include "sim/sampling_run.h"

#include <algorithm>
#include <cmath>

namespace halvane::sim {

SamplingRun::SamplingRun(const SamplingPlan& plan, std::int64_t startMs)
    : plan_(plan), startMs_(startMs), nextMs_(startMs) {
    plan_.rateHz = plan_.rateHz > 0.0 ? plan_.rateHz : 1.0;
    plan_.burstSamples = std::max(plan_.burstSamples, 1);
    // Rounded up so that the next burst cannot start before this one ends: 10 samples at 4 Hz last
    // 2500 ms, so a shorter interval is raised to 2500.
    const auto burstLengthMs =
        static_cast<std::int64_t>(std::ceil(plan_.burstSamples * 1000.0 / plan_.rateHz));
    plan_.burstIntervalMs = std::max(plan_.burstIntervalMs, burstLengthMs);
}

std::int64_t SamplingRun::SampleTime(std::int64_t burst, std::int64_t index) const {
    // Computed from the sample number so that fractional periods do not drift.
    return startMs_ + burst * plan_.burstIntervalMs +
           static_cast<std::int64_t>(std::llround(static_cast<double>(index) * 1000.0 / plan_.rateHz));
}

DataLine SamplingRun::Average() const {
    DataLine line;
    if (burstValues_.empty()) {
        return line;
    }
    const std::size_t channels = burstValues_.front().size();
    const double n = static_cast<double>(burstValues_.size());
    for (std::size_t c = 0; c < channels; ++c) {
        double sum = 0.0;
        for (const auto& v : burstValues_) {
            sum += v[c];
        }
        const double mean = sum / n;
        double squares = 0.0;
        for (const auto& v : burstValues_) {
            squares += (v[c] - mean) * (v[c] - mean);
        }
        line.values.push_back(mean);
        // Divides by n - 1, the sample standard deviation; a single sample would divide by zero
        // and gets 0 instead.
        line.deviations.push_back(n > 1.0 ? std::sqrt(squares / (n - 1.0)) : 0.0);
    }
    return line;
}

std::optional<DataLine> SamplingRun::Accept(const std::vector<double>& values, double pressure) {
    std::optional<DataLine> out;
    switch (plan_.kind) {
    case SamplingPlan::Kind::Continuous:
        out = DataLine{values, {}};
        ++indexInBurst_;
        nextMs_ = SampleTime(0, indexInBurst_);
        break;
    // With a start of 0.1 and an interval of 0.5, pressures 0.2, 0.6 and 0.8 give lines at 0.2 and
    // 0.8; the next line then needs 1.3.
    case SamplingPlan::Kind::Profile:
        // Only a rising pressure counts; back above the start the next cast begins afresh.
        if (pressure < plan_.profileStart) {
            lastProfilePressure_.reset();
        } else if (!lastProfilePressure_ || pressure >= *lastProfilePressure_ + plan_.profileInterval) {
            lastProfilePressure_ = pressure;
            out = DataLine{values, {}};
        }
        ++indexInBurst_;
        nextMs_ = SampleTime(0, indexInBurst_);
        break;
    case SamplingPlan::Kind::Burst:
        if (plan_.averageBursts) {
            burstValues_.push_back(values);
        } else {
            out = DataLine{values, {}};
        }
        ++indexInBurst_;
        if (indexInBurst_ >= plan_.burstSamples) {
            if (plan_.averageBursts) {
                out = Average();
                burstValues_.clear();
            }
            ++burst_;
            indexInBurst_ = 0;
        }
        nextMs_ = SampleTime(burst_, indexInBurst_);
        break;
    }
    return out;
}

} // namespace halvane::sim
