#pragma once
// When a running instrument samples and which samples it puts out: continuously at a
// rate, in bursts (every sample, or one averaged line with standard deviations per
// burst), or in profile mode (a line each time the pressure has risen by the interval).

#include <cstdint>
#include <optional>
#include <vector>

namespace halvane::sim {

struct SamplingPlan {
    enum class Kind { Continuous, Burst, Profile };
    Kind kind = Kind::Continuous;
    double rateHz = 1.0;
    int burstSamples = 1;
    std::int64_t burstIntervalMs = 3600000; // start to start
    bool averageBursts = false;
    double profileStart = 0.1;
    double profileInterval = 0.5;
};

struct DataLine {
    std::vector<double> values;
    std::vector<double> deviations; // filled only for averaged bursts
};

class SamplingRun {
public:
    SamplingRun(const SamplingPlan& plan, std::int64_t startMs);

    std::int64_t NextSampleMs() const { return nextMs_; }
    // Takes the sample due at NextSampleMs(); `pressure` drives profile mode. Returns
    // the line to send, if any, and moves on to the next sample time.
    std::optional<DataLine> Accept(const std::vector<double>& values, double pressure);
    // Whether the sample about to be taken opens a burst.
    bool AtBurstStart() const { return plan_.kind == SamplingPlan::Kind::Burst && indexInBurst_ == 0; }

private:
    std::int64_t SampleTime(std::int64_t burst, std::int64_t index) const;
    DataLine Average() const;

    SamplingPlan plan_;
    std::int64_t startMs_;
    std::int64_t nextMs_;
    std::int64_t burst_ = 0;
    std::int64_t indexInBurst_ = 0; // also the sample count outside bursts
    std::vector<std::vector<double>> burstValues_;
    std::optional<double> lastProfilePressure_;
};

} // namespace halvane::sim
