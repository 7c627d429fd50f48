// The setup wizard's pages on the real main window, headless: "Change Setup" on the
// summary page, each page's items, visibility and texts for the instrument kinds, what the
// clicks store, and "Next" / "Back" through the flow. A picture of every page is saved
// with the build's artefacts.
#include <QtTest>

#include "halvane/wizards/setup_final_pages.h"
#include "halvane/wizards/setup_sampling_pages.h"
#include "halvane/wizards/setup_time_page.h"
#include "halvane/wizards/setup_units_pages.h"
#include "halvane/wizards/summary_page.h"
#include "wizard_fixture.h"

using namespace halvane;
using namespace halvane::gui;

// Qt Test runs each private slot as a case of its own, with init() before it and cleanup() after
// it, so no case may rely on what another one stored.
class SetupPagesTest : public QObject {
    Q_OBJECT

private:
    test::WizardFixture f_;

    // These helpers return references into the current form's state, so what they return must not
    // be kept beyond the case.
    app::ProgramState& State() { return f_.form->State(); }
    TInstrumentConfig& Config() { return f_.form->State().Instrument.Config; }
    ChannelStore& Store() { return f_.form->State().Instrument.Store; }

    // Family 1 selects the Vesk series, any other number family A. It closes the pages left from
    // the start before it fills the record, so call it first, then set the remaining fields and
    // channels, and only then open the page under test.
    void StartWith(int family, const std::string& code, const std::string& mode) {
        f_.Start({"/dev/ttyUSB0"});
        f_.wizards->CloseAllPages();
        Config().CompactFamily = FamilyFromCompact(family == 1);
        Config().SoftwareCode = code;
        Config().SamplingMode = mode;
        Config().InstrumentName = family == 1 ? "VeskSVP" : "KORVA CTD";
        Config().SerialNo = "41237";
    }

    template <typename Page> Page* Shown(const char* caption) {
        // QCOMPARE leaves its function with a plain return, which a function returning Page*
        // cannot have, so it sits in a lambda. A wrong caption is therefore recorded as a failure,
        // but the next line still runs and the caller still gets a result.
        [&] { QCOMPARE(f_.OpenPages(), QStringList{QString::fromLatin1(caption)}); }();
        return f_.Current<Page>();
    }

    // The name is joined to a common prefix: "2-burst" is saved as "setup-2-burst". The leading
    // numbers match the TSetup class numbers, not the order in which the pages appear.
    static QString Snap(QWidget* page, const char* name) {
        test::WizardFixture::SaveScreenshot(page, QStringLiteral("setup-") + QString::fromLatin1(name));
        return QString();
    }

private slots:
    void init() { f_.Create(); }
    void cleanup() { f_.Destroy(); }

