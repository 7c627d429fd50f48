/*
 * Runs the setup pages one after another on private copies of the instrument's state, giving each
 * page the prepared answers as clicks and then pressing its Next where it has one. What a page
 * stores in the copied configuration decides which page follows, and the walk stops at the first
 * refusal. Answers for a page the flow went past are looked for after the last page. ApplySetup
 * writes the copies back if no error text was set. The closing functions reduce the results of the
 * write and the read-back to one verdict and word its problems.
 */
#include "app/setup_walk.h"

#include <algorithm>

namespace halvane::app {
namespace {

std::string Listed(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) {
        text += (text.empty() ? "" : ", ") + item;
    }
    return text;
}

// The pages in flow order on copies of the state, each refusing answers it cannot take.
class SetupWalk {
public:
    SetupWalk(const SetupRequest& request, const InstrumentState& state, int burstChosen)
        : config_(state.Config), store_(state.Store), flags_(state.Flags),
          burstChosen_(burstChosen), subject_{config_, store_, flags_, burstChosen_}, r_(request) {}

    SetupWalkResult Run() {
        BeginSetup(config_);
        std::optional<SetupPage> page = SetupPage::ModeAndRate;
        // A page must pass before the next one is looked up, because the lookup reads config_ as
        // that page's Next has just left it.
        while (page && Pass(*page)) {
            page = NextSetupPage(*page, config_);
        }
        if (outcome_.Ok()) {
            RefuseAnswersOfPagesNotPassed();
        }
        return outcome_;
    }

    TInstrumentConfig config_;
    ChannelStore store_;
    SessionFlags flags_;
    int burstChosen_;

private:
    // The error text doubles as the failure flag, since Ok() tests it for emptiness, so a refusal
    // needs a text that is not empty. Returning false lets a page method end with "return
    // Fail(...)".
    bool Fail(std::string error) {
        outcome_.error = std::move(error);
        return false;
    }
    bool Take(const PageNext& next) { return next.Stored || Fail(next.Problem); }

    // The page is recorded before its answers are tried, so after a refusal the list of captions
    // ends with the page that refused.
    bool Pass(SetupPage page) {
        passed_.push_back(page);
        outcome_.pages.emplace_back(SetupPageCaption(page));
        switch (page) {
        case SetupPage::ModeAndRate:
            return ModeAndRate();
        case SetupPage::BurstFamilyA:
            return Burst();
        case SetupPage::BurstTide:
            return TideBurst();
        case SetupPage::Time:
            return Time();
        case SetupPage::Units:
            return Units();
        case SetupPage::Profile:
            return Profile();
        case SetupPage::Site:
            return Site();
        case SetupPage::Tare:
            return Tare();
        }
        return false;
    }

    bool Passed(SetupPage page) const {
        return std::find(passed_.begin(), passed_.end(), page) != passed_.end();
    }

    bool ModeAndRate() {
        ModeRatePage page(config_);
        // The mode is clicked before the rate is looked at, so whether a rate can be chosen is
        // judged for the requested mode and not for the one stored in the instrument.
        if (r_.mode && !page.ChooseMode(*r_.mode)) {
            std::string offered;
            for (const SamplingChoice m : page.Modes()) {
                offered += (offered.empty() ? "" : ", ") + std::string(SamplingChoiceName(m));
            }
            return Fail(std::string(SamplingChoiceName(*r_.mode)) +
                        " sampling is not offered for this instrument; choose " + offered);
        }
        if (r_.rate) {
            if (!page.RateEnabled() || !page.RateVisible()) {
                return Fail(page.Mode() == SamplingChoice::Profile
                                ? "the sample rate is fixed at 8 Hz in profile sampling"
                                : "the tide gauge's burst selection sets the sample rate");
            }
            if (!page.ChooseRate(*r_.rate)) {
                return Fail("sample rate \"" + *r_.rate +
                            "\" Hz is not offered for this instrument; choose " + Listed(page.Rates()));
            }
        }
        // Take is not used here: Problem is empty when no mode is selected, and an empty error
        // would make the stopped walk read as a success.
        const PageNext next = page.Next(subject_);
        if (!next.Stored) {
            return Fail("the instrument's sample rate \"" + config_.SampleRate +
                        "\" is not offered: choose one of " + Listed(page.Rates()));
        }
        return true;
    }

