/*
 * Turns a setup request into changes of the instrument's config, channel store and session flags.
 * ApplySetup hands the request to a SetupWalk, which checks the answers page by page on copies and
 * stops at the first refusal; the copies replace the live state only when the outcome is good. The
 * mode page has to run first, because the burst, time and profile pages depend on the mode and
 * rate it settles. The free functions hold the rules for what each kind of instrument offers and
 * how units, burst lengths and profile points are derived.
 */
#include "protocol/setup_choices.h"

#include <algorithm>
#include <cmath>

#include "core/number_format.h"
#include "core/text_helpers.h"

namespace halvane {
namespace {

bool IsProfileMode(const std::string& mode) {
    return mode == "TRIP" || mode == "DEPTH";
}

// Rates compare as numbers, so "1.0" from an instrument still selects "1 Hz".
std::optional<std::string> RateItemFor(SetupKind kind, const std::string& rate) {
    const auto wanted = ParseNumber(rate);
    if (!wanted) {
        return std::nullopt;
    }
    for (const std::string& item : RateChoicesFor(kind)) {
        if (ParseNumber(item) == wanted) {
            // The list's own spelling goes back to the caller, so "1.0" ends up stored as "1".
            return item;
        }
    }
    return std::nullopt;
}

std::string Listed(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) {
        text += (text.empty() ? "" : ", ") + item;
    }
    return text;
}

// A whole-number edit shows a number text as a number (anything else as its minimum).
int EditValue(const std::string& text, int minimum, int maximum) {
    const auto value = ParseInteger(text);
    // Clamping happens on the wide value, before the cast to int. With limits 1 and 9999, "12000"
    // gives 9999 and "abc" gives 1.
    return value ? static_cast<int>(std::clamp<long long>(*value, minimum, maximum)) : minimum;
}

double Tenths(double value) {
    return std::round(value * 10.0) / 10.0;
}

// The member pointer picks the index field to read from whichever store is passed in, so one table
// serves them all. The conversion texts start with ";" because SetUserCal puts the channel's
// address and sub-index in front.
struct UnitRow {
    int ChannelStore::*role;
    const char* metric;
    const char* metricUnit;
    const char* imperial;
    const char* imperialUnit;
};

// Conductivity and heading have the same conversion and unit in both systems; their rows are still
// needed so that a change of units writes a calibration for them too.
constexpr UnitRow kUnitRows[] = {
    {&ChannelStore::PressureIndex, ";15;0;0;0;-2e-6;0.9943;0", "M", ";15;0;0;0;-6.562e-6;3.262139;0", "FEET"},
    {&ChannelStore::TemperatureIndex, ";15;0;0;0;0;1;0", "C", ";15;0;0;0;0;1.8;32", "F"},
    {&ChannelStore::SoundVelocityIndex, ";15;0;0;0;0;1;0", "M/SEC", ";15;0;0;0;0;3.28084;0", "F/SEC"},
    {&ChannelStore::ConductivityIndex, ";15;0;0;0;0;1;0", "MS/CM", ";15;0;0;0;0;1;0", "MS/CM"},
    {&ChannelStore::HeadingIndex, ";15;0;0;0;0;1;0", "DEG", ";15;0;0;0;0;1;0", "DEG"},
    {&ChannelStore::EmXIndex, ";15;0;0;0;0;1e-3;0", "M/SEC", ";15;0;0;0;0;3.28084e-3;0", "F/SEC"},
    {&ChannelStore::EmYIndex, ";15;0;0;0;0;1e-3;0", "M/SEC", ";15;0;0;0;0;3.28084e-3;0", "F/SEC"},
};
// ApplyUnits gives this to the pressure channel, with the unit DBAR, when the chosen units are not
// to apply to pressure.
constexpr const char* kPlainConversion = ";15;0;0;0;0;1;0";

// Joins address, sub-index and conversion into one text: address 11, sub-index 1 and the plain
// conversion give "11;1;15;0;0;0;0;1;0". The slot must be a valid channel slot, which ApplyUnits
// checks before each call, since a negative one would become a huge index below.
void SetUserCal(int slot, const std::string& conversion, TInstrumentConfig& config, ChannelStore& store) {
    const std::string cal = std::to_string(store.ChannelModuleAddress(slot)) + ";" +
                            std::to_string(store.ChannelSubIndex(slot)) + conversion;
    store.SetChannelUserCal(slot, cal);
    // The record keeps the same calibrations by channel, as the read fills them.
    if (config.ChannelUserCal.size() <= static_cast<std::size_t>(slot)) {
        // The list only grows, so calibrations already held for other channels survive.
        config.ChannelUserCal.resize(static_cast<std::size_t>(slot) + 1);
    }
    config.ChannelUserCal[static_cast<std::size_t>(slot)] = cal;
}

// The pages in flow order, each refusing answers it cannot take.
class SetupWalk {
public:
    // Config, store and flags are copied, but the request is held by reference and must outlive
    // the walk. The kind is worked out once, from the config as it stood before any page ran.
    SetupWalk(const SetupRequest& request, const InstrumentState& state)
        : config_(state.Config), store_(state.Store), flags_(state.Flags), r_(request),
          kind_(SetupKindOf(state.Config)) {}

