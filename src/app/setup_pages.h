#pragma once
// The setup wizard's pages without their widgets: what each page shows when it opens
// (items, selections, visibility, texts), what the operator's clicks and edits change at
// once, and what its "Next" checks and stores in the configuration and the channel store.
// A page is built from the state when it is shown; the GUI binds its controls to it and
// the command line's "setup" gives it the options' answers.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/field_limits.h"
#include "app/setup_flow.h"
#include "app/summary_lines.h"
#include "core/channel_store.h"
#include "core/date_time.h"
#include "core/instrument_config.h"
#include "protocol/instrument_state.h"

namespace halvane::app {

// What the pages read and set: the instrument's record and channels, the display switches
// the Vesk series changes, and the program-wide BurstChosen the time page reads.
struct SetupSubject {
    TInstrumentConfig& Config;
    ChannelStore& Store;
    SessionFlags& Flags;
    int& BurstChosen;
};

// "Change Setup": the wizard starts without tare or erase requests.
void BeginSetup(TInstrumentConfig& config);

// The outcome of a page's "Next": stored (move on), or why not (nothing stored).
struct PageNext {
    bool Stored = false;
    std::string Problem; // empty when nothing was chosen that needs saying (no mode selected)
};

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
// Leaving a profile edit: values below kLeastProfilePoint (0.1) are raised to it, and a start point that is
// not a whole number of intervals becomes the interval. Both are taken to one decimal place.
ProfilePoints CorrectProfilePoints(double start, double interval);

inline constexpr const char* kDesignSiteText = "OSTREVAN TEST SITE";
inline constexpr double kDesignLatitude = 50.42741;

// --- Mode and rate ------------------------------------------------------------------------
class ModeRatePage {
public:
    explicit ModeRatePage(const TInstrumentConfig& config);

    SetupKind Kind() const { return kind_; }
    const std::vector<SamplingChoice>& Modes() const { return modes_; }
    const std::vector<std::string>& Rates() const { return rates_; } // "1", "2", ...
    static std::string RateItemText(const std::string& rate) { return rate + " Hz"; }
    bool BurstExplanationVisible() const;
    bool ProfileExplanationVisible() const;
    std::string RateExplanation() const;

    std::optional<SamplingChoice> Mode() const { return mode_; }
    std::optional<std::string> Rate() const { return rate_; }
    bool RateEnabled() const { return rateEnabled_; }
    // The rate group and its explanation.
    bool RateVisible() const { return rateVisible_; }

    // The operator's clicks; false for an item the page does not offer.
    bool ChooseMode(SamplingChoice mode);
    bool ChooseRate(const std::string& rate); // compared as numbers: "1.0" is "1"

    PageNext Next(SetupSubject& subject) const;

private:
    SetupKind kind_;
    std::vector<SamplingChoice> modes_;
    std::vector<std::string> rates_;
    std::optional<SamplingChoice> mode_;
    std::optional<std::string> rate_;
    bool rateEnabled_ = true;
    bool rateVisible_ = true;
};

// --- Burst, family A ----------------------------------------------------------------------
class BurstPage {
public:
    explicit BurstPage(const TInstrumentConfig& config);

    int Samples() const { return samples_; }
    int IntervalMinutes() const { return interval_; }
    bool AverageOnly() const { return averageOnly_; } // "Or just the average?"
    // "You have selected 4Hz sample rate."
    std::string RateLine() const;

    // Either edit changing cuts the samples to fit the interval.
    void SetSamples(int samples);
    void SetIntervalMinutes(int minutes);
    void SetAverageOnly(bool averageOnly) { averageOnly_ = averageOnly; }

    PageNext Next(SetupSubject& subject) const;

private:
    void Limit();

    std::string rate_;
    int samples_ = 1;
    int interval_ = 1;
    bool averageOnly_ = false;
};

// --- Burst, Vesk tide gauge ---------------------------------------------------------------
class TideBurstPage {
public:
    explicit TideBurstPage(const TInstrumentConfig& config);

    // "B1 30 seconds / 1 minute" ... "B5 60 seconds / 30 minutes".
    static const std::vector<std::string>& Items();
    std::optional<int> Selection() const { return selection_; } // 1 to 5
    bool Choose(int selection);