    // Goes forward page by page, checking on each one what it shows at first and, after "Next",
    // what it stored. The settings made here before the summary opens are the values the pages are
    // later expected to show.
    void familyABurstLeadsThroughEveryPageAndBack() {
        StartWith(0, "3815610", "BURST");
        Config().SampleRate = "1";
        Config().BurstSamples = "20";
        Config().BurstIntervalMinutes = "15";
        Config().AverageMode = "FIXED";
        // Set to 1 beforehand so that the check for 0 after "Change Setup" proves a reset and not
        // just a default.
        Config().SetPressureTare = 1;
        Config().PressureTare = "10.132";
        Config().SiteInfo = "NORTH SEA";
        Config().LocalLatitude = 57.5;
        // The order of definition matters: pressure becomes channel 0 and temperature channel 1,
        // the indexes used in the units checks.
        Store().DefineChannel("PRESSURE", "DBAR", 11, 0, 1);
        Store().DefineChannel("TEMPERATURE", "C", 14, 0, 1);
        f_.wizards->OpenSummary();
        f_.Current<TSelection2>()->ChangeSetupButton()->click();
        QCOMPARE(Config().SetPressureTare, 0); // "Change Setup" starts without tare requests

        auto* mode = Shown<TSetup1>("Mode and Rate Setup");
        QCOMPARE(mode->ModeItems(), (QStringList{"Continuous", "Burst", "Profile"}));
        QCOMPARE(mode->RateItems(), (QStringList{"1 Hz", "2 Hz", "4 Hz", "8 Hz"}));
        QCOMPARE(mode->SelectedMode(), QStringLiteral("Burst"));
        QCOMPARE(mode->SelectedRate(), QStringLiteral("1 Hz"));
        QVERIFY(mode->RateGroup()->isEnabled());
        // isVisibleTo(page) asks whether the item would show whenever its page does, so it does
        // not depend on the window really being on a screen.
        for (const char* item : {"Continuous", "Burst", "Profile"}) {
            QVERIFY(mode->ModeExplanation(QString::fromLatin1(item))->isVisibleTo(mode));
        }
        Snap(mode, "1-mode-and-rate");
        // Profile forces 8 Hz and locks the rate. After the return to Burst, 1 Hz is clicked
        // explicitly, because the burst page's rate line and its limit of 38 samples both depend
        // on it.
        mode->ClickMode(QStringLiteral("Profile"));
        QCOMPARE(mode->SelectedRate(), QStringLiteral("8 Hz"));
        QVERIFY(!mode->RateGroup()->isEnabled());
        mode->ClickMode(QStringLiteral("Burst"));
        mode->ClickRate(QStringLiteral("1 Hz"));
        mode->NextButton()->click();
        QCOMPARE(Config().SamplingMode, std::string("BURST"));
        QCOMPARE(State().Window.BurstChosen, 1);

        auto* burst = Shown<TSetup2>("Burst Setup");
        QCOMPARE(burst->SamplesEdit()->value(), 20);
        QCOMPARE(burst->IntervalEdit()->value(), 15);
        QCOMPARE(burst->SelectedAveraging(), QStringLiteral("Or just the average?"));
        QCOMPARE(burst->RateLine()->text(), QStringLiteral("You have selected 1Hz sample rate."));
        Snap(burst, "2-burst");
        // 100 samples at 1 Hz do not fit a 1-minute interval less 22 seconds.
        burst->SamplesEdit()->setValue(100);
        // The samples are set while the interval is still 15 minutes, where 100 fit (15 x 60 - 22
        // = 878 seconds at 1 Hz). It is the shorter interval that pulls the count down: 60 - 22 =
        // 38.
        burst->IntervalEdit()->setValue(1);
        QCOMPARE(burst->SamplesEdit()->value(), 38);
        burst->ClickAveraging(QStringLiteral("Do you want all data points?"));
        burst->NextButton()->click();
        QCOMPARE(Config().BurstSamples, std::string("38"));
        QCOMPARE(Config().BurstIntervalMinutes, std::string("1"));
        // The averaging choice is stored as a word: "just the average" was FIXED, "all data
        // points" becomes NONE.
        QCOMPARE(Config().AverageMode, std::string("NONE"));

        auto* time = Shown<TSetup3>("Time Setup");
        QVERIFY(time->DelayBox()->isVisibleTo(time));
        QVERIFY(time->Picker()->isVisibleTo(time));
        QVERIFY(time->ClockLine()->text().startsWith(QStringLiteral("Current instrument time : ")));
        Config().ClockOffsetMs = 3'600'000; // the next tick shows the instrument an hour ahead
        // The macro runs the event loop and evaluates the whole condition again on each try, so
        // the page's tick can arrive and the text is compared with the clock as it stands at that
        // moment.
        QTRY_VERIFY_WITH_TIMEOUT(
            time->ClockLine()->text().endsWith(QString::fromStdString(FormatTime(Config().InstrumentClock))),
            3000);
        // The date is picked before the box is ticked; after the click the stored text must hold
        // it as day, month, two-digit year, hour, minute and second: 24 December 2026, 18:30:00
        // gives 24;12;26;18;30;00.
        time->Picker()->setDateTime(QDateTime(QDate(2026, 12, 24), QTime(18, 30)));
        time->DelayBox()->click();
        QCOMPARE(Config().DelayStartText, std::string("24;12;26;18;30;00;1"));
        QCOMPARE(Config().SetDelayStart, 1);
        Snap(time, "3-time");
        time->SyncBox()->click();
        time->NextButton()->click();
        QCOMPARE(Config().SetClock, 1);

        auto* units = Shown<TSetup6>("Units Setup");
        QVERIFY(units->MetricButton()->isChecked());
        // With this box left unticked, "Imperial" must leave the pressure channel alone: DBAR
        // stays, while the temperature goes from C to F.
        QVERIFY(!units->ApplyToPressureBox()->isChecked());
        Snap(units, "4-units");
        units->ImperialButton()->click();
        units->NextButton()->click();
        QCOMPARE(Store().ChannelUnit(0), std::string("DBAR"));
        QCOMPARE(Store().ChannelUnit(1), std::string("F"));
        // The last two fields turn Celsius into Fahrenheit: 10 degrees x 1.8 + 32 = 50.
        QCOMPARE(Store().ChannelUserCal(1), std::string("14;1;15;0;0;0;0;1.8;32"));

        auto* site = Shown<TSetup7>("Setup Site Information");
        QCOMPARE(site->SiteEdit()->text(), QStringLiteral("NORTH SEA"));
        QCOMPARE(site->SiteEdit()->maxLength(), 30);
        QCOMPARE(site->LatitudeEdit()->value(), 57.5);
        QCOMPARE(site->LatitudeEdit()->decimals(), 5);
        Snap(site, "6-site");
        site->SiteEdit()->setText(QStringLiteral("PIER 7"));
        site->NextButton()->click();
        QCOMPARE(Config().SiteInfo, std::string("PIER 7"));
        QCOMPARE(Config().SetSiteInfo, 1);

        auto* tare = Shown<TSetup4>("Pressure Tare Setup");
        QVERIFY(!tare->NoPressureLine()->isVisibleTo(tare));
        QCOMPARE(tare->CurrentTareLine()->text(), QStringLiteral("Current Tare Value : 10.132 dBar"));
        QCOMPARE(tare->NextButton()->text(), QStringLiteral("&Finish Setup")); // with its Alt key
        // The two tare requests exclude each other: ticking "zero" second must clear both the
        // first box and its stored request.
        tare->SetTareBox()->click();
        tare->ZeroTareBox()->click();
        QVERIFY(!tare->SetTareBox()->isChecked());
        QCOMPARE(Config().SetPressureTare, 0);
        QCOMPARE(Config().ZeroPressureTare, 1);
        Snap(tare, "7-tare");

        // Back through the flow to the summary page.
        const char* const back[] = {
            "Setup Site Information",     "Units Setup", "Time Setup", "Burst Setup", "Mode and Rate Setup",
            "Communications Established!"};
        // Starts from the tare page, whose "Next" was not clicked. The cast holds because every
        // page left here is a setup page; the summary is last in the list, so it is only reached
        // and never cast. "Burst Setup" is on the way back because the mode is still BURST.
        for (const char* caption : back) {
            static_cast<SetupWizardPage*>(f_.wizards->CurrentPage())->BackButton()->click();
            QCOMPARE(f_.OpenPages(), QStringList{QString::fromLatin1(caption)});
        }
    }