    SetupOutcome Run() {
        // "Change Setup" starts without tare or erase requests.
        config_.ZeroPressureTare = 0;
        config_.SetPressureTare = 0;
        config_.EraseMemory = 0;
        // The && chain fixes the page order and ends the walk at the first page that returns
        // false. Burst() needs the sample rate ModeAndRate() has stored, and Time() and Profile()
        // need its mode. The result itself travels in outcome_, so the bool is not used.
        [[maybe_unused]] const bool passed =
            ModeAndRate() && Burst() && Time() && Units() && Profile() && Site() && Tare();
        return outcome_;
    }

    // Public so that ApplySetup can move them out after the walk. After a refusal they may be half
    // changed and must be dropped.
    TInstrumentConfig config_;
    ChannelStore store_;
    SessionFlags flags_;

private:
    // Returns false so that a page can record its error and leave in a single return statement.
    bool Fail(std::string error) {
        outcome_.error = std::move(error);
        return false;
    }
    // Pages call this on entry, before checking their answers, so the page that refuses is listed
    // too, while a page that does not apply is left out.
    void Pass(const char* caption) { outcome_.pages.emplace_back(caption); }

    bool ModeAndRate() {
        Pass("Mode and Rate Setup");
        const auto modes = SamplingChoicesFor(kind_);
        mode_ = r_.mode.value_or(SamplingChoiceShown(config_));
        // Only a requested mode can fail here, for example Burst on a plain Vesk. The mode taken
        // from the config comes from SamplingChoiceShown, which returns only modes offered for the
        // kind.
        if (std::find(modes.begin(), modes.end(), mode_) == modes.end()) {
            std::string offered;
            for (const SamplingChoice m : modes) {
                offered += (offered.empty() ? "" : ", ") + std::string(SamplingChoiceName(m));
            }
            return Fail(std::string(SamplingChoiceName(mode_)) +
                        " sampling is not offered for this instrument; "
                        "choose " +
                        offered);
        }
        const bool tide = kind_ == SetupKind::VeskTideGauge;
        const bool rateFixed = mode_ == SamplingChoice::Profile || (tide && mode_ == SamplingChoice::Burst);
        // Starts from the instrument's own rate; it is empty when that rate is not in the list for
        // this kind.
        std::optional<std::string> rate = RateItemFor(kind_, config_.SampleRate);
        if (r_.rate) {
            if (rateFixed) {
                return Fail(mode_ == SamplingChoice::Profile
                                ? "the sample rate is fixed at 8 Hz in profile sampling"
                                : "the tide gauge's burst selection sets the sample rate");
            }
            rate = RateItemFor(kind_, *r_.rate);
            if (!rate) {
                return Fail("sample rate \"" + *r_.rate +
                            "\" Hz is not offered for this instrument; choose " +
                            Listed(RateChoicesFor(kind_)));
            }
        }
        // Choosing profile sampling selects 8 Hz.
        if (r_.mode == SamplingChoice::Profile && !tide) {
            // This takes an explicit request for profile sampling. A profile mode carried over
            // from the config keeps its listed rate at this point, and the switch below then sets
            // 8 for a plain Vesk.
            rate = "8";
        }
        // A missing rate is tolerated only where the mode fixes it. A tide gauge set to burst
        // holds "8", which is not in its list of 1 and 2: staying in burst passes, because Burst()
        // writes the rate again, but changing to continuous is refused unless the request names a
        // rate.
        if (rate) {
            config_.SampleRate = *rate;
        } else if (!rateFixed) {
            return Fail("the instrument's sample rate \"" + config_.SampleRate +
                        "\" is not offered: choose one of " + Listed(RateChoicesFor(kind_)));
        }
        switch (mode_) {
        case SamplingChoice::Continuous:
            config_.SamplingMode = "CONT";
            break;
        case SamplingChoice::Burst:
            config_.SamplingMode = "BURST";
            break;
        case SamplingChoice::Profile:
            if (kind_ == SetupKind::Vesk) {
                config_.SampleRate = "8";
            }
            config_.SamplingMode = ProfileSamplingMode(config_);
            break;
        }
        burstChosen_ = mode_ == SamplingChoice::Burst;
        if (!IsFamilyAKind(kind_)) {
            // Family A instruments keep the flag they had; for the others it goes off only for a
            // plain Vesk in profile sampling.
            flags_.TimeSeriesDisplaysEnabled =
                !(kind_ == SetupKind::Vesk && mode_ == SamplingChoice::Profile);
        }
        return true;
    }

