/*
 * Keeps the rules of the setup pages apart from how they are drawn. A page object is built from
 * the instrument's configuration, takes edits through its setters, and in Next() writes its values
 * to the SetupSubject, answering with Stored() or Refused(). Not everything waits for Next(): the
 * time, units, site and tare setters change the configuration at once, and building a SitePage can
 * do so too. The configuration's Set... fields are request marks raised along the way. Pages
 * depend on what earlier ones stored, so each should be built when it is reached.
 */
#include "app/setup_pages.h"

#include <algorithm>
#include <cmath>

#include "core/number_format.h"

namespace halvane::app {
namespace {

// Rates compare as numbers, so "1.0" from an instrument still selects "1 Hz".
std::optional<std::string> RateItemFor(const std::vector<std::string>& items, const std::string& rate) {
    const auto wanted = ParseNumber(rate);
    if (!wanted) {
        return std::nullopt;
    }
    for (const std::string& item : items) {
        // The match is by value but the item's own text is returned, so "2.0" comes back as "2".
        // An item that does not parse never matches, because wanted holds a value here.
        if (ParseNumber(item) == wanted) {
            return item;
        }
    }
    return std::nullopt;
}

// A whole-number edit shows a number text as a number (anything else as its minimum).
int EditValue(const std::string& text, const WholeLimit& limit) {
    // Clamping happens in long long before the cast, so a number too large for int ends at
    // limit.most instead of overflowing.
    const auto value = ParseInteger(text);
    return value ? static_cast<int>(std::clamp<long long>(*value, limit.least, limit.most)) : limit.least;
}

double Tenths(double value) {
    return std::round(value * 10.0) / 10.0;
}

// The latitude as its edit holds it: five decimals.
double LatitudeEditValue(double value) {
    const double scale = std::pow(10.0, kLatitudeLimit.decimals);
    return std::round(value * scale) / scale;
}

// One sensor's conversions and unit names in both systems. The role points to the ChannelStore
// member holding that sensor's slot, so ApplyUnits can look the slot up in whichever store it is
// given.
struct UnitRow {
    int ChannelStore::*role;
    const char* metric;
    const char* metricUnit;
    const char* imperial;
    const char* imperialUnit;
};

// Each conversion starts with a semicolon because SetUserCal puts the channel's address in front.
// The last two numbers are factor and offset, as the temperature row shows: 1.8 and 32 turn 20 C
// into 68 F. Conductivity and heading are the same in both systems.
constexpr UnitRow kUnitRows[] = {
    {&ChannelStore::PressureIndex, ";15;0;0;0;-2e-6;0.9943;0", "M", ";15;0;0;0;-6.562e-6;3.262139;0", "FEET"},
    {&ChannelStore::TemperatureIndex, ";15;0;0;0;0;1;0", "C", ";15;0;0;0;0;1.8;32", "F"},
    {&ChannelStore::SoundVelocityIndex, ";15;0;0;0;0;1;0", "M/SEC", ";15;0;0;0;0;3.28084;0", "F/SEC"},
    {&ChannelStore::ConductivityIndex, ";15;0;0;0;0;1;0", "MS/CM", ";15;0;0;0;0;1;0", "MS/CM"},
    {&ChannelStore::HeadingIndex, ";15;0;0;0;0;1;0", "DEG", ";15;0;0;0;0;1;0", "DEG"},
    {&ChannelStore::EmXIndex, ";15;0;0;0;0;1e-3;0", "M/SEC", ";15;0;0;0;0;3.28084e-3;0", "F/SEC"},
    {&ChannelStore::EmYIndex, ";15;0;0;0;0;1e-3;0", "M/SEC", ";15;0;0;0;0;3.28084e-3;0", "F/SEC"},
};
// Factor 1 and offset 0 leave the value as it is; ApplyUnits uses this to keep pressure in DBAR.
constexpr const char* kPlainConversion = ";15;0;0;0;0;1;0";

// Address 3 and sub-index 1 with the plain conversion give "3;1;15;0;0;0;0;1;0". The slot must
// already have passed IsChannelSlot, since it is used as an index below.
void SetUserCal(int slot, const std::string& conversion, TInstrumentConfig& config, ChannelStore& store) {
    const std::string cal = std::to_string(store.ChannelModuleAddress(slot)) + ";" +
                            std::to_string(store.ChannelSubIndex(slot)) + conversion;
    store.SetChannelUserCal(slot, cal);
    // The record keeps the same calibrations by channel, as the read fills them.
    if (config.ChannelUserCal.size() <= static_cast<std::size_t>(slot)) {
        // Grows the list just far enough to hold this slot; slots skipped on the way get empty
        // texts.
        config.ChannelUserCal.resize(static_cast<std::size_t>(slot) + 1);
    }
    config.ChannelUserCal[static_cast<std::size_t>(slot)] = cal;
}

PageNext Stored() {
    return {true, {}};
}

// Callers return this before they write anything, so a refused page leaves the subject as it was.
PageNext Refused(std::string problem) {
    return {false, std::move(problem)};
}

} // namespace

// Drops requests left over from an earlier setup. TarePage fills its two boxes from these fields,
// so this has to run before that page is built.
void BeginSetup(TInstrumentConfig& config) {
    config.ZeroPressureTare = 0;
    config.SetPressureTare = 0;
    config.EraseMemory = 0;
}

// A burst has to end 22 seconds before its interval does. One minute leaves 38 seconds, so at 8 Hz
// 400 samples are cut to 304 while 300 pass unchanged. An interval of 0 gives 0 samples, and a
// rate of 0 or less applies no limit.
int LimitBurstSamples(int samples, int intervalMinutes, double rateHz) {
    const double longest = intervalMinutes * 60.0 - 22.0;
    if (rateHz > 0.0 && samples / rateHz > longest) {
        // The small addend keeps a product that lands just below a whole number from losing a
        // sample to floor.
        return std::max(0, static_cast<int>(std::floor(longest * rateHz + 1e-9)));
    }
    return samples;
}

// The seconds are fixed at 00 and the last field is the on/off flag: 14:07 with the delay on ends
// in "14;07;00;1".
std::string DelayStartTextFor(DateTime when, bool enabled) {
    return FormatDateTimePattern(when, "dd;MM;yy;HH;nn;") + "00;" + (enabled ? "1" : "0");
}

// Runs in two passes whose order matters: the table sets the units of every fitted sensor, then
// pressure alone may be put back to DBAR. The request marks are raised even if the units did not
// change.
void ApplyUnits(bool imperial, bool applyToPressure, TInstrumentConfig& config, ChannelStore& store) {
    config.ImperialUnits = imperial ? 1 : 0;
    const bool vesk = config.CompactFamily == InstrumentFamily::Vesk;
    for (const UnitRow& row : kUnitRows) {
        const int slot = store.*row.role;
        // Sensors that are not fitted have no valid slot and are skipped. For a Vesk only the
        // pressure row applies; its other channels keep their calibrations and units.
        if (!IsChannelSlot(slot) || (vesk && row.role != &ChannelStore::PressureIndex)) {
            continue;
        }
        SetUserCal(slot, imperial ? row.imperial : row.metric, config, store);
        store.SetChannelUnit(slot, imperial ? row.imperialUnit : row.metricUnit);
    }
    if (applyToPressure) {
        config.DepthOutput = 1;
    } else {
        if (IsChannelSlot(store.PressureIndex)) {
            // Replaces the depth conversion that the loop has just given the pressure channel.
            SetUserCal(store.PressureIndex, kPlainConversion, config, store);
            store.SetChannelUnit(store.PressureIndex, "DBAR");
        }
        config.DepthOutput = 0;
    }
    config.SetSamplingRegime = 1;
    config.SetUserLabels = 1;
}

ProfilePoints CorrectProfilePoints(double start, double interval) {
    ProfilePoints points{std::max(Tenths(start), kLeastProfilePoint),
                         std::max(Tenths(interval), kLeastProfilePoint)};
    // In tenths the test is exact: 3.0 over 1.5 is whole, 2.5 over 1.0 is not.
    const auto startTenths = static_cast<long long>(std::llround(points.start * 10.0));
    // The remainder below needs a divisor above zero, which rests on kLeastProfilePoint rounding
    // to at least one tenth.
    const auto intervalTenths = static_cast<long long>(std::llround(points.interval * 10.0));
    if (startTenths % intervalTenths != 0) {
        points.start = points.interval;
    }
    return points;
}

// --- Mode and rate ------------------------------------------------------------------------

ModeRatePage::ModeRatePage(const TInstrumentConfig& config)
    : kind_(SetupKindOf(config)), modes_(SamplingChoicesFor(kind_)), rates_(RateChoicesFor(kind_)) {
    // Stays empty when the instrument's rate is not offered; Next() then refuses as long as the
    // rate group is enabled and visible.
    rate_ = RateItemFor(rates_, config.SampleRate);
    mode_ = SamplingChoiceShown(config);
    const bool tide = kind_ == SetupKind::VeskTideGauge;
    // The tide gauge's burst selection fixes the rate later, in TideBurstPage::Next, so there is
    // nothing to choose here.
    if (*mode_ == SamplingChoice::Burst && tide) {
        rateEnabled_ = false;
        rateVisible_ = false;
    } else if (*mode_ == SamplingChoice::Profile) {
        rateEnabled_ = false;
        // The Vesk series hides the explanation with the group; family A only disables.
        rateVisible_ = IsFamilyAKind(kind_);
    }
}

// Has to agree with SamplingChoicesFor, as does ProfileExplanationVisible: a plain Vesk offers no
// burst and a tide gauge no profile.
bool ModeRatePage::BurstExplanationVisible() const {
    return kind_ != SetupKind::Vesk;
}

bool ModeRatePage::ProfileExplanationVisible() const {
    return kind_ != SetupKind::VeskTideGauge;
}

std::string ModeRatePage::RateExplanation() const {
    if (kind_ == SetupKind::VeskTideGauge) {
        return "This is how often measurements will be made, up to 2Hz.";
    }
    return "This is how often measurements will be made, up to 8Hz. In continuous mode your eyes may not "
           "be able to see the data on screen faster than 2Hz. For profile mode this defaults to 8Hz to "
           "allow the instrument to be raised and lowered quickly.";
}

// A mode this kind does not offer returns false and changes nothing.
bool ModeRatePage::ChooseMode(SamplingChoice mode) {
    if (std::find(modes_.begin(), modes_.end(), mode) == modes_.end()) {
        return false;
    }
    mode_ = mode;
    // The constructor or an earlier choice may have hidden the group, so it is shown again before
    // the cases below decide.
    rateVisible_ = true;
    if (kind_ == SetupKind::VeskTideGauge) {
        rateEnabled_ = true;
        rateVisible_ = mode != SamplingChoice::Burst;
    } else if (mode == SamplingChoice::Profile) {
        // Overwrites the chosen rate without remembering it, so going back to Continuous still
        // shows 8.
        rate_ = "8";
        rateEnabled_ = false;
    } else {
        rateEnabled_ = true;
    }
    return true;
}

bool ModeRatePage::ChooseRate(const std::string& rate) {
    const auto item = RateItemFor(rates_, rate);
    if (!item) {
        return false;
    }
    rate_ = item;
    return true;
}

PageNext ModeRatePage::Next(SetupSubject& subject) const {
    if (!mode_) {
        return {};
    }
    TInstrumentConfig& config = subject.Config;
    const bool vesk = !IsFamilyAKind(kind_);
    // A Vesk page opened in profile mode never passed through ChooseMode and may still hold
    // another rate, so 8 is written regardless. Family A writes back the rate it holds.
    if (*mode_ == SamplingChoice::Profile && vesk) {
        config.SampleRate = "8";
    } else if (rate_) {
        config.SampleRate = *rate_;
    } else if (rateEnabled_ && rateVisible_) {
        // The instrument reported a rate this page does not offer: one must be chosen.
        return Refused("Choose a sampling rate: the instrument's rate \"" + config.SampleRate +
                       "\" Hz is not one of those offered.");
    }
    switch (*mode_) {
    case SamplingChoice::Continuous:
        config.SamplingMode = "CONT";
        break;
    case SamplingChoice::Burst:
        config.SamplingMode = "BURST";
        break;
    case SamplingChoice::Profile:
        config.SamplingMode = vesk ? "TRIP" : ProfileSamplingMode(config);
        break;
    }
    // Kept as 1 or 0, the form in which TimePage's constructor tests its burstChosen argument.
    subject.BurstChosen = *mode_ == SamplingChoice::Burst ? 1 : 0;
    // The display flag is touched only for the Vesk family, where profile sampling switches it off
    // and every other mode switches it on.
    if (vesk) {
        subject.Flags.TimeSeriesDisplaysEnabled =
            !(kind_ == SetupKind::Vesk && *mode_ == SamplingChoice::Profile);
    }
    return Stored();
}

// --- Burst, family A ----------------------------------------------------------------------

BurstPage::BurstPage(const TInstrumentConfig& config)
    : rate_(config.SampleRate), samples_(EditValue(config.BurstSamples, kBurstEditLimit)),
      interval_(EditValue(config.BurstIntervalMinutes, kBurstEditLimit)),
      averageOnly_(config.AverageMode == "FIXED") {
    Limit(); // filling the edits is a change like any other
}

std::string BurstPage::RateLine() const {
    return "You have selected " + rate_ + "Hz sample rate.";
}

void BurstPage::Limit() {
    // A rate that cannot be read counts as 1 Hz. The clamp comes last because the limit can return
    // 0, so the edit's own range has the final word.
    const int limited = LimitBurstSamples(samples_, interval_, ParseNumber(rate_).value_or(1.0));
    samples_ = kBurstEditLimit.Clamp(limited);
}

void BurstPage::SetSamples(int samples) {
    samples_ = kBurstEditLimit.Clamp(samples);
    Limit();
}

// A shorter interval can lower the samples, and a longer one does not bring them back: within the
// edit's range, 400 samples at 8 Hz drop to 304 at 1 minute and stay 304 at 2.
void BurstPage::SetIntervalMinutes(int minutes) {
    interval_ = kBurstEditLimit.Clamp(minutes);
    Limit();
}

PageNext BurstPage::Next(SetupSubject& subject) const {
    TInstrumentConfig& config = subject.Config;
    config.BurstSamples = std::to_string(samples_);
    config.BurstIntervalMinutes = std::to_string(interval_);
    // Averaging is a two-way choice here, so any text other than "FIXED" found in the
    // configuration is replaced by "NONE".
    config.AverageMode = averageOnly_ ? "FIXED" : "NONE";
    return Stored();
}

// --- Burst, Vesk tide gauge ---------------------------------------------------------------

TideBurstPage::TideBurstPage(const TInstrumentConfig& config) {
    // For a tide gauge BurstSamples carries the number of the burst selection, not a sample count.
    // A number outside the range leaves the selection empty, and Next() then asks for one.
    const auto current = ParseInteger(config.BurstSamples);
    if (current && kTideBurstSelectionLimit.Admits(*current)) {
        selection_ = static_cast<int>(*current);
    }
}

const std::vector<std::string>& TideBurstPage::Items() {
    static const std::vector<std::string> items = {
        "B1 30 seconds / 1 minute",   "B2 40 seconds / 5 minutes",  "B3 40 seconds / 10 minutes",
        "B4 40 seconds / 15 minutes", "B5 60 seconds / 30 minutes",
    };
    return items;
}

bool TideBurstPage::Choose(int selection) {
    if (!kTideBurstSelectionLimit.Admits(selection)) {
        return false;
    }
    selection_ = selection;
    return true;
}

PageNext TideBurstPage::Next(SetupSubject& subject) const {
    if (!selection_) {
        return Refused("Choose a burst selection from B1 to B5.");
    }
    subject.Config.BurstSamples = std::to_string(*selection_);
    // This rate is not among the tide gauge's own 1 and 2 Hz. If the mode page is built again and
    // switched to Continuous, no rate is selected and one must be chosen.
    subject.Config.SampleRate = "8";
    return Stored();
}

// --- Time ---------------------------------------------------------------------------------

TimePage::TimePage(const TInstrumentConfig& config, int burstChosen)
    : sync_((config.InstrumentErrors & kErrorInstrumentTime) != 0), delay_(config.DelayStartEnabled == 1),
      picker_(config.DelayStartTime) {
    // Only instruments outside the Vesk family with burst sampling get the delay box. The picker
    // also appears when a delayed start is already enabled in the configuration.
    delayBoxVisible_ = config.CompactFamily != InstrumentFamily::Vesk && burstChosen == 1;
    pickerVisible_ = delayBoxVisible_ || config.DelayStartEnabled == 1;
}

std::string TimePage::InstrumentTimeText(DateTime instrumentClock) {
    return "Current instrument time : " + FormatDate(instrumentClock) + " " + FormatTime(instrumentClock);
}

// Writes the flag, the time and the text together so that they cannot disagree. The request is
// raised for switching the delay off as well, since the text then carries the flag 0.
void TimePage::StoreDelay(TInstrumentConfig& config) const {
    config.DelayStartEnabled = delay_ ? 1 : 0;
    config.DelayStartTime = picker_;
    config.DelayStartText = DelayStartTextFor(picker_, delay_);
    config.SetDelayStart = 1;
}

void TimePage::SetDelayStart(bool delay, TInstrumentConfig& config) {
    delay_ = delay;
    StoreDelay(config);
}

// Times count in days, hence 1440 minutes. Floor drops the seconds, so 14:07:59 becomes 14:07, and
// the small addend keeps an exact minute from slipping to the one before.
void TimePage::SetDelayStartTime(DateTime when, TInstrumentConfig& config) {
    // The picker shows minutes.
    picker_ = std::floor(when * 1440.0 + 1e-7) / 1440.0;
    StoreDelay(config);
}

PageNext TimePage::Next(SetupSubject& subject) const {
    if (sync_) {
        subject.Config.SetClock = 1; // an unchecked box leaves the request as it was
    }
    return Stored();
}

// --- Units --------------------------------------------------------------------------------

void UnitsPage::SetImperial(bool imperial, TInstrumentConfig& config) {
    imperial_ = imperial;
    config.SetUserLabels = 1;
}

void UnitsPage::SetApplyToPressure(bool apply, TInstrumentConfig& config) {
    applyToPressure_ = apply;
    config.SetUserLabels = 1;
}

PageNext UnitsPage::Next(SetupSubject& subject) const {
    // Calibrations and channel units are rewritten only at this point; the setters above just
    // remember the choice and raise the label request.
    ApplyUnits(imperial_, applyToPressure_, subject.Config, subject.Store);
    return Stored();
}

// --- Profile ------------------------------------------------------------------------------

ProfilePage::ProfilePage(const TInstrumentConfig& config, const ChannelStore& store)
    : startVisible_(config.CompactFamily != InstrumentFamily::Vesk), points_{config.ProfileStart,
                                                                             config.ProfileInterval} {
    // ApplyUnits sets this unit, so the page shows the right one only if it is built after the
    // units page has stored its choice.
    if (IsChannelSlot(store.PressureIndex)) {
        unit_ = store.ChannelUnit(store.PressureIndex);
    }
}

namespace {
double ProfileEditValue(double value) {
    return std::clamp(value, kProfilePointLimit.least, kProfilePointLimit.most);
}
} // namespace

// The typed start may not survive: with an interval of 2.0, a start of 5.0 is no multiple and
// becomes 2.0.
void ProfilePage::SetStart(double start) {
    points_ = CorrectProfilePoints(ProfileEditValue(start), points_.interval);
}

// The start follows the interval: 6.0 fits an interval of 2.0, but changing that to 4.0 moves the
// start to 4.0.
void ProfilePage::SetInterval(double interval) {
    points_ = CorrectProfilePoints(points_.start, ProfileEditValue(interval));
}

// A hidden start is not held to the edit's range, though it is still rounded and fitted to the
// interval.
PageNext ProfilePage::Next(SetupSubject& subject) const {
    // The edits count as left, so values kept from the instrument are corrected too: an
    // interval of 0 is never written back.
    const ProfilePoints points = CorrectProfilePoints(
        startVisible_ ? ProfileEditValue(points_.start) : points_.start, ProfileEditValue(points_.interval));
    subject.Config.ProfileStart = points.start;
    subject.Config.ProfileInterval = points.interval;
    return Stored();
}

// --- Site ---------------------------------------------------------------------------------

SitePage::SitePage(TInstrumentConfig& config) : site_(kDesignSiteText) {
    // The edits hold the design values until they are filled.
    SetSite(config.SiteInfo.substr(0, kSiteInfoMaxLength), config);
    // Clamped first because SetLatitude rejects values out of range and would keep the design
    // latitude. A value that differs from the design one raises the write request as soon as the
    // page opens.
    SetLatitude(std::clamp(config.LocalLatitude, kLatitudeLimit.least, kLatitudeLimit.most), config);
}

// A text that is too long is rejected whole, not cut; the constructor shortens it beforehand for
// that reason. The request mark stays raised even if the old text is typed back, and SiteInfo
// itself is written only in Next().
bool SitePage::SetSite(const std::string& site, TInstrumentConfig& config) {
    if (site.size() > kSiteInfoMaxLength) {
        return false;
    }
    if (site != site_) {
        config.SetSiteInfo = 1;
    }
    site_ = site;
    return true;
}

bool SitePage::SetLatitude(double latitude, TInstrumentConfig& config) {
    if (!kLatitudeLimit.Admits(latitude)) {
        return false;
    }
    const double value = LatitudeEditValue(latitude);
    // Both sides are rounded to five decimals, so 44.123456 followed by 44.123459 counts as no
    // change and raises no request.
    if (value != latitude_) {
        latitude_ = value;
        config.SetLatitude = 1;
        config.LocalLatitude = value;
    }
    return true;
}

PageNext SitePage::Next(SetupSubject& subject) const {
    subject.Config.SiteInfo = site_;
    return Stored();
}

// --- Pressure tare ------------------------------------------------------------------------

TarePage::TarePage(const TInstrumentConfig& config, const ChannelStore& store)
    : fitted_(IsChannelSlot(store.PressureIndex)), tare_(config.PressureTare),
      set_(config.SetPressureTare == 1), zero_(config.ZeroPressureTare == 1) {}

// Writes both requests each time, so a box cleared by ticking the other is cleared in the
// configuration too.
void TarePage::Store(TInstrumentConfig& config) const {
    config.SetPressureTare = set_ ? 1 : 0;
    config.ZeroPressureTare = zero_ ? 1 : 0;
}

// Setting and zeroing the tare exclude each other: ticking one clears the other, while unticking
// leaves the other alone.
void TarePage::CheckSetTare(bool checked, TInstrumentConfig& config) {
    set_ = checked;
    if (checked) {
        zero_ = false;
    }
    Store(config);
}

// With the set box ticked, ticking this one leaves SetPressureTare at 0 and ZeroPressureTare at 1;
// unticking it afterwards leaves both at 0.
void TarePage::CheckZeroTare(bool checked, TInstrumentConfig& config) {
    zero_ = checked;
    if (checked) {
        set_ = false;
    }
    Store(config);
}

} // namespace halvane::app