    void veskPagesOfferTheirModesAndHideWhatTheyDoNotSet() {
        // The tide gauge: continuous or burst, 1 or 2 Hz; its burst page stores the selection.
        StartWith(1, "3816620", "CONT");
        Config().LoggerVersion = "VESK LOGGER 3816620 V1";
        Config().SampleRate = "2";
        Config().BurstSamples = "20"; // no selection B1 to B5
        Store().DefineChannel("PRESSURE", "DBAR", 11, 0, 1);
        f_.wizards->OpenSetupPage(app::SetupPage::ModeAndRate);
        auto* mode = Shown<TSetup1>("Mode and Rate Setup");
        QCOMPARE(mode->ModeItems(), (QStringList{"Continuous", "Burst"}));
        QCOMPARE(mode->RateItems(), (QStringList{"1 Hz", "2 Hz"}));
        QCOMPARE(mode->RateExplanation()->text(),
                 QStringLiteral("This is how often measurements will be made, up to 2Hz."));
        Snap(mode, "1-mode-and-rate-tide-gauge");
        // In burst mode this instrument's page offers no rate. After the burst page SampleRate
        // reads 8, although only 1 and 2 Hz were on offer here.
        mode->ClickMode(QStringLiteral("Burst"));
        QVERIFY(!mode->RateGroup()->isVisibleTo(mode));
        QVERIFY(!mode->RateExplanation()->isVisibleTo(mode));
        mode->NextButton()->click();
        auto* tideBurst = Shown<TSetup8>("Burst Setup");
        QCOMPARE(tideBurst->Items().size(), 5);
        QCOMPARE(tideBurst->Items().first(), QStringLiteral("B1 30 seconds / 1 minute"));
        Snap(tideBurst, "8-burst-tide-gauge");
        tideBurst->NextButton()->click(); // no selection: stays, says why
        QCOMPARE(f_.OpenPages(), QStringList{QStringLiteral("Burst Setup")});
        QCOMPARE(f_.errors.size(), 1);
        tideBurst->ClickItem(QStringLiteral("B3 40 seconds / 10 minutes"));
        tideBurst->NextButton()->click();
        // For this instrument BurstSamples holds the number of the selection, so B3 is stored as
        // "3" and not as a count of samples.
        QCOMPARE(Config().BurstSamples, std::string("3"));
        QCOMPARE(Config().SampleRate, std::string("8"));
        auto* time = Shown<TSetup3>("Time Setup");
        QVERIFY(!time->DelayBox()->isVisibleTo(time));
        QVERIFY(!time->Picker()->isVisibleTo(time));
        Snap(time, "3-time-vesk");
        // The mode is still burst, so "Back" must lead to the burst page and not straight to the
        // mode page.
        time->BackButton()->click();
        QCOMPARE(f_.OpenPages(), QStringList{QStringLiteral("Burst Setup")});
        // The pages are closed before the record is changed to another instrument, so the mode
        // page is opened afresh with the new values.
        f_.wizards->CloseAllPages();

        // A sound-velocity probe in profile mode: 8 Hz, no start point, no time-series displays.
        Config().LoggerVersion = "VESK LOGGER 3816540 V1";
        Config().SoftwareCode = "3816510";
        Config().SamplingMode = "CONT";
        Config().ProfileInterval = 0.5;
        f_.wizards->OpenSetupPage(app::SetupPage::ModeAndRate);
        mode = Shown<TSetup1>("Mode and Rate Setup");
        QCOMPARE(mode->ModeItems(), (QStringList{"Continuous", "Profile"}));
        QVERIFY(mode->ModeExplanation(QStringLiteral("Profile"))->isVisibleTo(mode));
        mode->ClickMode(QStringLiteral("Profile"));
        QCOMPARE(mode->SelectedRate(), QStringLiteral("8 Hz"));
        QVERIFY(!mode->RateGroup()->isEnabled());
        mode->NextButton()->click();
        // The Vesk series stores Profile as TRIP, whereas the family A case below starts in
        // profile mode with DEPTH.
        QCOMPARE(Config().SamplingMode, std::string("TRIP"));
        QVERIFY(!State().Instrument.Flags.TimeSeriesDisplaysEnabled);
        // Each click opens the page that the next call looks up, so these lines check the order of
        // the pages too, with their settings left as they were.
        Shown<TSetup3>("Time Setup")->NextButton()->click();
        Shown<TSetup6>("Units Setup")->NextButton()->click();
        auto* profile = Shown<TSetup5>("Profile Setup");
        QVERIFY(!profile->StartEdit()->isVisibleTo(profile));
        QCOMPARE(profile->IntervalLabel()->text(), QStringLiteral("Profile Interval; DBAR"));
        QCOMPARE(profile->IntervalEdit()->value(), 0.5);
        Snap(profile, "5-profile-vesk");
        // An interval of 0.04 is too small to be kept: 0.1 is stored, neither the typed value nor
        // the earlier 0.5.
        profile->IntervalEdit()->setValue(0.04);
        profile->NextButton()->click();
        QCOMPARE(Config().ProfileInterval, 0.1);
        Shown<TSetup7>("Setup Site Information");
    }

