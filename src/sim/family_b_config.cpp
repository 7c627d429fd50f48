/*
 * Turns a preset name or software code into a full configuration by changing just the fields in
 * which that instrument differs from the struct defaults, which describe the 3816510
 * sound-velocity probe. Names must match exactly, case included, and an unknown one gives nullopt.
 */
#include "sim/family_b_config.h"

namespace halvane::sim {

void MakeNonStandard(FamilyBSettings& s) {
    s.addressMode = "ON";
    s.tareMode = "OFF";
    s.separator = ",";
    s.startupMode = "OFF";
}

std::optional<FamilyBConfig> FamilyBPreset(const std::string& name) {
    FamilyBConfig c;
    if (name == "vesk-svp" || name == "3816510" || name == "3816530") {
        // Both "vesk-svp" and "3816510" report 3816510. The name "3816530" keeps its own code and
        // otherwise shares all the defaults.
        c.softwareCode = name == "3816530" ? "3816530" : "3816510";
        return c;
    }
    if (name == "vesk-ctd" || name == "3816630") {
        c.kind = VeskKind::Ctd;
        c.softwareCode = "3816630";
        c.revision = "B";
        c.instrumentName = "VeskCTD";
        c.moduleSerialNumbers = "C 44120 P 70533 T 81002";
        return c;
    }
    if (name == "vesk-tide" || name == "3816620") {
        c.kind = VeskKind::TideGauge;
        c.softwareCode = "3816620";
        c.revision = "C";
        c.loggerVersion = "VESK TIDE LOGGER 3816620 V2.01";
        c.instrumentName = "VeskTide";
        c.moduleSerialNumbers = "P 71890";
        c.temperatureFitted = "OFF";
        c.deployment = Deployment::TideGauge;
        c.settings.operatingMode = "B1";
        return c;
    }
    return std::nullopt;
}

std::vector<std::string> FamilyBPresetNames() {
    return {"vesk-svp", "vesk-ctd", "vesk-tide", "3816510", "3816530", "3816630", "3816620"};
}

} // namespace halvane::sim
