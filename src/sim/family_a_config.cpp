/*
 * Builds ready-made configurations for the simulated instrument. FamilyAPreset maps a name to a
 * software code, revision, instrument name, deployment and list of modules; the small module
 * functions supply the parts, so presets share the same module data. Module order matters, because
 * the channels follow it. What a preset does not set keeps the default of FamilyAConfig.
 */
#include "sim/family_a_config.h"

namespace halvane::sim {

// Changes only the settings listed; the sampling regime, profile, alarm and tare value stay as
// they are. The compound texts keep the shape that the write commands demand: five fields for
// conditional sampling, and seven beginning with ON or OFF for salinity.
void MakeNonStandard(FamilyASettings& s) {
    s.addressMode = "ON";
    s.outputFormat = "NMEA";
    s.identOption = "ON";
    s.separator = ",";
    s.operatingMode = "LOG";
    s.sdLogging = "OFF";
    s.tareOption = "NOTARE";
    s.tripDirection = "ABS;DECREASE";
    s.conditionalSampling = "1;60;ON;10;1";
    s.salinityParameters = "ON;49;1;20;2;20;1";
    s.sdOutput = "OFF";
    s.rs485Option = "0";
}

// One module with two channels, pressure before temperature. Only the name varies between the
// presets; the rest is the same for each use.
ModuleLayout PressureTemperatureModule(const std::string& name) {
    return {11, name, "3B02", "P7731", {{Quantity::Pressure, "DBAR", 3}, {Quantity::Temperature, "C", 4}}};
}

ModuleLayout PressureModule(const std::string& name) {
    return {11, name, "3B02", "P5120", {{Quantity::Pressure, "DBAR", 3}}};
}

ModuleLayout ConductivityModule() {
    return {49, "COND", "4902", "C3308", {{Quantity::Conductivity, "MS/CM", 4}}};
}

ModuleLayout SoundVelocityModule() {
    return {12, "SVP", "1C02", "S2291", {{Quantity::SoundVelocity, "M/SEC", 3}}};
}

// Gives the EM X and EM Y channels, in that order, from a single module.
ModuleLayout CurrentModule() {
    return {20, "EMXY", "2A01", "E1874", {{Quantity::EmX, "CM/S", 2}, {Quantity::EmY, "CM/S", 2}}};
}

ModuleLayout CompassModule() {
    return {21, "CMP", "2B01", "H0963", {{Quantity::Heading, "DEG", 1}}};
}

namespace {

// Fills in just the five parts in which presets differ and leaves the settings at their defaults;
// a preset that needs another setting changes the result, as "ctd16" does.
FamilyAConfig Make(std::string code, std::string revision, std::string name, Deployment deployment,
                   std::vector<ModuleLayout> modules) {
    FamilyAConfig c;
    c.softwareCode = std::move(code);
    c.revision = std::move(revision);
    c.instrumentName = std::move(name);
    c.deployment = deployment;
    c.modules = std::move(modules);
    return c;
}

} // namespace

// Names must match exactly, and an unknown one gives nullopt. The numeric names are also the
// software code, which is why they are passed on as such.
std::optional<FamilyAConfig> FamilyAPreset(const std::string& name) {
    // Current meters list their EM module last so that the calculated speed and
    // direction follow the EM X and EM Y channels.
    if (name == "ctd") {
        return Make("3815610", "M", "KORVA CTD", Deployment::Cast,
                    {PressureTemperatureModule(), ConductivityModule()});
    }
    if (name == "ctd16") {
        // The same CTD sampling continuously at 16 Hz from the start: a fast instrument
        // for the display windows and for tests of the data path.
        FamilyAConfig c = Make("3815610", "M", "KORVA CTD", Deployment::Cast,
                               {PressureTemperatureModule(), ConductivityModule()});
        // Kept as text, and one of the rates that SetRegime accepts.
        c.settings.sampleRate = "16";
        return c;
    }
    if (name == "svp") {
        return Make("3815540", "L", "KORVA SVP", Deployment::Cast,
                    {SoundVelocityModule(), PressureTemperatureModule("PAA/THT")});
    }
    if (name == "ecm") {
        return Make("3815650", "H", "RUNDA ECM", Deployment::Moored,
                    {PressureModule(), CompassModule(), CurrentModule()});
    }
    if (name == "3815520") {
        return Make(name, "K", "KORVA SVP DR", Deployment::Cast, {SoundVelocityModule(), PressureModule()});
    }
    if (name == "3815680") {
        return Make(name, "K", "KORVA CTD DR", Deployment::Cast,
                    {PressureTemperatureModule(), ConductivityModule()});
    }
    if (name == "38157410") {
        // Same pressure module under another name; its channel and other data do not change.
        return Make(name, "C", "RUNDA SVP DR", Deployment::Cast,
                    {SoundVelocityModule(), PressureModule("DIGIQ")});
    }
    if (name == "38157420") {
        return Make(name, "C", "RUNDA CTD DR", Deployment::Cast,
                    {PressureTemperatureModule(), ConductivityModule()});
    }
    if (name == "38157440") {
        return Make(name, "D", "RUNDA SVP/T DR", Deployment::Cast,
                    {SoundVelocityModule(), PressureTemperatureModule()});
    }
    if (name == "38157450") {
        return Make(name, "B", "RUNDA ECM DR", Deployment::Moored,
                    {PressureModule("RPT"), CompassModule(), CurrentModule()});
    }
    return std::nullopt;
}

// Kept by hand beside FamilyAPreset: a preset added there must be added here too, or it will work
// by name but be absent from this list.
std::vector<std::string> FamilyAPresetNames() {
    return {"ctd",     "ctd16",    "svp",      "ecm",      "3815520",
            "3815680", "38157410", "38157420", "38157440", "38157450"};
}

} // namespace halvane::sim