    // Only a temperature channel is defined, and both halves of the case rest on that: the profile
    // labels have no pressure unit to show, and the tare page has nothing to set.
    void profileStartFollowsTheIntervalAndTheTarePageWithoutPressure() {
        StartWith(0, "3815520", "DEPTH");
        // Together with the DEPTH mode this is what makes "Back" skip the time page further down.
        Config().DirectReadingOnly = 1;
        Config().ProfileStart = 3.0;
        Config().ProfileInterval = 1.5;
        Store().DefineChannel("TEMPERATURE", "C", 14, 0, 1);
        f_.wizards->OpenSetupPage(app::SetupPage::Profile);
        auto* profile = Shown<TSetup5>("Profile Setup");
        // The text ends after the semicolon because there is no pressure unit; the Vesk case, with
        // its pressure channel, shows DBAR there.
        QCOMPARE(profile->StartLabel()->text(), QStringLiteral("Profile Start Point; "));
        QCOMPARE(profile->StartEdit()->value(), 3.0);
        Snap(profile, "5-profile");
        profile->IntervalEdit()->setValue(1.0);
        // Setting a spin box from code does not emit editingFinished, which normally follows
        // Return or loss of focus, so the test emits it to set off the page's check. 3.0 is a
        // whole multiple of the new interval 1.0 and stays.
        emit profile->IntervalEdit()->editingFinished();
        QCOMPARE(profile->StartEdit()->value(), 3.0);
        profile->StartEdit()->setValue(2.5);
        emit profile->StartEdit()->editingFinished();
        // 2.5 is not a multiple of 1.0, so the start falls back to the interval itself and is not
        // rounded to 2.0 or 3.0.
        QCOMPARE(profile->StartEdit()->value(), 1.0);
        profile->BackButton()->click();
        // Direct reading in profile mode: "Back" from the units page skips the time page.
        Shown<TSetup6>("Units Setup")->BackButton()->click();
        Shown<TSetup1>("Mode and Rate Setup");

        // Jumps from the open mode page straight to the tare page; Shown() then requires the tare
        // page to be the only one open.
        f_.wizards->OpenSetupPage(app::SetupPage::Tare, f_.wizards->CurrentPage());
        auto* tare = Shown<TSetup4>("Pressure Tare Setup");
        QVERIFY(tare->NoPressureLine()->isVisibleTo(tare));
        QCOMPARE(tare->NoPressureLine()->text(), QStringLiteral("No Pressure Fitted"));
        QVERIFY(!tare->SetTareBox()->isVisibleTo(tare));
        QVERIFY(!tare->CurrentTareLine()->isVisibleTo(tare));
        Snap(tare, "7-tare-no-pressure");
    }
};

// Supplies main() for this one test class. The include after it is needed because a class with
// Q_OBJECT is defined in a .cpp file, and its generated code has to be compiled along with it.
QTEST_MAIN(SetupPagesTest)
#include "setup_pages_test.moc"
