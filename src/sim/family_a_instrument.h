#pragma once
// A family-A instrument (KORVA or RUNDA Series): answers the "#" and three-digit
// commands of the configuration read and write, keeps what is written, streams data
// lines after "#028", and sends logged files on "#051".

#include "sim/family_a_config.h"
#include "sim/logger_memory.h"
#include "sim/ocean_scene.h"
#include "sim/sampling_run.h"
#include "sim/simulated_instrument.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace halvane::sim {

class FamilyAInstrument final : public SimulatedInstrument {
public:
    struct Channel {
        int module = 0; // index into the configuration's modules
        int sub = 1;    // 1-based within the module
        SensorChannel sensor;
        std::string userUnit = " ";                  // " ": the factory unit applies
        std::string userCalibration = "0;0;0;0;1;0"; // c0 ... c5
    };

    // `loggerFiles` files are in memory at power-up (none for direct-reading codes).
    FamilyAInstrument(FamilyAConfig config, const InstrumentOptions& options, int loggerFiles = 0);

    const FamilyAConfig& Config() const { return config_; }
    const FamilyASettings& Settings() const { return config_.settings; }
    const std::vector<Channel>& Channels() const { return channels_; }
    const LoggerMemory& Memory() const { return memory_; }
    LoggerMemory& Memory() { return memory_; }
    bool HasLogger() const { return hasLogger_; }

protected:
    void HandleCommand(const std::string& line, std::int64_t nowMs) override;
    std::optional<std::int64_t> TakeSample(std::int64_t atMs) override;
    void OnRunStopped(std::int64_t nowMs) override;

private:
    std::optional<std::string> Read(int command, std::int64_t nowMs) const;
    std::optional<std::string> Write(int command, const std::string& args, std::int64_t nowMs);
    std::optional<std::string> SetRegime(const std::string& args);
    std::optional<std::string> SetTare(const std::optional<std::string>& args, std::int64_t nowMs);
    std::optional<std::string> SetUserUnit(const std::string& args);
    std::optional<std::string> UserCalibrationOf(const std::vector<std::string>& fields) const;
    std::optional<std::string> SetUserCalibration(const std::string& args);
    bool SetClockFrom(const std::string& args, std::int64_t nowMs);
    bool SetAlarmFrom(const std::string& args);
    void Run(std::int64_t nowMs);
    void Upload(const std::string& args, std::int64_t nowMs);
    void Erase(std::int64_t nowMs);
    void ChangeBaud(const std::string& args, std::int64_t nowMs);

    std::optional<int> PressureChannel() const;
    bool HasEmChannel() const;
    double CurrentPressure(std::int64_t nowMs) const;
    std::vector<double> ChannelValues(const SensorReadings& r) const;
    std::string FormatDataLine(const DataLine& line) const;
    std::string UnitOf(const Channel& channel) const;
    int DeviceTypeOf(const Channel& channel) const;
    LoggedFile MakeLoggedFile(const std::string& name, DateTime start, int records);

    FamilyAConfig config_;
    bool hasLogger_;
    std::vector<Channel> channels_;
    LoggerMemory memory_;
    OceanScene scene_;
    std::optional<SamplingRun> run_;
    std::int64_t runStartMs_ = 0;
    DateTime runStartClock_ = 0.0;
    int samplesThisRun_ = 0;
};

} // namespace halvane::sim
