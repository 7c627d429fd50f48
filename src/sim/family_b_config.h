#pragma once
// What a family-B instrument (Vesk Series) is and how it is set up: the sound-velocity
// probes "3816510" and "3816530", the CTD "3816630" and the tide gauge whose logger
// reports "3816620".

#include "sim/ocean_scene.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace halvane::sim {

enum class VeskKind { SoundVelocity, Ctd, TideGauge };

// Everything the PC may change; the defaults are the program's standard values.
struct FamilyBSettings {
    std::string addressMode = "OFF";
    std::string loggerHeader = "ON";
    std::string headerInfo = "ON";
    double pressureTare = 0.0;
    std::string tareMode = "ON";
    std::string latitude = "51.5";
    int pressureUnit = 0; // 0 dBar, 1 metres, 2 feet
    std::string profileInterval = "0.5";
    std::string separator = "\t";
    std::string operatingMode = "M1"; // "M" rate, "B" burst preset or "P" interval
    std::string siteInfo = "Harbour Entrance";
    std::string startupMode = "ON";
    // Bursts give one averaged line with standard deviations instead of every sample.
    bool averageBursts = false;
};

struct FamilyBConfig {
    VeskKind kind = VeskKind::SoundVelocity;
    std::string softwareCode = "3816510";
    std::string revision = "D";
    std::string subRevision = "1";
    std::string loggerVersion = "VESK LOGGER 3816540 V1.07";
    std::string serialNo = "52814";
    std::string instrumentName = "VeskSVP";
    std::string moduleSerialNumbers = "SV 61234 P 70412 T 80977";
    std::string calibrationDate = "14;03;2024";
    std::string pressureFitted = "1"; // "0": no pressure sensor
    std::string temperatureFitted = "ON";
    Deployment deployment = Deployment::Cast;
    FamilyBSettings settings;
    std::string batteryVolts = "12.6";
    std::int64_t memoryTotalBytes = 16777216;
};

// Sets the switches the PC restores to values it does not accept.
void MakeNonStandard(FamilyBSettings& settings);

// "vesk-svp", "vesk-ctd", "vesk-tide"; also the software codes "3816510", "3816530",
// "3816630" and "3816620".
std::optional<FamilyBConfig> FamilyBPreset(const std::string& name);
std::vector<std::string> FamilyBPresetNames();

} // namespace halvane::sim
