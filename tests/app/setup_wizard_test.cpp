// The setup wizard's rules: the pages an instrument leads through, what each page shows
// and sets, and (on the virtual clock) "Finish Setup" reading the change back from a
// simulated instrument.

#include "app/setup_walk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "core/number_format.h"
#include "model_fixture.h"

namespace halvane::test {
namespace {

using namespace halvane::app;

// Builds by hand what a connection would have read, so the page rules run without a link. The
// order of the channels matters: the tests address pressure as index 0 and temperature as index 1.
// The third argument of DefineChannel comes back as the first field of the user calibration text,
// so 11 and 14 reappear in the expected strings of the units test.
InstrumentState FamilyA(const std::string& code = "3815610", int directReadingOnly = 0) {
    InstrumentState state;
    state.Config.CompactFamily = InstrumentFamily::KorvaRunda;
    state.Config.SoftwareCode = code;
    state.Config.SoftwareRevision = "M";
    state.Config.DirectReadingOnly = directReadingOnly;
    state.Store.DefineChannel("PRESSURE", "DBAR", 11, 0, 1);
    state.Store.DefineChannel("TEMPERATURE", "C", 14, 0, 1);
    state.Store.DefineChannel("CONDUCTIVITY", "MS/CM", 49, 0, 1);
    return state;
}

// The flag changes the software code and the logger version together. The pressure unit is spelled
// "dBar" here and "DBAR" in FamilyA, and comparisons with it are case sensitive. No conductivity
// channel is defined.
InstrumentState Vesk(bool tideGauge) {
    InstrumentState state;
    state.Config.CompactFamily = InstrumentFamily::Vesk;
    state.Config.SoftwareCode = tideGauge ? "3816620" : "3816510";
    state.Config.LoggerVersion = tideGauge ? "VESK LOGGER 3816620 V1" : "VESK LOGGER 3816540 V1";
    state.Store.DefineChannel("PRESSURE", "dBar", 11, 0, 1);
    state.Store.DefineChannel("TEMPERATURE", "C", 14, 0, 1);
    return state;
}

// Turns the literals into strings, so that comparing with the pages of a result compares their
// text and not pointers.
std::vector<std::string> Pages(std::initializer_list<const char*> captions) {
    return {captions.begin(), captions.end()};
}

// ApplySetup reports the captions of the pages it went through, so one comparison checks both
// which pages appear and their order. Each request gets a fresh state, because an accepted setup
// changes the state it is given.
TEST(SetupPages, FollowTheFlowOfEachKindOfInstrument) {
    SetupRequest continuous;
    continuous.mode = SamplingChoice::Continuous;
    InstrumentState logger = FamilyA();
    EXPECT_EQ(ApplySetup(continuous, logger).pages, Pages({"Mode and Rate Setup", "Time Setup", "Units Setup",
                                                           "Setup Site Information", "Pressure Tare Setup"}));

    // Direct reading drops the time page from the continuous flow. The profile case further down
    // is direct reading too and still passes through it, so that flag alone does not decide.
    InstrumentState directReading = FamilyA("3815520", 1);
    EXPECT_EQ(ApplySetup(continuous, directReading).pages,
              Pages({"Mode and Rate Setup", "Units Setup", "Setup Site Information", "Pressure Tare Setup"}));

    // Burst adds its own page straight after the mode page, ahead of the time page.
    SetupRequest burst;
    burst.mode = SamplingChoice::Burst;
    InstrumentState burstLogger = FamilyA();
    EXPECT_EQ(ApplySetup(burst, burstLogger).pages,
              Pages({"Mode and Rate Setup", "Burst Setup", "Time Setup", "Units Setup",
                     "Setup Site Information", "Pressure Tare Setup"}));

    SetupRequest profile;
    profile.mode = SamplingChoice::Profile;
    InstrumentState profiler = FamilyA("3815520", 1);
    EXPECT_EQ(ApplySetup(profile, profiler).pages,
              Pages({"Mode and Rate Setup", "Time Setup", "Units Setup", "Profile Setup",
                     "Setup Site Information", "Pressure Tare Setup"}));
}

// Choosing profile stores a different mode word depending on the instrument, "DEPTH" or "TRIP",
// and the software code alone makes the difference among the FamilyA rows.
TEST(SetupPages, ProfileSamplingSetsTheModeAndRateOfTheInstrument) {
    SetupRequest profile;
    profile.mode = SamplingChoice::Profile;
    const struct {
        InstrumentState state;
        const char* mode;
    } cases[] = {{FamilyA("3815520"), "DEPTH"},
                 {FamilyA("38157440"), "DEPTH"},
                 {FamilyA("3815610"), "TRIP"},
                 {Vesk(false), "TRIP"}};
    // Taken by value because the table is const and ApplySetup writes into the state. The rate
    // starts at 2 so that the 8 found afterwards must have been set by the profile choice, the
    // request naming no rate.
    for (auto c : cases) {
        c.state.Config.SampleRate = "2";
        ASSERT_TRUE(ApplySetup(profile, c.state).Ok());
        EXPECT_EQ(c.state.Config.SamplingMode, c.mode) << c.state.Config.SoftwareCode;
        EXPECT_EQ(c.state.Config.SampleRate, "8");
    }
    // Profile sampling on this series also switches the time series displays off, a change outside
    // the configuration that a test of the mode word alone would miss.
    InstrumentState vesk = Vesk(false);
    ASSERT_TRUE(ApplySetup(profile, vesk).Ok());
    EXPECT_FALSE(vesk.Flags.TimeSeriesDisplaysEnabled);
}

// Checks the kind first and then what the kind offers, since the lists are keyed by kind and not
// by the configuration itself.
TEST(SetupPages, OfferTheModesAndRatesOfTheKind) {
    EXPECT_EQ(SetupKindOf(Vesk(true).Config), SetupKind::VeskTideGauge);
    EXPECT_EQ(SamplingChoicesFor(SetupKind::VeskTideGauge),
              (std::vector<SamplingChoice>{SamplingChoice::Continuous, SamplingChoice::Burst}));
    EXPECT_EQ(RateChoicesFor(SetupKind::VeskTideGauge), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(AllRateChoices(), (std::vector<std::string>{"0.5", "1", "2", "4", "8", "16"}));

    // The same software code gives two kinds: revision "V" is the half hertz one and "U", just
    // before it, is not. The code alone is therefore not enough to tell them apart.
    InstrumentState halfHz = FamilyA("3815720");
    halfHz.Config.SoftwareRevision = "V";
    EXPECT_EQ(SetupKindOf(halfHz.Config), SetupKind::FamilyAHalfHz);
    halfHz.Config.SoftwareRevision = "U";
    EXPECT_EQ(SetupKindOf(halfHz.Config), SetupKind::FamilyA);

    // 0.5 is in the list of all rates but not among those of this instrument. The refusal has to
    // name the rates that would be taken.
    SetupRequest request;
    request.mode = SamplingChoice::Continuous;
    request.rate = "0.5";
    InstrumentState plain = FamilyA();
    const SetupWalkResult refused = ApplySetup(request, plain);
    EXPECT_NE(refused.error.find("1, 2, 4, 8"), std::string::npos) << refused.error;

    // The rate is reset first, otherwise the 0.5 left from above could cause the refusal and the
    // test would say nothing about the profile mode.
    InstrumentState tide = Vesk(true);
    request.rate.reset();
    request.mode = SamplingChoice::Profile;
    EXPECT_FALSE(ApplySetup(request, tide).Ok());
}

// On a tide gauge the burst answer is a selection number, and it is kept as text in the field that
// holds a sample count for the other family. The rate becomes 8 although the page offers only 1
// and 2, so the offered list does not bound what is stored.
TEST(SetupPages, TideGaugeBurstStoresTheSelectionAndRateEight) {
    InstrumentState tide = Vesk(true);
    SetupRequest request;
    request.mode = SamplingChoice::Burst;
    request.burstSelection = 3;
    ASSERT_TRUE(ApplySetup(request, tide).Ok());
    EXPECT_EQ(tide.Config.SamplingMode, "BURST");
    EXPECT_EQ(tide.Config.BurstSamples, "3");
    EXPECT_EQ(tide.Config.SampleRate, "8");
}

// The limit is (minutes * 60 - 22) * rate. One minute leaves 38 seconds, which is 38 samples at 1
// Hz and 19 at 0.5 Hz; ten minutes leave 578 seconds, 4624 samples at 8 Hz. A count already below
// the limit, such as 30, is kept.
TEST(SetupPages, BurstLastsAtMostTheIntervalLessTwentyTwoSeconds) {
    EXPECT_EQ(LimitBurstSamples(100, 1, 1.0), 38);
    EXPECT_EQ(LimitBurstSamples(30, 1, 1.0), 30);
    EXPECT_EQ(LimitBurstSamples(100, 1, 0.5), 19);
    EXPECT_EQ(LimitBurstSamples(5000, 10, 8.0), 4624);

    // The same limit by way of a whole request: 100 samples are asked for and 38 stored, without
    // an error. A burst that is too long for its interval is shortened, while a count outside 1 to
    // 9999 is refused.
    InstrumentState state = FamilyA();
    SetupRequest request;
    request.mode = SamplingChoice::Burst;
    request.rate = "1";
    request.burstSamples = 100;
    request.burstIntervalMinutes = 1;
    request.averageOnly = true;
    ASSERT_TRUE(ApplySetup(request, state).Ok());
    EXPECT_EQ(state.Config.BurstSamples, "38");
    EXPECT_EQ(state.Config.BurstIntervalMinutes, "1");
    EXPECT_EQ(state.Config.AverageMode, "FIXED");
}

// Each limit at, just inside and just outside its edges, as the command line's answers
// reach the pages: a refusal quotes the limit and changes nothing, an answer at the edge
// is stored.
TEST(SetupPages, AnswersAreTakenUpToTheEdgesOfTheirLimitsAndRefusedBeyond) {
    // The messages are compared whole further down, so changing their wording in the program means
    // changing it here.
    const std::string burst = "burst samples and interval must lie between 1 and 9999";
    const std::string selection = "choose a burst selection from 1 to 5";
    const std::string profile = "the profile start and interval must lie between 0.1 and 9999.0";
    const std::string latitude = "the latitude must lie between -90 and 90 degrees";
    const std::string site = "the site information holds at most 30 characters";
    using Field = std::function<std::string(const TInstrumentConfig&)>;
    // Each reader fetches one stored value as text, which lets a single table cover both string
    // and number fields. The numbers pass through FormatGeneral, so 9999.0 is expected as "9999".
    const Field samples = [](const TInstrumentConfig& c) { return c.BurstSamples; };
    const Field interval = [](const TInstrumentConfig& c) { return c.BurstIntervalMinutes; };
    const Field profileInterval = [](const TInstrumentConfig& c) { return FormatGeneral(c.ProfileInterval); };
    const Field localLatitude = [](const TInstrumentConfig& c) { return FormatGeneral(c.LocalLatitude); };
    const Field siteInfo = [](const TInstrumentConfig& c) { return c.SiteInfo; };
    // The rate is fixed at 1 because the burst limit depends on it.
    const auto familyABurst = [](SetupRequest& r) {
        r.mode = SamplingChoice::Burst;
        r.rate = "1";
    };
    // No rate is given here, since a tide gauge burst sets its own.
    const auto tideBurst = [](SetupRequest& r) { r.mode = SamplingChoice::Burst; };
    const auto profiling = [](SetupRequest& r) { r.mode = SamplingChoice::Profile; };
    // One row is one answer: how the request is prepared, the value at the edge, the message
    // expected, and where to look for the result. The stored column counts only for rows whose
    // error is empty; for a refusal the test uses the value found beforehand.
    const struct Case {
        bool tideGauge;
        std::function<void(SetupRequest&)> mode;
        std::function<void(SetupRequest&)> answer;
        std::string error; // empty: taken
        Field field;
        std::string stored;
    } cases[] = {
        {false, familyABurst, [](SetupRequest& r) { r.burstSamples = 0; }, burst, samples, ""},
        {false, familyABurst, [](SetupRequest& r) { r.burstSamples = 1; }, "", samples, "1"},
        {false, familyABurst,
         [](SetupRequest& r) {
             // Both values go to the top together, because with a short interval the count would
             // be cut down. 9999 minutes at 1 Hz leave room for 599918 samples, so 9999 is stored
             // unchanged.
             r.burstSamples = 9999;
             r.burstIntervalMinutes = 9999;
         },
         "", samples, "9999"},
        {false, familyABurst, [](SetupRequest& r) { r.burstSamples = 10000; }, burst, samples, ""},
        {false, familyABurst, [](SetupRequest& r) { r.burstIntervalMinutes = 0; }, burst, interval, ""},
        {false, familyABurst, [](SetupRequest& r) { r.burstIntervalMinutes = 9999; }, "", interval, "9999"},
        {false, familyABurst, [](SetupRequest& r) { r.burstIntervalMinutes = 10000; }, burst, interval, ""},
        {true, tideBurst, [](SetupRequest& r) { r.burstSelection = 0; }, selection, samples, ""},
        {true, tideBurst, [](SetupRequest& r) { r.burstSelection = 1; }, "", samples, "1"},
        {true, tideBurst, [](SetupRequest& r) { r.burstSelection = 5; }, "", samples, "5"},
        {true, tideBurst, [](SetupRequest& r) { r.burstSelection = 6; }, selection, samples, ""},
        {false, profiling, [](SetupRequest& r) { r.profileInterval = -0.1; }, profile, profileInterval, ""},
        // Below the least point the edit takes the value and raises it.
        {false, profiling, [](SetupRequest& r) { r.profileInterval = 0.0; }, "", profileInterval, "0.1"},
        {false, profiling, [](SetupRequest& r) { r.profileInterval = 9999.0; }, "", profileInterval, "9999"},
        {false, profiling, [](SetupRequest& r) { r.profileInterval = 9999.05; }, profile, profileInterval,
         ""},
        {false, profiling, [](SetupRequest& r) { r.profileInterval = std::nan(""); }, profile,
         profileInterval, ""},
        {false, {}, [](SetupRequest& r) { r.latitude = -90.00001; }, latitude, localLatitude, ""},
        {false, {}, [](SetupRequest& r) { r.latitude = -90.0; }, "", localLatitude, "-90"},
        {false, {}, [](SetupRequest& r) { r.latitude = 90.0; }, "", localLatitude, "90"},
        {false, {}, [](SetupRequest& r) { r.latitude = 90.00001; }, latitude, localLatitude, ""},
        {false,
         {},
         [](SetupRequest& r) { r.siteInfo = std::string(30, 'S'); },
         "",
         siteInfo,
         std::string(30, 'S')},
        {false, {}, [](SetupRequest& r) { r.siteInfo = std::string(31, 'S'); }, site, siteInfo, ""},
    };
    // A state and a request are built anew for every row, so no row depends on what an earlier one
    // stored.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        InstrumentState state = c.tideGauge ? Vesk(true) : FamilyA();
        // Both kinds used here offer 1 Hz, which keeps the rate from being the reason for a
        // refusal.
        state.Config.SampleRate = "1";
        SetupRequest request;
        // The latitude and site rows leave the mode step empty, and calling an empty std::function
        // throws.
        if (c.mode) {
            c.mode(request);
        }
        c.answer(request);
        // Read before the setup is applied: a refused answer must leave exactly this value,
        // whatever the default of the field happens to be.
        const std::string before = c.field(state.Config);
        const SetupWalkResult result = ApplySetup(request, state);
        EXPECT_EQ(result.error, c.error) << "case " << i;
        EXPECT_EQ(c.field(state.Config), c.error.empty() ? c.stored : before) << "case " << i;
    }
}

// Covers three steps in turn: imperial without pressure, then metric with pressure on the same
// state, then the other series with that second request.
TEST(SetupPages, ImperialUnitsWithoutDepthKeepPressureInDecibars) {
    InstrumentState state = FamilyA();
    SetupRequest request;
    request.imperial = true;
    ASSERT_TRUE(ApplySetup(request, state).Ok());
    // Pressure is not included in the request, so its calibration keeps factor 1 and offset 0 and
    // the unit stays as it was. Temperature ends in 1.8 and 32, the factor and offset from Celsius
    // to Fahrenheit: 10 C reads as 50 F.
    EXPECT_EQ(state.Store.ChannelUserCal(0), "11;1;15;0;0;0;0;1;0");
    EXPECT_EQ(state.Store.ChannelUnit(0), "DBAR");
    EXPECT_EQ(state.Store.ChannelUserCal(1), "14;1;15;0;0;0;0;1.8;32");
    EXPECT_EQ(state.Store.ChannelUnit(1), "F");
    // The calibration text is held twice, by the store and by the configuration under the
    // channel's index. Both copies have to agree.
    EXPECT_EQ(state.Config.ChannelUserCal.at(1), "14;1;15;0;0;0;0;1.8;32");
    EXPECT_EQ(state.Config.ImperialUnits, 1);
    EXPECT_EQ(state.Config.DepthOutput, 0);
    // These two are raised although the request names neither a mode nor a label, so an accepted
    // setup marks them by itself.
    EXPECT_EQ(state.Config.SetSamplingRegime, 1);
    EXPECT_EQ(state.Config.SetUserLabels, 1);

    // Applied on top of the imperial result. Including pressure turns the channel into depth in
    // metres, with its own calibration and the depth output switched on.
    request.imperial = false;
    request.applyToPressure = true;
    ASSERT_TRUE(ApplySetup(request, state).Ok());
    EXPECT_EQ(state.Store.ChannelUserCal(0), "11;1;15;0;0;0;-2e-6;0.9943;0");
    EXPECT_EQ(state.Store.ChannelUnit(0), "M");
    EXPECT_EQ(state.Config.DepthOutput, 1);

    InstrumentState vesk = Vesk(false);
    ASSERT_TRUE(ApplySetup(request, vesk).Ok());
    EXPECT_EQ(vesk.Store.ChannelUnit(0), "M");
    EXPECT_EQ(vesk.Store.ChannelUnit(1), "C") << "the Vesk series converts pressure only";
    EXPECT_EQ(vesk.Store.ChannelUserCal(1), "");
}

// A start that does not fit is replaced by the interval itself and not rounded to the nearest
// multiple: 2.5 with an interval of 1 gives 1, not 2 or 3. 0.3 with 0.1 has to pass as three
// intervals although the division in doubles falls just short of 3, so the check needs a
// tolerance.
TEST(SetupPages, ProfileStartIsAWholeNumberOfIntervals) {
    EXPECT_EQ(CorrectProfilePoints(2.5, 1.0).start, 1.0);
    EXPECT_EQ(CorrectProfilePoints(3.0, 1.5).start, 3.0);
    EXPECT_EQ(CorrectProfilePoints(0.3, 0.1).start, 0.3);
    EXPECT_EQ(CorrectProfilePoints(0.0, 0.0).interval, 0.1);

    // A start point is refused for this series and must be taken out of the request before the
    // interval can be tried. The interval is kept to one decimal with halves going up, so 0.25
    // becomes 0.3.
    InstrumentState vesk = Vesk(false);
    SetupRequest request;
    request.mode = SamplingChoice::Profile;
    request.profileStart = 2.0;
    EXPECT_FALSE(ApplySetup(request, vesk).Ok()) << "the Vesk page hides the start point";
    request.profileStart.reset();
    request.profileInterval = 0.25;
    ASSERT_TRUE(ApplySetup(request, vesk).Ok());
    EXPECT_DOUBLE_EQ(vesk.Config.ProfileInterval, 0.3);
}

// Profile sampling chosen without new points: what the instrument holds is taken as the
// edits would show it and stored corrected, as "Next" on the page stores it.
TEST(SetupPages, ProfilePointsKeptFromTheInstrumentAreStoredCorrected) {
    // In the last row the interval is brought down to 9999 first; 1.0 is then not a whole number
    // of intervals, so the start becomes 9999 as well.
    const struct {
        double start, interval;
        double storedStart, storedInterval;
    } cases[] = {
        {0.0, 0.0, 0.1, 0.1},           // never an interval of 0
        {2.5, 1.0, 1.0, 1.0},           // not a whole number of intervals
        {3.0, 1.5, 3.0, 1.5},           // kept as it is
        {1.0, 20000.0, 9999.0, 9999.0}, // beyond the edit
    };
    for (const auto& c : cases) {
        InstrumentState state = FamilyA();
        state.Config.ProfileStart = c.start;
        state.Config.ProfileInterval = c.interval;
        // Neither point is set in the request, which is what makes the setup fall back on the
        // configuration. A value that came from the instrument is corrected silently, whereas an
        // out of range value in the request is refused.
        SetupRequest request;
        request.mode = SamplingChoice::Profile;
        ASSERT_TRUE(ApplySetup(request, state).Ok());
        EXPECT_DOUBLE_EQ(state.Config.ProfileStart, c.storedStart) << c.start << " / " << c.interval;
        EXPECT_DOUBLE_EQ(state.Config.ProfileInterval, c.storedInterval) << c.start << " / " << c.interval;
    }
}

TEST(SetupPages, DelayedStartIsOfferedForFamilyABurstOnly) {
    // The fields are day, month, two-digit year, hour, minute, seconds and an on/off mark. Seconds
    // are always written as 00, so 18:30:45 becomes 18;30;00, and the true passed in gives the
    // closing 1.
    EXPECT_EQ(DelayStartTextFor(EncodeDateTime({2026, 12, 24, 18, 30, 45}), true), "24;12;26;18;30;00;1");

    // The same time is first sent with continuous sampling and refused, leaving the request flag
    // at 0, and then accepted once only the mode is changed to burst.
    InstrumentState state = FamilyA();
    SetupRequest request;
    request.mode = SamplingChoice::Continuous;
    request.delayStart = true;
    request.delayStartTime = EncodeDateTime({2026, 12, 24, 18, 30});
    EXPECT_FALSE(ApplySetup(request, state).Ok());
    EXPECT_EQ(state.Config.SetDelayStart, 0);

    request.mode = SamplingChoice::Burst;
    ASSERT_TRUE(ApplySetup(request, state).Ok());
    EXPECT_EQ(state.Config.DelayStartText, "24;12;26;18;30;00;1");
    EXPECT_EQ(state.Config.DelayStartEnabled, 1);
    EXPECT_EQ(state.Config.SetDelayStart, 1);
}

// The bad answer belongs to the site page, which comes after the mode, burst and units pages.
// Their valid answers must not be left behind when a later page refuses.
TEST(SetupPages, ARefusedAnswerChangesNothing) {
    InstrumentState state = FamilyA();
    // Raised beforehand to show that a refusal does not clear a request that was already pending
    // either.
    state.Config.SetPressureTare = 1;
    SetupRequest request;
    request.mode = SamplingChoice::Burst;
    request.siteInfo = std::string(31, 'x');
    EXPECT_FALSE(ApplySetup(request, state).Ok());
    EXPECT_EQ(state.Config.SamplingMode, "CONT");
    EXPECT_EQ(state.Config.SetPressureTare, 1);
    EXPECT_EQ(state.Store.ChannelUserCal(0), "");

    // The long site text is removed so that the latitude is the only thing left to refuse.
    request.siteInfo.reset();
    request.latitude = 91.0;
    EXPECT_FALSE(ApplySetup(request, state).Ok());
}

// First an empty request over the design values, then real answers, then an instrument without
// pressure.
TEST(SetupPages, SiteAndTarePagesSetTheirRequests) {
    InstrumentState state = FamilyA();
    // A configuration still holding the design text and latitude must not raise the requests to
    // write them, or placeholder values would be sent as if they had been entered.
    state.Config.SiteInfo = kDesignSiteText;
    state.Config.LocalLatitude = kDesignLatitude;
    SetupRequest request;
    ASSERT_TRUE(ApplySetup(request, state).Ok());
    EXPECT_EQ(state.Config.SetSiteInfo, 0) << "the design text is no change";
    EXPECT_EQ(state.Config.SetLatitude, 0);

    // The latitude is kept to five decimals, so 57.123456 is stored as 57.12346. Asking for a zero
    // tare raises only its own flag and leaves the one for setting a tare at 0.
    request.siteInfo = "North Sea";
    request.latitude = 57.123456;
    request.tare = TareRequest::Zero;
    ASSERT_TRUE(ApplySetup(request, state).Ok());
    EXPECT_EQ(state.Config.SiteInfo, "North Sea");
    EXPECT_EQ(state.Config.SetSiteInfo, 1);
    EXPECT_DOUBLE_EQ(state.Config.LocalLatitude, 57.12346);
    EXPECT_EQ(state.Config.SetLatitude, 1);
    EXPECT_EQ(state.Config.ZeroPressureTare, 1);
    EXPECT_EQ(state.Config.SetPressureTare, 0);

    // The request still asks for a zero tare, which cannot be done without a pressure channel.
    // With the tare taken out, the remaining answers are accepted for the same instrument.
    InstrumentState noPressure;
    noPressure.Config.CompactFamily = InstrumentFamily::KorvaRunda;
    noPressure.Config.SoftwareCode = "3815610";
    noPressure.Store.DefineChannel("TEMPERATURE", "C", 14, 0, 1);
    EXPECT_NE(ApplySetup(request, noPressure).error.find("No Pressure Fitted"), std::string::npos);
    request.tare = TareRequest::None;
    EXPECT_TRUE(ApplySetup(request, noPressure).Ok());
}

// Back is not always the reverse of Next. For a direct reading profile the mode page leads on to
// Time, while Units leads back to the mode page, so each direction has its own expected column.
TEST(SetupFlow, NextAndBackFollowTheTableForEveryKind) {
    using P = SetupPage;
    struct Case {
        const char* name;
        InstrumentState state;
        const char* mode;
        P page;
        // An empty value means there is no page in that direction: nothing lies before the mode
        // page or after the tare page.
        std::optional<P> next;
        std::optional<P> back;
    };
    const Case cases[] = {
        {"A cont", FamilyA(), "CONT", P::ModeAndRate, P::Time, std::nullopt},
        {"A cont direct", FamilyA("3815610", 1), "CONT", P::ModeAndRate, P::Units, std::nullopt},
        {"A burst", FamilyA(), "BURST", P::ModeAndRate, P::BurstFamilyA, std::nullopt},
        {"A profile direct", FamilyA("3815520", 1), "DEPTH", P::ModeAndRate, P::Time, std::nullopt},
        {"tide cont", Vesk(true), "CONT", P::ModeAndRate, P::Time, std::nullopt},
        {"tide burst", Vesk(true), "BURST", P::ModeAndRate, P::BurstTide, std::nullopt},
        {"vesk profile", Vesk(false), "TRIP", P::ModeAndRate, P::Time, std::nullopt},
        {"A burst page", FamilyA(), "BURST", P::BurstFamilyA, P::Time, P::ModeAndRate},
        {"A burst page direct", FamilyA("3815610", 1), "BURST", P::BurstFamilyA, P::Units, P::ModeAndRate},
        {"tide burst page", Vesk(true), "BURST", P::BurstTide, P::Time, P::ModeAndRate},
        {"time cont", FamilyA(), "CONT", P::Time, P::Units, P::ModeAndRate},
        {"time burst A", FamilyA(), "BURST", P::Time, P::Units, P::BurstFamilyA},
        {"time burst tide", Vesk(true), "BURST", P::Time, P::Units, P::BurstTide},
        {"time profile", FamilyA(), "TRIP", P::Time, P::Units, P::ModeAndRate},
        {"units cont", FamilyA(), "CONT", P::Units, P::Site, P::Time},
        {"units profile", FamilyA(), "TRIP", P::Units, P::Profile, P::Time},
        {"units direct cont", FamilyA("3815610", 1), "CONT", P::Units, P::Site, P::ModeAndRate},
        {"units direct burst", FamilyA("3815610", 1), "BURST", P::Units, P::Site, P::BurstFamilyA},
        {"units direct profile", FamilyA("3815520", 1), "DEPTH", P::Units, P::Profile, P::ModeAndRate},
        {"profile", Vesk(false), "TRIP", P::Profile, P::Site, P::Units},
        {"site profile", FamilyA(), "DEPTH", P::Site, P::Tare, P::Profile},
        {"site cont", Vesk(false), "CONT", P::Site, P::Tare, P::Units},
        {"tare", FamilyA(), "CONT", P::Tare, std::nullopt, P::Site},
    };
    for (const Case& c : cases) {
        // Works on a copy because the rows are const. The mode is set as its stored word, since
        // the flow is decided from the configuration and not from a request.
        TInstrumentConfig config = c.state.Config;
        config.SamplingMode = c.mode;
        EXPECT_EQ(NextSetupPage(c.page, config), c.next) << c.name;
        EXPECT_EQ(PreviousSetupPage(c.page, config), c.back) << c.name;
    }
    EXPECT_STREQ(SetupPageCaption(P::Site), "Setup Site Information");
    EXPECT_STREQ(SetupPageFormName(P::BurstTide), "Setup8");
}

// The page object holds the rules without any window, so the lists and the visibility of the
// explanations can be read from it directly.
TEST(ModeRatePageRules, ShowTheItemsAndExplanationsOfTheKind) {
    InstrumentState sixteen = FamilyA("3816530");
    const struct {
        const char* name;
        InstrumentState state;
        std::vector<SamplingChoice> modes;
        std::vector<std::string> rates;
        bool burstText;
        bool profileText;
        const char* rateText;
    } cases[] = {
        {"tide",
         Vesk(true),
         {SamplingChoice::Continuous, SamplingChoice::Burst},
         {"1", "2"},
         true,
         false,
         "This is how often measurements will be made, up to 2Hz."},
        {"vesk",
         Vesk(false),
         {SamplingChoice::Continuous, SamplingChoice::Profile},
         {"1", "2", "4", "8"},
         false,
         true,
         "This is how often measurements will be made, up to 8Hz. In continuous"},
        {"16 Hz",
         sixteen,
         {SamplingChoice::Continuous, SamplingChoice::Burst, SamplingChoice::Profile},
         {"1", "2", "4", "8", "16"},
         true,
         true,
         "This is how often"},
    };
    for (const auto& c : cases) {
        const ModeRatePage page(c.state.Config);
        EXPECT_EQ(page.Modes(), c.modes) << c.name;
        EXPECT_EQ(page.Rates(), c.rates) << c.name;
        EXPECT_EQ(page.BurstExplanationVisible(), c.burstText) << c.name;
        EXPECT_EQ(page.ProfileExplanationVisible(), c.profileText) << c.name;
        // The search starts at position 0 and can only match there, which makes this a test for a
        // prefix. The table therefore needs only the opening words that differ between kinds.
        EXPECT_EQ(page.RateExplanation().rfind(c.rateText, 0), 0u) << c.name;
    }
    EXPECT_EQ(ModeRatePage::RateItemText("0.5"), "0.5 Hz");
}

// Profile and burst treat the rate group differently by kind: FamilyA keeps it visible but
// disabled in profile, while the other series hides it.
TEST(ModeRatePageRules, TheModeShownAndChosenSwitchesTheRateGroup) {
    InstrumentState a = FamilyA();
    // The stored "8.0" has to select the item "8", so the rate is not matched as plain text.
    a.Config.SamplingMode = "DEPTH";
    a.Config.SampleRate = "8.0";
    ModeRatePage familyA(a.Config);
    EXPECT_EQ(familyA.Mode(), SamplingChoice::Profile);
    EXPECT_EQ(familyA.Rate(), "8");
    EXPECT_FALSE(familyA.RateEnabled());
    EXPECT_TRUE(familyA.RateVisible());
    familyA.ChooseMode(SamplingChoice::Continuous);
    EXPECT_TRUE(familyA.RateEnabled());
    // A rate of 2 is chosen first, so the 8 seen after switching back to profile must come from
    // the mode change and not from the initial value.
    familyA.ChooseRate("2");
    familyA.ChooseMode(SamplingChoice::Profile);
    EXPECT_EQ(familyA.Rate(), "8") << "choosing profile selects 8 Hz";

    InstrumentState vesk = Vesk(false);
    vesk.Config.SamplingMode = "TRIP";
    const ModeRatePage veskPage(vesk.Config);
    EXPECT_FALSE(veskPage.RateVisible());

    // For a tide gauge it is burst that hides the rates, and going back to continuous shows them
    // again. A mode the kind does not offer is turned down by the return value.
    InstrumentState tide = Vesk(true);
    tide.Config.SamplingMode = "BURST";
    ModeRatePage tidePage(tide.Config);
    EXPECT_FALSE(tidePage.RateVisible());
    tidePage.ChooseMode(SamplingChoice::Continuous);
    EXPECT_TRUE(tidePage.RateVisible());
    EXPECT_TRUE(tidePage.RateEnabled());
    tidePage.ChooseMode(SamplingChoice::Burst);
    EXPECT_FALSE(tidePage.RateVisible());
    EXPECT_FALSE(tidePage.ChooseMode(SamplingChoice::Profile));
}

// The instrument reports 3 Hz, which is not among the rates offered, so nothing valid is selected
// until the user picks one.
TEST(ModeRatePageRules, NextWithARateNotOfferedAsksForOneAndStoresNothing) {
    InstrumentState state = FamilyA();
    state.Config.SampleRate = "3";
    int burstChosen = 1;
    // The subject refers to the state and to burstChosen instead of copying them, which is why the
    // effects of Next can be checked on the originals.
    SetupSubject subject{state.Config, state.Store, state.Flags, burstChosen};
    ModeRatePage page(state.Config);
    const PageNext refused = page.Next(subject);
    EXPECT_FALSE(refused.Stored);
    EXPECT_NE(refused.Problem.find("Choose a sampling rate"), std::string::npos);
    // The mark left by an earlier burst choice survives the refusal, and is cleared only when Next
    // stores a continuous setup.
    EXPECT_EQ(burstChosen, 1);
    page.ChooseRate("4");
    page.ChooseMode(SamplingChoice::Continuous);
    EXPECT_TRUE(page.Next(subject).Stored);
    EXPECT_EQ(state.Config.SampleRate, "4");
    EXPECT_EQ(burstChosen, 0);
}

// The second argument tells the page whether burst was chosen. It brings up the delay box for
// FamilyA but not for the other series. A delay already switched on shows the time picker even
// without burst.
TEST(TimePageRules, DelayedStartIsShownForFamilyABurstAndWhenAlreadyOn) {
    InstrumentState a = FamilyA();
    EXPECT_TRUE(TimePage(a.Config, 1).DelayBoxVisible());
    EXPECT_FALSE(TimePage(a.Config, 0).PickerVisible());
    a.Config.DelayStartEnabled = 1;
    const TimePage on(a.Config, 0);
    EXPECT_FALSE(on.DelayBoxVisible());
    EXPECT_TRUE(on.PickerVisible());
    EXPECT_TRUE(on.DelayStart());
    InstrumentState vesk = Vesk(false);
    EXPECT_FALSE(TimePage(vesk.Config, 1).DelayBoxVisible());

    // A clock error reported by the instrument ticks the synchronise box in advance.
    a.Config.InstrumentErrors = kErrorInstrumentTime;
    TimePage page(a.Config, 1);
    EXPECT_TRUE(page.SyncClock());
    // Both setters write to the configuration at once, without waiting for Next. The 59 seconds
    // are dropped, and switching the delay off turns the last field to 0 while still raising the
    // request flag.
    page.SetDelayStartTime(EncodeDateTime({2026, 12, 24, 18, 30, 59}), a.Config);
    page.SetDelayStart(false, a.Config);
    EXPECT_EQ(a.Config.DelayStartText, "24;12;26;18;30;00;0");
    EXPECT_EQ(a.Config.SetDelayStart, 1);
    int burstChosen = 1;
    SetupSubject subject{a.Config, a.Store, a.Flags, burstChosen};
    // Cleared so that the 1 found afterwards can only have been set by Next.
    a.Config.SetClock = 0;
    ASSERT_TRUE(page.Next(subject).Stored);
    EXPECT_EQ(a.Config.SetClock, 1);
    EXPECT_EQ(TimePage::InstrumentTimeText(EncodeDateTime({2027, 3, 5, 14, 7, 9})),
              "Current instrument time : 05/03/2027 14:07:09");
}

// Creating a SitePage can itself change the configuration, because filling the edits counts as a
// change unless they hold the design values.
TEST(SiteAndTarePageRules, FillingCountsAsAChangeAndTheTareBoxesExcludeEachOther) {
    InstrumentState state = FamilyA();
    state.Config.SiteInfo = kDesignSiteText;
    state.Config.LocalLatitude = kDesignLatitude;
    SitePage design(state.Config);
    EXPECT_EQ(state.Config.SetSiteInfo, 0);
    EXPECT_EQ(state.Config.SetLatitude, 0);
    EXPECT_FALSE(design.SetSite(std::string(31, 'x'), state.Config));
    EXPECT_TRUE(design.SetLatitude(-12.3456789, state.Config));
    EXPECT_EQ(state.Config.SetLatitude, 1);
    EXPECT_DOUBLE_EQ(state.Config.LocalLatitude, -12.34568) << "stored at once";

    // Nothing is entered on this page: building it over a text other than the design one is enough
    // to raise the request.
    state.Config.SiteInfo = "PIER 7";
    const SitePage filled(state.Config);
    EXPECT_EQ(state.Config.SetSiteInfo, 1);

    TarePage tare(state.Config, state.Store);
    EXPECT_TRUE(tare.PressureFitted());
    EXPECT_EQ(tare.CurrentTareText(), "Current Tare Value : 0 dBar");
    // Ticking the second box unticks the first and withdraws its request, so the two flags are not
    // left raised together.
    tare.CheckSetTare(true, state.Config);
    tare.CheckZeroTare(true, state.Config);
    EXPECT_FALSE(tare.SetTare());
    EXPECT_EQ(state.Config.SetPressureTare, 0);
    EXPECT_EQ(state.Config.ZeroPressureTare, 1);

    InstrumentState noPressure;
    noPressure.Store.DefineChannel("TEMPERATURE", "C", 14, 0, 1);
    EXPECT_FALSE(TarePage(noPressure.Config, noPressure.Store).PressureFitted());
}

// The verdict takes the result of the write first and of the reading back second. Success needs
// both, and a lost link in either one carries over.
TEST(FinishSetupVerdicts, SilenceRefusalsAndGapsAreNeverASuccess) {
    SequenceResult good;
    good.ran = good.completed = true;
    EXPECT_TRUE(JudgeFinishSetup(good, good).Succeeded());

    SequenceResult silent = good;
    silent.linkLost = true;
    silent.completed = false;
    EXPECT_TRUE(JudgeFinishSetup(silent, SequenceResult{}).linkLost);
    EXPECT_TRUE(JudgeFinishSetup(good, silent).linkLost);

    // This sequence ran to its end and still counts as a failure, because steps were skipped. On
    // the write side the step numbers appear in the message; on the read side the same result
    // gives a general sentence, and the two messages stay independent.
    SequenceResult refused = good;
    refused.skippedSteps = {3, 7};
    const FinishSetupVerdict notTaken = JudgeFinishSetup(refused, good);
    EXPECT_FALSE(notTaken.Succeeded());
    EXPECT_EQ(notTaken.WriteProblem(), "the instrument did not take every setting (write steps 3, 7)");
    EXPECT_EQ(notTaken.ReadProblem(), "");
    const FinishSetupVerdict gaps = JudgeFinishSetup(good, refused);
    EXPECT_EQ(gaps.ReadProblem(), "the settings could not all be read back");
    EXPECT_FALSE(gaps.Succeeded());
}

// The rate serves both as the answer given and as the value expected back. For profile it is only
// the expected one, since that mode sets the rate itself.
struct FinishCase {
    const char* preset;
    SamplingChoice mode;
    const char* rate;
    const char* samplingMode;
    const char* pressureUnit;
};

// Holds nothing of its own; it exists to give the test its parameter, and each run builds its own
// simulated instrument.
class FinishSetup : public ::testing::TestWithParam<FinishCase> {};

TEST_P(FinishSetup, WritesTheChangesAndReadsThemBack) {
    const FinishCase& c = GetParam();
    ModelFixture f(Preset(c.preset));
    // The connection comes first so that the setup is applied to what the instrument reported and
    // not to an empty configuration.
    ASSERT_TRUE(f.session.Communicate().Connected());

    SetupRequest request;
    request.mode = c.mode;
    if (c.mode != SamplingChoice::Profile) {
        request.rate = c.rate;
    }
    request.siteInfo = "E2E SITE";
    ASSERT_TRUE(ApplySetup(request, f.state).Ok());
    SequenceResult write;
    // One call does both halves: the result of the reading back is returned and that of the write
    // is handed out through the pointer. The message below checks for an empty list because
    // front() on an empty vector is undefined.
    const SequenceResult read = f.session.FinishSetup(&write);
    EXPECT_TRUE(write.Succeeded()) << (write.skippedSteps.empty() ? 0 : write.skippedSteps.front());
    EXPECT_TRUE(read.Succeeded());

    // What the next connection finds must come from the instrument, not from the request.
    TInstrumentConfig& config = f.state.Config;
    // Pending requests are dropped and the three values spoiled with "?", so the expected values
    // can reappear only if the second connection reads them.
    config.ClearWriteRequests();
    config.SiteInfo = config.SamplingMode = config.SampleRate = "?";
    ASSERT_TRUE(f.session.Communicate().Connected());
    EXPECT_EQ(config.SiteInfo, "E2E SITE");
    EXPECT_EQ(config.SamplingMode, c.samplingMode);
    EXPECT_EQ(config.SampleRate, c.rate);
    // The index is taken from the store after the new connection, and the unit keeps the spelling
    // of its family.
    EXPECT_EQ(f.state.Store.ChannelUnit(f.state.Store.PressureIndex), c.pressureUnit);
}

// One preset of the first family and two of the other, covering continuous and profile sampling.
INSTANTIATE_TEST_SUITE_P(
    BothFamilies, FinishSetup,
    ::testing::Values(FinishCase{"ctd", SamplingChoice::Continuous, "4", "CONT", "DBAR"},
                      FinishCase{"vesk-svp", SamplingChoice::Continuous, "2", "CONT", "dBar"},
                      FinishCase{"vesk-ctd", SamplingChoice::Profile, "8", "TRIP", "dBar"}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so the hyphens are removed:
        // "vesk-svp" becomes "vesksvp". Names must also stay distinct after that, which a new
        // preset has to respect.
        std::string name = info.param.preset;
        name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
        return name;
    });

} // namespace
} // namespace halvane::test
