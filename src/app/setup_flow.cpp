/*
 * Works out what the setup wizard offers an instrument and in which order its pages come.
 * SetupKindOf boils family, software code and revision down to one kind, and the mode and rate
 * lists follow from that kind. The page order is stored nowhere: NextSetupPage and
 * PreviousSetupPage derive it from the configuration on each call, so a change of SamplingMode on
 * the first page reroutes the rest of the walk. The functions keep no state and leave the
 * configuration unchanged.
 */
#include "app/setup_flow.h"

#include <algorithm>

#include "core/number_format.h"
#include "core/text_helpers.h"

namespace halvane::app {

// The family is tested first, so a Vesk instrument gets its kind from LoggerVersion and its
// software code is not looked at.
SetupKind SetupKindOf(const TInstrumentConfig& config) {
    if (config.CompactFamily == InstrumentFamily::Vesk) {
        return IsVeskTideGauge(config.LoggerVersion) ? SetupKind::VeskTideGauge : SetupKind::Vesk;
    }
    const std::string& code = config.SoftwareCode;
    if (Contains(code, "3816530")) {
        return SetupKind::FamilyA16Hz;
    }
    // The revision is compared as text and must sort after "U": code 3815710 with revision "V"
    // gives FamilyAHalfHz, while with "U" itself it falls through to FamilyA.
    for (const char* halfHz : {"3815710", "3815720", "3815730", "38157560", "38157610"}) {
        if (Contains(code, halfHz) && config.SoftwareRevision > "U") {
            return SetupKind::FamilyAHalfHz;
        }
    }
    return SetupKind::FamilyA;
}

// Tested by exclusion, so a kind added to the enum counts as family A until it is named here.
bool IsFamilyAKind(SetupKind kind) {
    return kind != SetupKind::VeskTideGauge && kind != SetupKind::Vesk;
}

const char* SamplingChoiceName(SamplingChoice choice) {
    switch (choice) {
    case SamplingChoice::Continuous:
        return "Continuous";
    case SamplingChoice::Burst:
        return "Burst";
    case SamplingChoice::Profile:
        return "Profile";
    }
    return "";
}

std::vector<SamplingChoice> SamplingChoicesFor(SetupKind kind) {
    switch (kind) {
    case SetupKind::VeskTideGauge:
        return {SamplingChoice::Continuous, SamplingChoice::Burst};
    case SetupKind::Vesk:
        return {SamplingChoice::Continuous, SamplingChoice::Profile};
    // Stands for the three family-A kinds, which differ in their rates but not in their modes.
    default:
        return {SamplingChoice::Continuous, SamplingChoice::Burst, SamplingChoice::Profile};
    }
}

std::vector<std::string> RateChoicesFor(SetupKind kind) {
    switch (kind) {
    case SetupKind::VeskTideGauge:
        return {"1", "2"};
    case SetupKind::FamilyA16Hz:
        return {"1", "2", "4", "8", "16"};
    case SetupKind::FamilyAHalfHz:
        return {"0.5", "1", "2", "4", "8"};
    // Serves both Vesk and FamilyA. A new kind lands here too unless it gets its own case, and it
    // must also join the list in AllRateChoices.
    default:
        return {"1", "2", "4", "8"};
    }
}

std::vector<std::string> AllRateChoices() {
    std::vector<std::string> all;
    for (const SetupKind kind : {SetupKind::VeskTideGauge, SetupKind::Vesk, SetupKind::FamilyA16Hz,
                                 SetupKind::FamilyAHalfHz, SetupKind::FamilyA}) {
        for (const std::string& rate : RateChoicesFor(kind)) {
            // Duplicates are dropped by text, so the kinds have to spell a shared rate alike; "1"
            // and "1.0" would both stay.
            if (std::find(all.begin(), all.end(), rate) == all.end()) {
                all.push_back(rate);
            }
        }
    }
    // Sorted as numbers, because as text "16" would come before "2". The loop collects 1, 2, 4, 8,
    // 16 and then 0.5, which the sort moves to the front.
    std::sort(all.begin(), all.end(), [](const std::string& a, const std::string& b) {
        return ParseNumber(a).value_or(0.0) < ParseNumber(b).value_or(0.0);
    });
    return all;
}

bool IsProfileMode(const std::string& samplingMode) {
    return samplingMode == "TRIP" || samplingMode == "DEPTH";
}

// Yields only modes that SamplingChoicesFor offers for the same kind. A tide gauge configured as
// "TRIP" and a plain Vesk configured as "BURST" both show Continuous.
SamplingChoice SamplingChoiceShown(const TInstrumentConfig& config) {
    const SetupKind kind = SetupKindOf(config);
    const std::string& mode = config.SamplingMode;
    if (kind == SetupKind::VeskTideGauge) {
        return mode == "BURST" ? SamplingChoice::Burst : SamplingChoice::Continuous;
    }
    if (kind == SetupKind::Vesk) {
        return IsProfileMode(mode) ? SamplingChoice::Profile : SamplingChoice::Continuous;
    }
    if (mode == "BURST") {
        return SamplingChoice::Burst;
    }
    return IsProfileMode(mode) ? SamplingChoice::Profile : SamplingChoice::Continuous;
}

// The codes must match in full here, unlike the substring search in SetupKindOf: a longer code
// that merely contains 3815520 gets "TRIP".
std::string ProfileSamplingMode(const TInstrumentConfig& config) {
    if (config.CompactFamily != InstrumentFamily::Vesk &&
        (config.SoftwareCode == "3815520" || config.SoftwareCode == "38157440")) {
        return "DEPTH";
    }
    return "TRIP";
}

// Both burst pages share one caption, so a caption does not identify a page; the form name does.
const char* SetupPageCaption(SetupPage page) {
    switch (page) {
    case SetupPage::ModeAndRate:
        return "Mode and Rate Setup";
    case SetupPage::BurstFamilyA:
    case SetupPage::BurstTide:
        return "Burst Setup";
    case SetupPage::Time:
        return "Time Setup";
    case SetupPage::Units:
        return "Units Setup";
    case SetupPage::Profile:
        return "Profile Setup";
    case SetupPage::Site:
        return "Setup Site Information";
    case SetupPage::Tare:
        return "Pressure Tare Setup";
    }
    return "";
}

// The form numbers do not follow the walk: Time is Setup3, the Units page after it is Setup6, and
// the last page, Tare, is Setup4.
const char* SetupPageFormName(SetupPage page) {
    switch (page) {
    case SetupPage::ModeAndRate:
        return "Setup1";
    case SetupPage::BurstFamilyA:
        return "Setup2";
    case SetupPage::Time:
        return "Setup3";
    case SetupPage::Tare:
        return "Setup4";
    case SetupPage::Profile:
        return "Setup5";
    case SetupPage::Units:
        return "Setup6";
    case SetupPage::Site:
        return "Setup7";
    case SetupPage::BurstTide:
        return "Setup8";
    }
    return "";
}

std::optional<SetupPage> NextSetupPage(SetupPage page, const TInstrumentConfig& config) {
    const bool vesk = config.CompactFamily == InstrumentFamily::Vesk;
    const bool directReading = config.DirectReadingOnly == 1;
    const bool profile = IsProfileMode(config.SamplingMode);
    const bool burst = config.SamplingMode == "BURST";
    switch (page) {
    case SetupPage::ModeAndRate:
        if (vesk) {
            // Only a tide gauge has the B1 to B5 page; another Vesk left in "BURST" goes straight
            // to Time, since its first page offers no burst.
            return burst && SetupKindOf(config) == SetupKind::VeskTideGauge ? SetupPage::BurstTide
                                                                            : SetupPage::Time;
        }
        if (burst) {
            return SetupPage::BurstFamilyA;
        }
        // A direct-reading family-A instrument skips Time in continuous mode, but profile sampling
        // takes it there all the same.
        return profile || !directReading ? SetupPage::Time : SetupPage::Units;
    case SetupPage::BurstFamilyA:
        return directReading ? SetupPage::Units : SetupPage::Time;
    case SetupPage::BurstTide:
        return SetupPage::Time;
    case SetupPage::Time:
        return SetupPage::Units;
    case SetupPage::Units:
        return profile ? SetupPage::Profile : SetupPage::Site;
    case SetupPage::Profile:
        return SetupPage::Site;
    case SetupPage::Site:
        return SetupPage::Tare;
    case SetupPage::Tare:
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<SetupPage> PreviousSetupPage(SetupPage page, const TInstrumentConfig& config) {
    const bool vesk = config.CompactFamily == InstrumentFamily::Vesk;
    const bool burst = config.SamplingMode == "BURST";
    const SetupPage burstPage = vesk ? SetupPage::BurstTide : SetupPage::BurstFamilyA;
    switch (page) {
    case SetupPage::ModeAndRate:
        return std::nullopt;
    case SetupPage::BurstFamilyA:
    case SetupPage::BurstTide:
        return SetupPage::ModeAndRate;
    case SetupPage::Time:
        return burst ? burstPage : SetupPage::ModeAndRate;
    case SetupPage::Units:
        if (config.DirectReadingOnly == 1) {
            return burst ? SetupPage::BurstFamilyA : SetupPage::ModeAndRate;
        }
        return SetupPage::Time;
    case SetupPage::Profile:
        return SetupPage::Units;
    case SetupPage::Site:
        // Uses the same profile test as NextSetupPage does at Units, so Back from Site passes
        // through the Profile page exactly when Next would.
        return IsProfileMode(config.SamplingMode) ? SetupPage::Profile : SetupPage::Units;
    case SetupPage::Tare:
        return SetupPage::Site;
    }
    return std::nullopt;
}

} // namespace halvane::app