    bool Burst() {
        BurstPage page(config_);
        // Both numbers are checked before either edit is touched, so neither check depends on the
        // cut that the edits cause.
        for (const auto& value : {r_.burstSamples, r_.burstIntervalMinutes}) {
            if (value && !kBurstEditLimit.Admits(*value)) {
                return Fail(BurstEditRefusal());
            }
        }
        // Both edits are filled before the limit is judged: the interval first.
        if (r_.burstIntervalMinutes) {
            page.SetIntervalMinutes(*r_.burstIntervalMinutes);
        }
        if (r_.burstSamples) {
            // Each edit cuts the samples to the interval in force at that moment. With 1 minute
            // stored at 4 Hz, the limit is (60 - 22) * 4 = 152 samples; a request for 600 samples
            // every 10 minutes would be cut to 152 if the samples went in first, and the longer
            // interval would not bring them back.
            page.SetSamples(*r_.burstSamples);
        }
        if (r_.averageOnly) {
            page.SetAverageOnly(*r_.averageOnly);
        }
        return Take(page.Next(subject_));
    }

    bool TideBurst() {
        TideBurstPage page(config_);
        if (r_.burstSelection && !page.Choose(*r_.burstSelection)) {
            return Fail(TideBurstSelectionRefusal());
        }
        // Reached without a selection when the request gave none and the page opened with none;
        // the refusal then quotes the first and last items as a hint.
        if (!page.Selection()) {
            const auto& items = TideBurstPage::Items();
            return Fail(TideBurstSelectionRefusal() + " (" + items.front() + " ... " + items.back() + ")");
        }
        return Take(page.Next(subject_));
    }

    bool Time() {
        TimePage page(config_, burstChosen_);
        // Tests whether an answer was given, not its value: even a request to switch the delay off
        // is refused while the box is hidden.
        if (r_.delayStart && !page.DelayBoxVisible()) {
            return Fail(
                "a delayed start can be switched only for burst sampling on a KORVA or RUNDA instrument");
        }
        if (r_.delayStartTime && !page.PickerVisible()) {
            return Fail(
                "a delayed start time can be set only for burst sampling on a KORVA or RUNDA instrument");
        }
        // These two calls store the delayed start in config_ at once, before Next; that is
        // harmless to the caller's state because config_ is a copy.
        if (r_.delayStartTime) {
            page.SetDelayStartTime(*r_.delayStartTime, config_);
        }
        if (r_.delayStart) {
            page.SetDelayStart(*r_.delayStart, config_);
        }
        if (r_.syncClock) {
            page.SetSyncClock(*r_.syncClock);
        }
        return Take(page.Next(subject_));
    }

    bool Units() {
        UnitsPage page;
        // False makes no click at all. The page already opens on metric, and a click would ask for
        // the user labels to be written.
        if (r_.imperial) {
            page.SetImperial(true, config_);
        }
        if (r_.applyToPressure) {
            page.SetApplyToPressure(true, config_);
        }
        return Take(page.Next(subject_));
    }

    bool Profile() {
        ProfilePage page(config_, store_);
        if (r_.profileStart && !page.StartVisible()) {
            return Fail("a Vesk instrument has no profile start point");
        }
        for (const auto& value : {r_.profileStart, r_.profileInterval}) {
            if (value && !kProfilePointLimit.Admits(*value)) {
                return Fail(ProfilePointRefusal());
            }
        }
        // Leaving either edit corrects both, so the interval goes in first. With interval 1.0
        // shown and 1.5 and 0.5 requested, a start entered first would become 1.0, as 1.5 is not a
        // whole number of intervals; entered second it stays, being 3 * 0.5.
        if (r_.profileInterval) {
            page.SetInterval(*r_.profileInterval);
        }
        if (r_.profileStart) {
            page.SetStart(*r_.profileStart);
        }
        return Take(page.Next(subject_));
    }

    bool Site() {
        // Opening the page can already change config_, even without a site answer, since filling
        // the edits may count as a change.
        SitePage page(config_);
        if (r_.siteInfo && !page.SetSite(*r_.siteInfo, config_)) {
            return Fail(SiteInfoRefusal());
        }
        if (r_.latitude && !page.SetLatitude(*r_.latitude, config_)) {
            return Fail(LatitudeRefusal());
        }
        return Take(page.Next(subject_));
    }