    bool Burst() {
        const bool familyABurst = IsFamilyAKind(kind_) && mode_ == SamplingChoice::Burst;
        const bool tideBurst = kind_ == SetupKind::VeskTideGauge && mode_ == SamplingChoice::Burst;
        // Answers that do not apply are refused, not ignored, so the caller learns that they would
        // have had no effect.
        if (!familyABurst && (r_.burstSamples || r_.burstIntervalMinutes || r_.averageOnly)) {
            return Fail("burst samples, interval and averaging apply only to burst sampling on a KORVA or "
                        "RUNDA instrument");
        }
        if (!tideBurst && r_.burstSelection) {
            return Fail("the burst selection applies only to burst sampling on a tide gauge");
        }
        if (familyABurst) {
            Pass("Burst Setup");
            for (const auto& value : {r_.burstSamples, r_.burstIntervalMinutes}) {
                if (value && (*value < 1 || *value > kMaxBurstEdit)) {
                    return Fail("burst samples and interval must lie between 1 and 9999");
                }
            }
            // An unanswered edit falls back to the stored text, brought into range by EditValue.
            // The interval is needed before the samples can be limited.
            const int interval =
                r_.burstIntervalMinutes.value_or(EditValue(config_.BurstIntervalMinutes, 1, kMaxBurstEdit));
            const int samples = r_.burstSamples.value_or(EditValue(config_.BurstSamples, 1, kMaxBurstEdit));
            const double rate = ParseNumber(config_.SampleRate).value_or(1.0);
            config_.BurstSamples = std::to_string(LimitBurstSamples(samples, interval, rate));
            config_.BurstIntervalMinutes = std::to_string(interval);
            // Without an answer "FIXED" stays as it is, and any other stored text becomes "NONE".
            config_.AverageMode = r_.averageOnly.value_or(config_.AverageMode == "FIXED") ? "FIXED" : "NONE";
        }
        if (tideBurst) {
            Pass("Burst Setup");
            std::optional<int> selection = r_.burstSelection;
            if (!selection) {
                const auto current = ParseInteger(config_.BurstSamples);
                // On a tide gauge BurstSamples holds the selection number, 1 to 5, and not a count
                // of samples. A stored value outside that range leaves the selection empty, so the
                // check below asks for one.
                if (current && *current >= 1 && *current <= 5) {
                    selection = static_cast<int>(*current);
                }
            }
            if (!selection || *selection < 1 || *selection > 5) {
                return Fail(
                    "choose a burst selection from 1 to 5 (B1 30 seconds / 1 minute ... B5 60 seconds / "
                    "30 minutes)");
            }
            config_.BurstSamples = std::to_string(*selection);
            config_.SampleRate = "8";
        }
        return true;
    }

