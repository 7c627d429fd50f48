#pragma once
// A family-B instrument (Vesk Series): "$" commands beside "#" commands whose numbers
// mean other things than in family A, data lines after an "M", "B" or "P" run command,
// and text files in its logger sent on "$EXTZ;".

#include "sim/family_b_config.h"
#include "sim/logger_memory.h"
#include "sim/ocean_scene.h"
#include "sim/sampling_run.h"
#include "sim/simulated_instrument.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace halvane::sim {

class FamilyBInstrument final : public SimulatedInstrument {
public:
    FamilyBInstrument(FamilyBConfig config, const InstrumentOptions& options, int loggerFiles = 0);

    const FamilyBConfig& Config() const { return config_; }
    const FamilyBSettings& Settings() const { return config_.settings; }
    const LoggerMemory& Memory() const { return memory_; }
    LoggerMemory& Memory() { return memory_; }
    // The quantities on a data line, in order.
    const std::vector<Quantity>& Channels() const { return channels_; }

protected:
    void HandleCommand(const std::string& line, std::int64_t nowMs) override;
    std::optional<std::int64_t> TakeSample(std::int64_t atMs) override;
    void OnRunStopped(std::int64_t nowMs) override;

private:
    bool IsTide() const { return config_.kind == VeskKind::TideGauge; }
    std::optional<std::string> Read(int command, std::int64_t nowMs) const;
    std::optional<std::string> Write(int command, const std::string& args, std::int64_t nowMs);
    std::optional<std::string> Dollar(const std::string& line, std::int64_t nowMs);
    bool SetOperatingMode(const std::string& mode);
    std::optional<SamplingPlan> PlanFor(const std::string& mode) const;
    void Run(const std::string& mode, std::int64_t nowMs);
    void ChangeBaud(const std::string& args, std::int64_t nowMs);
    std::string FirstFormMode() const;
    std::string DirectoryText() const;
    std::string PressureUnitText() const;
    std::vector<double> Values(const SensorReadings& r) const;
    std::string FormatValues(const DataLine& line, double extra) const;
    LoggedFile MakeLoggedFile(const std::string& name, DateTime start, int records);

    FamilyBConfig config_;
    std::vector<Quantity> channels_;
    LoggerMemory memory_;
    OceanScene scene_;
    double sampleRateHz_ = 1.0;
    std::optional<SamplingRun> run_;
    std::int64_t runStartMs_ = 0;
    DateTime runStartClock_ = 0.0;
    int samplesThisRun_ = 0;
    double lastTemperature_ = 0.0;
};

} // namespace halvane::sim
