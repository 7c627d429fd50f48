#pragma once
// The setup wizard's pages as rules: which sampling modes and rates an instrument offers,
// which pages the operator passes on the way to "Finish Setup", and what each page sets
// in the configuration and the channel store. The GUI's pages and the command line's
// "setup" apply the same rules; nothing is sent to the instrument here.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/channel_store.h"
#include "core/date_time.h"
#include "core/instrument_config.h"
#include "protocol/instrument_state.h"

namespace halvane {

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
// The mode the page shows for the configured SamplingMode.
SamplingChoice SamplingChoiceShown(const TInstrumentConfig& config);
// The SamplingMode that profile sampling sets: "DEPTH" for the family-A codes 3815520
// and 38157440, "TRIP" otherwise.
std::string ProfileSamplingMode(const TInstrumentConfig& config);

// A burst lasts at most the interval less 22 seconds: the samples are cut to fit.
int LimitBurstSamples(int samples, int intervalMinutes, double rateHz);

// The delayed-start text the instrument takes: "dd;mm;yy;hh;nn;00;" and the enabled
// flag as one digit, e.g. "24;12;26;18;30;00;1".
std::string DelayStartTextFor(DateTime when, bool enabled);

// The units page's "Next": user calibrations and units of the pressure, temperature,
// sound-velocity, conductivity, heading and current channels (the Vesk series: pressure
// only) for metric or imperial units; the pressure channel stays in DBAR unless the
// conversion is applied to it (depth output).
void ApplyUnits(bool imperial, bool applyToPressure, TInstrumentConfig& config, ChannelStore& store);

struct ProfilePoints {
    double start = 0.1;
    double interval = 0.5;
};
// Leaving a profile edit: values below 0.1 become 0.1, and a start point that is not a
// whole number of intervals becomes the interval. Both are taken to one decimal place.
ProfilePoints CorrectProfilePoints(double start, double interval);

inline constexpr const char* kDesignSiteText = "OSTREVAN TEST SITE";
inline constexpr double kDesignLatitude = 50.42741;
inline constexpr std::size_t kMaxSiteInfoLength = 30;
inline constexpr int kMaxBurstEdit = 9999;
inline constexpr double kMaxProfileEdit = 9999.0;

enum class TareRequest { None, Set, Zero };

// The operator's answers on the pages; an answer left open keeps what the page shows.
struct SetupRequest {
    std::optional<SamplingChoice> mode; // choosing a mode, as a click on it
    std::optional<std::string> rate;    // a rate item: "0.5" .. "16"
    // Burst page of family A.
    std::optional<int> burstSamples;
    std::optional<int> burstIntervalMinutes;
    std::optional<bool> averageOnly; // "Or just the average?"
    // Burst page of the Vesk tide gauge: B1 .. B5.
    std::optional<int> burstSelection;
    // Time page.
    std::optional<bool> syncClock;
    std::optional<bool> delayStart;         // the "Delay Start Time" box
    std::optional<DateTime> delayStartTime; // the picker (minutes)
    // Units page; it always opens on metric, pressure output.
    bool imperial = false;
    bool applyToPressure = false;
    // Profile page.
    std::optional<double> profileStart;
    std::optional<double> profileInterval;
    // Site page.
    std::optional<std::string> siteInfo;
    std::optional<double> latitude;
    // Tare page.
    TareRequest tare = TareRequest::None;
};

struct SetupOutcome {
    // Empty when every answer could be given; otherwise why not, and nothing is changed.
    std::string error;
    std::vector<std::string> pages; // captions of the pages passed, in order
    bool Ok() const { return error.empty(); }
};

// "Change Setup" through the last page: clears the tare and erase requests, then passes
// the pages the instrument's flow leads through with these answers, setting the values
// and write requests each page sets. Answers for pages the flow does not pass, or for
// controls a page hides, are refused.
SetupOutcome ApplySetup(const SetupRequest& request, InstrumentState& state);

} // namespace halvane