    bool Time() {
        // False only for a direct-reading family A instrument outside profile sampling, which
        // skips the page altogether.
        const bool passed =
            !(IsFamilyAKind(kind_) && config_.DirectReadingOnly == 1 && mode_ != SamplingChoice::Profile);
        if (!passed) {
            // An explicit "do not sync" is accepted because it asks for nothing, whereas any
            // delayed start answer is refused, even one that switches it off.
            if (r_.syncClock == true || r_.delayStart || r_.delayStartTime) {
                return Fail("this instrument has no clock to set: it is a direct-reading instrument");
            }
            return true;
        }
        Pass("Time Setup");
        const bool boxShown = IsFamilyAKind(kind_) && burstChosen_;
        // The start time can also be changed where a delayed start is already enabled, even if the
        // switch itself is not available.
        const bool pickerShown = boxShown || config_.DelayStartEnabled == 1;
        if (r_.delayStart && !boxShown) {
            return Fail(
                "a delayed start can be switched only for burst sampling on a KORVA or RUNDA instrument");
        }
        if (r_.delayStartTime && !pickerShown) {
            return Fail(
                "a delayed start time can be set only for burst sampling on a KORVA or RUNDA instrument");
        }
        if (r_.delayStart || r_.delayStartTime) {
            const bool enabled = r_.delayStart.value_or(config_.DelayStartEnabled == 1);
            // The picker shows minutes.
            const DateTime when = r_.delayStartTime.value_or(config_.DelayStartTime);
            // Times count in days, so 1440 turns them into minutes. The small addition keeps a
            // whole minute from dropping to the one before through rounding error: 719.99999999
            // still becomes 720.
            const DateTime minutes = std::floor(when * 1440.0 + 1e-7) / 1440.0;
            config_.DelayStartEnabled = enabled ? 1 : 0;
            config_.DelayStartTime = minutes;
            config_.DelayStartText = DelayStartTextFor(minutes, enabled);
            config_.SetDelayStart = 1;
        }
        // With no answer given, the clock is set only when the instrument's error flags report a
        // time error.
        if (r_.syncClock.value_or((config_.InstrumentErrors & kErrorInstrumentTime) != 0)) {
            config_.SetClock = 1;
        }
        return true;
    }

    bool Units() {
        Pass("Units Setup");
        ApplyUnits(r_.imperial, r_.applyToPressure, config_, store_);
        return true;
    }

    bool Profile() {
        const bool passed = mode_ == SamplingChoice::Profile;
        if (!passed) {
            if (r_.profileStart || r_.profileInterval) {
                return Fail("the profile start and interval apply only to profile sampling");
            }
            return true;
        }
        Pass("Profile Setup");
        if (r_.profileStart && !IsFamilyAKind(kind_)) {
            return Fail("a Vesk instrument has no profile start point");
        }
        for (const auto& value : {r_.profileStart, r_.profileInterval}) {
            // Written as a negated range test so that NaN is refused as well. Values from 0 up to
            // 0.1 pass and are raised to 0.1 by CorrectProfilePoints.
            if (value && !(*value >= 0.0 && *value <= kMaxProfileEdit)) {
                return Fail("the profile start and interval must lie between 0.1 and 9999.0");
            }
        }
        // Stored values go through the same correction as requested ones, so the pair written back
        // fits together even when neither was answered.
        const ProfilePoints points =
            CorrectProfilePoints(r_.profileStart.value_or(config_.ProfileStart),
                                 r_.profileInterval.value_or(config_.ProfileInterval));
        config_.ProfileStart = points.start;
        config_.ProfileInterval = points.interval;
        return true;
    }