    bool Tare() {
        TarePage page(config_, store_);
        // Without a request the page passes even if no pressure channel is fitted, and the
        // requests stay as BeginSetup cleared them. This page has no Next: the click itself stores
        // the request.
        if (r_.tare == TareRequest::None) {
            return true;
        }
        if (!page.PressureFitted()) {
            return Fail("No Pressure Fitted: the pressure tare cannot be set");
        }
        if (r_.tare == TareRequest::Set) {
            page.CheckSetTare(true, config_);
        } else {
            page.CheckZeroTare(true, config_);
        }
        return true;
    }

    // Answers for pages the flow went past.
    void RefuseAnswersOfPagesNotPassed() {
        // Setting the error here turns a completed walk into a refused one, so ApplySetup drops
        // the copies. For example, burst samples given along with profile sampling are caught
        // here. The first match is reported. A syncClock of false is let through, whereas
        // delayStart is refused with either value.
        const bool familyABurst = Passed(SetupPage::BurstFamilyA);
        if (!familyABurst && (r_.burstSamples || r_.burstIntervalMinutes || r_.averageOnly)) {
            Fail("burst samples, interval and averaging apply only to burst sampling on a KORVA or RUNDA "
                 "instrument");
        } else if (!Passed(SetupPage::BurstTide) && r_.burstSelection) {
            Fail("the burst selection applies only to burst sampling on a tide gauge");
        } else if (!Passed(SetupPage::Time) && (r_.syncClock == true || r_.delayStart || r_.delayStartTime)) {
            Fail("this instrument has no clock to set: it is a direct-reading instrument");
        } else if (!Passed(SetupPage::Profile) && (r_.profileStart || r_.profileInterval)) {
            Fail("the profile start and interval apply only to profile sampling");
        }
    }

    // Refers to this object's own members, which is how a page's Next reaches the copies. A copied
    // SetupWalk would still write into the one it was copied from.
    SetupSubject subject_;
    const SetupRequest& r_;
    std::vector<SetupPage> passed_;
    SetupWalkResult outcome_;
};

} // namespace

SetupWalkResult ApplySetup(const SetupRequest& request, InstrumentState& state, int& burstChosen) {
    // The pages work on copies, so that a refused answer changes nothing.
    SetupWalk walk(request, state, burstChosen);
    SetupWalkResult outcome = walk.Run();
    if (outcome.Ok()) {
        state.Config = std::move(walk.config_);
        state.Store = std::move(walk.store_);
        state.Flags = walk.flags_;
        burstChosen = walk.burstChosen_;
    }
    return outcome;
}

// Starts from a BurstChosen of 0 and discards the value the walk leaves in it.
SetupWalkResult ApplySetup(const SetupRequest& request, InstrumentState& state) {
    int burstChosen = 0;
    return ApplySetup(request, state, burstChosen);
}

// Skipped steps count differently on the two sides: a write that completed but skipped steps 3 and
// 7 leaves writeIncomplete false and lists them in notTaken, while one skipped read step makes
// readIncomplete true. A cancelled exchange counts as a lost link.
FinishSetupVerdict JudgeFinishSetup(const SequenceResult& write, const SequenceResult& read) {
    FinishSetupVerdict verdict;
    verdict.linkLost = write.linkLost || write.cancelled || read.linkLost || read.cancelled;
    verdict.writeIncomplete = !write.ran || !write.completed;
    verdict.notTaken = write.skippedSteps;
    verdict.readIncomplete = !read.ran || !read.completed || !read.skippedSteps.empty();
    return verdict;
}

std::string FinishSetupVerdict::WriteProblem() const {
    if (!writeIncomplete && notTaken.empty()) {
        return {};
    }
    // A write that broke off without skipped steps gives this sentence alone; the bracketed list
    // is added when notTaken has entries.
    std::string text = "the instrument did not take every setting";
    for (const int step : notTaken) {
        text += (step == notTaken.front() ? " (write steps " : ", ") + std::to_string(step);
    }
    return text + (notTaken.empty() ? "" : ")");
}

std::string FinishSetupVerdict::ReadProblem() const {
    return readIncomplete ? "the settings could not all be read back" : "";
}

} // namespace halvane::app
