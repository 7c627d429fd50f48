#pragma once
// What a family-A instrument (KORVA or RUNDA Series) is and how it is set up: its
// identity, the sensor modules fitted, and every setting the PC can read or change.

#include "sim/ocean_scene.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace halvane::sim {

// One channel a module delivers: what it measures, its factory unit and the decimals
// the instrument shows it with.
struct SensorChannel {
    Quantity quantity = Quantity::Pressure;
    std::string factoryUnit;
    int decimals = 3;
};

// One sensor module as the instrument lists it: device type number, module name (the
// name decides the channel names on the PC), a code whose last hexadecimal digit is the
// calibration type, and the channels it delivers.
struct ModuleLayout {
    int deviceType = 0;
    std::string name;
    std::string code;
    std::string serial;
    std::vector<SensorChannel> channels;
};

// Everything the PC may change; the defaults are the program's standard values.
struct FamilyASettings {
    std::string samplingMode = "CONT";
    std::string sampleRate = "1";
    std::string burstSamples = "1";
    std::string burstIntervalSeconds = "3600";
    std::string averageMode = "NONE";
    std::string regimeTail = "1";
    std::string addressMode = "OFF";
    std::string outputFormat = "OSTREVAN";
    std::string identOption = "OFF";
    std::string separator = "\t";
    std::string profileStart = "0.1";
    std::string profileInterval = "0.5";
    std::string operatingMode = "BOTH";
    std::string sdLogging = "ON";
    std::string siteInfo = "North Quay";
    std::string tareOption = "TARE";
    std::string tripDirection = "ABS;INCREASE";
    std::string conditionalSampling = "1;60;OFF;10;1";
    std::string fskMode = "OFF";
    std::string salinityParameters = "OFF;49;1;20;2;20;1";
    std::string rs485Mode = "OFF";
    std::string rs422Mode = "OFF";
    std::string sdOutput = "ON";
    std::string emHeadDirection = "0";
    std::string emPolarOption = "OFF";
    std::string rs485Option = "1";
    double pressureTare = 0.0;
    std::string alarmText = "01/01/2025 00:00:00";
    int alarmEnabled = 0;
};

struct FamilyAConfig {
    std::string softwareCode = "3815610";
    std::string revision = "M";
    std::string subRevision = "1";
    std::string serialNo = "41237";
    std::string instrumentName = "KORVA CTD";
    std::vector<ModuleLayout> modules;
    Deployment deployment = Deployment::Cast;
    FamilyASettings settings;
    std::string psuVolts = "12.41";
    std::string lithiumVolts = "3.52";
    std::int64_t memoryTotalBytes = 268435456;
    // Records in each logger file present at start; 0: 120, plus 40 for each position.
    int startingFileRecords = 0;
    bool fileTableCorrupt = false;
    std::optional<int> badCalibrationChannel; // its user calibration reads "BAD"
};

// Sets every option switch to a value the PC does not accept, so that a read asks for
// the standard values to be restored.
void MakeNonStandard(FamilyASettings& settings);

// Module building blocks with their factory units.
ModuleLayout PressureTemperatureModule(const std::string& name = "STP/THT");
ModuleLayout PressureModule(const std::string& name = "STP");
ModuleLayout ConductivityModule();
ModuleLayout SoundVelocityModule();
ModuleLayout CurrentModule();
ModuleLayout CompassModule();

// Presets: "ctd", "ctd16" (the CTD at 16 Hz), "svp", "ecm" and the direct-reading codes "3815520", "3815680",
// "38157410", "38157420", "38157440", "38157450".
std::optional<FamilyAConfig> FamilyAPreset(const std::string& name);
std::vector<std::string> FamilyAPresetNames();

} // namespace halvane::sim