    bool Site() {
        Pass("Setup Site Information");
        // Filling the edits on show counts as a change when they differ from the design values.
        std::string site = config_.SiteInfo;
        if (site != kDesignSiteText) {
            config_.SetSiteInfo = 1;
        }
        if (r_.siteInfo) {
            if (r_.siteInfo->size() > kMaxSiteInfoLength) {
                return Fail("the site information holds at most 30 characters");
            }
            // The comparison is with the stored text, so repeating the text the instrument already
            // has does not raise the flag by itself.
            if (*r_.siteInfo != site) {
                config_.SetSiteInfo = 1;
            }
            site = *r_.siteInfo;
        }
        config_.SiteInfo = site;

        // The latitude edit has five decimals.
        const auto fiveDecimals = [](double value) { return std::round(value * 1e5) / 1e5; };
        double latitude = fiveDecimals(config_.LocalLatitude);
        if (latitude != kDesignLatitude) {
            config_.SetLatitude = 1;
            config_.LocalLatitude = latitude;
        }
        if (r_.latitude) {
            // The negated test also refuses NaN, which would fail both comparisons.
            if (!(*r_.latitude >= -90.0 && *r_.latitude <= 90.0)) {
                return Fail("the latitude must lie between -90 and 90 degrees");
            }
            // Both sides are rounded to five decimals first, so 51.234561 against a stored
            // 51.23456 is no change.
            if (fiveDecimals(*r_.latitude) != latitude) {
                latitude = fiveDecimals(*r_.latitude);
                config_.SetLatitude = 1;
                config_.LocalLatitude = latitude;
            }
        }
        return true;
    }

    bool Tare() {
        Pass("Pressure Tare Setup");
        if (r_.tare == TareRequest::None) {
            return true;
        }
        if (store_.PressureIndex >= MaxChannels) {
            return Fail("No Pressure Fitted: the pressure tare cannot be set");
        }
        // At most one of the two requests is raised. Run() cleared both beforehand, so leaving
        // early for None means no tare action.
        config_.SetPressureTare = r_.tare == TareRequest::Set ? 1 : 0;
        config_.ZeroPressureTare = r_.tare == TareRequest::Zero ? 1 : 0;
        return true;
    }

    const SetupRequest& r_;
    SetupKind kind_;
    SamplingChoice mode_ = SamplingChoice::Continuous;
    bool burstChosen_ = false;
    SetupOutcome outcome_;
};

} // namespace

// The tests run from the most specific to the general: compact family first, then the 16 Hz code,
// then the half-hertz codes, and everything else is plain FamilyA. The result decides which modes,
// rates and pages apply.
SetupKind SetupKindOf(const TInstrumentConfig& config) {
    if (config.CompactFamily == 1) {
        return IsVeskTideGauge(config.LoggerVersion) ? SetupKind::VeskTideGauge : SetupKind::Vesk;
    }
    const std::string& code = config.SoftwareCode;
    if (Contains(code, "3816530")) {
        return SetupKind::FamilyA16Hz;
    }
    for (const char* halfHz : {"3815710", "3815720", "3815730", "38157560", "38157610"}) {
        // Revisions compare as text and must come after "U": "V" qualifies, "U" itself does not.
        if (Contains(code, halfHz) && config.SoftwareRevision > "U") {
            return SetupKind::FamilyAHalfHz;
        }
    }
    return SetupKind::FamilyA;
}

// Defined by exclusion, so a kind added to the enum counts as family A until it is named here.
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
    default:
        return {SamplingChoice::Continuous, SamplingChoice::Burst, SamplingChoice::Profile};
    }
}

// These texts are what ends up in SampleRate. ModeAndRate() sets "8" for profile sampling without
// looking it up, so each kind that offers profile sampling needs "8" in its list.
std::vector<std::string> RateChoicesFor(SetupKind kind) {
    switch (kind) {
    case SetupKind::VeskTideGauge:
        return {"1", "2"};
    case SetupKind::FamilyA16Hz:
        return {"1", "2", "4", "8", "16"};
    case SetupKind::FamilyAHalfHz:
        return {"0.5", "1", "2", "4", "8"};
    default:
        return {"1", "2", "4", "8"};
    }
}

// A mode text the kind does not offer shows as Continuous, for example "BURST" on a plain Vesk or
// "TRIP" on a tide gauge. ModeAndRate() relies on this when the request names no mode.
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

std::string ProfileSamplingMode(const TInstrumentConfig& config) {
    // The software code must match in full here, unlike the substring search in SetupKindOf.
    // IsProfileMode accepts both results, so either reads back as profile sampling.
    if (config.CompactFamily != 1 &&
        (config.SoftwareCode == "3815520" || config.SoftwareCode == "38157440")) {
        return "DEPTH";
    }
    return "TRIP";
}