    PageNext Next(SetupSubject& subject) const;

private:
    std::optional<int> selection_;
};

// --- Time ---------------------------------------------------------------------------------
class TimePage {
public:
    TimePage(const TInstrumentConfig& config, int burstChosen);

    // "Current instrument time : dd/MM/yyyy HH:mm:ss".
    static std::string InstrumentTimeText(DateTime instrumentClock);

    bool SyncClock() const { return sync_; }
    bool DelayStart() const { return delay_; }
    DateTime DelayStartTime() const { return picker_; }
    bool DelayBoxVisible() const { return delayBoxVisible_; }
    // The picker and its explanation.
    bool PickerVisible() const { return pickerVisible_; }

    void SetSyncClock(bool sync) { sync_ = sync; }
    // Clicking the delay box or leaving the picker stores the delayed start at once.
    void SetDelayStart(bool delay, TInstrumentConfig& config);
    void SetDelayStartTime(DateTime when, TInstrumentConfig& config);

    PageNext Next(SetupSubject& subject) const;

private:
    void StoreDelay(TInstrumentConfig& config) const;

    bool sync_ = false;
    bool delay_ = false;
    DateTime picker_ = 0;
    bool delayBoxVisible_ = false;
    bool pickerVisible_ = false;
};

// --- Units --------------------------------------------------------------------------------
class UnitsPage {
public:
    // Always opens on metric, pressure output.
    UnitsPage() = default;

    bool Imperial() const { return imperial_; }
    bool ApplyToPressure() const { return applyToPressure_; }
    // Any click on the page asks for the user labels to be written.
    void SetImperial(bool imperial, TInstrumentConfig& config);
    void SetApplyToPressure(bool apply, TInstrumentConfig& config);

    PageNext Next(SetupSubject& subject) const;

private:
    bool imperial_ = false;
    bool applyToPressure_ = false;
};

// --- Profile ------------------------------------------------------------------------------
class ProfilePage {
public:
    ProfilePage(const TInstrumentConfig& config, const ChannelStore& store);

    // "Profile Start Point; " and "Profile Interval; " with the pressure channel's unit.
    std::string StartLabel() const { return "Profile Start Point; " + unit_; }
    std::string IntervalLabel() const { return "Profile Interval; " + unit_; }
    // The Vesk series has no start point.
    bool StartVisible() const { return startVisible_; }
    double Start() const { return points_.start; }
    double Interval() const { return points_.interval; }

    // Leaving either edit corrects both.
    void SetStart(double start);
    void SetInterval(double interval);

    PageNext Next(SetupSubject& subject) const;

private:
    std::string unit_;
    bool startVisible_ = true;
    ProfilePoints points_;
};

// --- Site ---------------------------------------------------------------------------------
class SitePage {
public:
    // Filling the edits counts as a change where they differ from the design values.
    explicit SitePage(TInstrumentConfig& config);

    const std::string& Site() const { return site_; }
    double Latitude() const { return latitude_; }

    // Refused (false) beyond 30 characters.
    bool SetSite(const std::string& site, TInstrumentConfig& config);
    // Stored at once, to five decimals; refused (false) beyond +-90 degrees.
    bool SetLatitude(double latitude, TInstrumentConfig& config);

    PageNext Next(SetupSubject& subject) const;

private:
    std::string site_;
    double latitude_ = kDesignLatitude;
};

// --- Pressure tare ------------------------------------------------------------------------
enum class TareRequest { None, Set, Zero };

class TarePage {
public:
    TarePage(const TInstrumentConfig& config, const ChannelStore& store);

    // Without a pressure channel the page says only "No Pressure Fitted".
    bool PressureFitted() const { return fitted_; }
    // "Current Tare Value : " and the tare.
    std::string CurrentTareText() const { return "Current Tare Value : " + TareValueText(tare_); }
    bool SetTare() const { return set_; }
    bool ZeroTare() const { return zero_; }

    // The two boxes exclude each other; the requests follow them at once.
    void CheckSetTare(bool checked, TInstrumentConfig& config);
    void CheckZeroTare(bool checked, TInstrumentConfig& config);

private:
    void Store(TInstrumentConfig& config) const;

    bool fitted_ = false;
    std::string tare_;
    bool set_ = false;
    bool zero_ = false;
};

} // namespace halvane::app
