#pragma once
// The setup wizard's shape: the instrument kinds that change its first page, its pages
// with their captions, and which page "Next" and "Back" lead to. The pages' own rules are
// in setup_pages.h; the GUI's pages and the command line's "setup" both follow these.

#include <optional>
#include <string>
#include <vector>

#include "core/instrument_config.h"

namespace halvane::app {

// Instrument kinds that change the mode and rate page.
enum class SetupKind {
    VeskTideGauge, // Continuous or Burst, 1 or 2 Hz
    Vesk,          // Continuous or Profile, 1 to 8 Hz
    FamilyA16Hz,   // 1 to 16 Hz
    FamilyAHalfHz, // 0.5 to 8 Hz
    FamilyA,       // 1 to 8 Hz
};
SetupKind SetupKindOf(const TInstrumentConfig& config);
bool IsFamilyAKind(SetupKind kind);

enum class SamplingChoice { Continuous, Burst, Profile };
// "Continuous", "Burst", "Profile".
const char* SamplingChoiceName(SamplingChoice choice);

std::vector<SamplingChoice> SamplingChoicesFor(SetupKind kind);
// The rate items as the rates they stand for: "0.5", "1", "2", "4", "8", "16".
std::vector<std::string> RateChoicesFor(SetupKind kind);
// Every rate item some kind offers, slowest first: "0.5", "1", "2", "4", "8", "16".
std::vector<std::string> AllRateChoices();
// The mode the page shows for the configured SamplingMode.
SamplingChoice SamplingChoiceShown(const TInstrumentConfig& config);
// The SamplingMode that profile sampling sets: "DEPTH" for the family-A codes 3815520
// and 38157440, "TRIP" otherwise.
std::string ProfileSamplingMode(const TInstrumentConfig& config);
// "TRIP" or "DEPTH".
bool IsProfileMode(const std::string& samplingMode);

enum class SetupPage {
    ModeAndRate,  // TSetup1
    BurstFamilyA, // TSetup2
    BurstTide,    // TSetup8
    Time,         // TSetup3
    Units,        // TSetup6
    Profile,      // TSetup5
    Site,         // TSetup7
    Tare,         // TSetup4, with "Finish Setup"
};
// "Mode and Rate Setup", "Burst Setup", ...
const char* SetupPageCaption(SetupPage page);
// The page's form name: "Setup1" ... "Setup8".
const char* SetupPageFormName(SetupPage page);

// Where "Next" leads once the page has stored its values; nullopt after the tare page
// (the write and read-back, then the summary page).
std::optional<SetupPage> NextSetupPage(SetupPage page, const TInstrumentConfig& config);
// Where "Back" leads; nullopt from the first page (the summary page).
std::optional<SetupPage> PreviousSetupPage(SetupPage page, const TInstrumentConfig& config);

} // namespace halvane::app