// A burst has to end at least 22 seconds before its interval does. An interval of 1 minute leaves
// 38 seconds, so 100 samples at 2 Hz, which take 50 seconds, are cut to 76. A rate of zero or less
// leaves the count unchanged.
int LimitBurstSamples(int samples, int intervalMinutes, double rateHz) {
    const double longest = intervalMinutes * 60.0 - 22.0;
    if (rateHz > 0.0 && samples / rateHz > longest) {
        // The tiny addition stops a product just under a whole number from losing a sample, and
        // the lower bound of 0 covers intervals shorter than 22 seconds.
        return std::max(0, static_cast<int>(std::floor(longest * rateHz + 1e-9)));
    }
    return samples;
}

std::string DelayStartTextFor(DateTime when, bool enabled) {
    // Seconds are written as 00, which agrees with the whole-minute time that Time() passes. The
    // last field is 1 for an enabled delay and 0 otherwise.
    return FormatDateTimePattern(when, "dd;MM;yy;HH;nn;") + "00;" + (enabled ? "1" : "0");
}

// Writes a calibration and unit for each fitted channel in the table, then settles pressure
// separately. It changes both config and store, so callers must keep the two together.
void ApplyUnits(bool imperial, bool applyToPressure, TInstrumentConfig& config, ChannelStore& store) {
    config.ImperialUnits = imperial ? 1 : 0;
    const bool vesk = config.CompactFamily == 1;
    for (const UnitRow& row : kUnitRows) {
        const int slot = store.*row.role;
        // Channels that are not fitted are skipped, and on the compact family only pressure is
        // converted.
        if (!IsChannelSlot(slot) || (vesk && row.role != &ChannelStore::PressureIndex)) {
            continue;
        }
        SetUserCal(slot, imperial ? row.imperial : row.metric, config, store);
        store.SetChannelUnit(slot, imperial ? row.imperialUnit : row.metricUnit);
    }
    if (applyToPressure) {
        config.DepthOutput = 1;
    } else {
        // This must come after the loop, which has already given pressure the metric or imperial
        // depth conversion; here that is replaced so that pressure stays in DBAR.
        if (IsChannelSlot(store.PressureIndex)) {
            SetUserCal(store.PressureIndex, kPlainConversion, config, store);
            store.SetChannelUnit(store.PressureIndex, "DBAR");
        }
        config.DepthOutput = 0;
    }
    // Raised on each call, even if the units are the same as before, since the calibrations and
    // unit names have been written anew.
    config.SetSamplingRegime = 1;
    config.SetUserLabels = 1;
}

// Rounds both values to tenths and makes the start a whole multiple of the interval. With 2.5 and
// 1.0 the remainder of 25 by 10 is 5, so the start becomes 1.0; a start below the interval, such
// as 0.5 with 2.0, becomes 2.0. The minimum of 0.1 also keeps the divisor from being zero.
ProfilePoints CorrectProfilePoints(double start, double interval) {
    ProfilePoints points{std::max(Tenths(start), 0.1), std::max(Tenths(interval), 0.1)};
    // In tenths the test is exact: 3.0 over 1.5 is whole, 2.5 over 1.0 is not.
    const auto startTenths = static_cast<long long>(std::llround(points.start * 10.0));
    const auto intervalTenths = static_cast<long long>(std::llround(points.interval * 10.0));
    if (startTenths % intervalTenths != 0) {
        points.start = points.interval;
    }
    return points;
}

SetupOutcome ApplySetup(const SetupRequest& request, InstrumentState& state) {
    // The pages work on copies, so that a refused answer changes nothing.
    SetupWalk walk(request, state);
    SetupOutcome outcome = walk.Run();
    if (outcome.Ok()) {
        // All three are replaced together, because the config's calibrations by channel mirror
        // those in the store.
        state.Config = std::move(walk.config_);
        state.Store = std::move(walk.store_);
        state.Flags = walk.flags_;
    }
    return outcome;
}

} // namespace halvane
