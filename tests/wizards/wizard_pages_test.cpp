// The start page, the comms wizard's pages and dialogs and the summary page, driven
// headless on the real main window: texts, visibility, preselection and the page flow.
#include <QAction>
#include <QRadioButton>
#include <QtTest>

#include "halvane/wizards/change_baud_page.h"
#include "halvane/wizards/com_port_page.h"
#include "halvane/wizards/comms_dialogs.h"
#include "halvane/wizards/communicate_page.h"
#include "halvane/wizards/run_pages.h"
#include "halvane/wizards/start_page.h"
#include "halvane/wizards/summary_page.h"
#include "wizard_fixture.h"

using namespace halvane;
using namespace halvane::gui;

namespace {

// The fixture switches port scanning off, so the port list holds just these names in this order,
// and the first is the one preselected when no port is stored.
const std::vector<std::string> kPorts = {"/dev/ttyUSB0", "/dev/ttyUSB1", "/tmp/halvane-sim-port"};

// Collects labels at any depth below the page. Visibility is asked relative to the page, so a
// label counts as shown even if the page itself is not on screen, while one that was hidden on
// purpose is left out.
QStringList VisibleLabelTexts(QWidget* page) {
    QStringList texts;
    for (QLabel* label : page->findChildren<QLabel*>()) {
        if (label->isVisibleTo(page) && !label->text().isEmpty()) {
            texts << label->text();
        }
    }
    return texts;
}

} // namespace

// Each test slot works on a main window of its own. The slot calls Start itself, because the ports
// differ between tests, then usually closes the start page, prepares the program state and opens
// the page it wants to check. Pages read the state when they open, so the state has to be set
// first.
class WizardPagesTest : public QObject {
    Q_OBJECT

private:
    // One fixture serves all the slots, which is why Create empties the recorded errors and
    // dialogs each time.
    test::WizardFixture f_;

    // Reaches through the main window, so this and Config() may be used only after Start has
    // created it.
    app::ProgramState& State() { return f_.form->State(); }
    TInstrumentConfig& Config() { return f_.form->State().Instrument.Config; }

    // The summary page as after a family-A CTD was read.
    TSelection2* OpenSummaryOfCtd() {
        // The link mode is not set here; the "RS232" expected on the summary comes from the state
        // the window starts with.
        Config().CompactFamily = InstrumentFamily::KorvaRunda;
        Config().InstrumentName = "KORVA CTD";
        Config().SerialNo = "41237";
        Config().BaudRate = 115200;
        Config().SamplingMode = "BURST";
        Config().BurstSamples = "20";
        Config().BurstIntervalMinutes = "15";
        Config().AverageMode = "FIXED";
        Config().LithiumVolts = "3.6";
        // Exactly on the lower limit of the next size class, so the summary has to say "16Mb" and
        // not "8Mb".
        Config().MemoryTotal = 16000000;
        Config().MemoryFree = 15000000;
        // Gives the store one channel. The exit display test counts it to see whether the store
        // was kept or emptied.
        State().Instrument.Store.DefineChannel("PRESSURE", "DBAR", 11, 0, 1);
        f_.wizards->OpenSummary();
        // Null if another kind of page is current, since the fixture looks the page up with a
        // dynamic cast.
        return f_.Current<TSelection2>();
    }

private slots:
    // Qt Test runs this before every slot. It only prepares the temporary folder and clears the
    // records; no window exists yet.
    void init() { f_.Create(); }
    // Runs after a failed slot as well. The fixture closes the window before it drops the folder
    // the window works in, and copes with a window that was not created.
    void cleanup() { f_.Destroy(); }

    void startPageOffersTheFiveTasksAndLeadsToThem() {
        f_.Start(kPorts);
        auto* start = f_.Current<TSelection1>();
        QVERIFY(start != nullptr);
        QCOMPARE(start->windowTitle(), QStringLiteral("What Would You Like To Do?"));
        const QStringList texts = VisibleLabelTexts(start);
        for (const char* text : {"Use this to setup, extract / translate data or view data in real time.",
                                 "Click this button to establish communications with your instrument.",
                                 "Click this button to open data files you have previously uploaded.",
                                 "Click this button to see the software version number.",
                                 "Click this button to exit Halvane now."}) {
            QVERIFY2(texts.contains(QString::fromLatin1(text)), text);
        }
        // The default button is the one the Enter key presses.
        QVERIFY(start->CommunicateButton()->isDefault());
        QCOMPARE(start->OpenFileButton()->statusTip(), QStringLiteral("Opens an existing file"));
        test::WizardFixture::SaveScreenshot(start, QStringLiteral("wizard-start-page"));

        start->AboutButton()->click();
        // The fixture's RunModal notes the dialog's title and accepts it at once, so the click
        // returns without an operator.
        QCOMPARE(f_.modalShown.last(), QStringLiteral("About Halvane"));

        int translated = 0;
        WizardHooks hooks;
        // The hook takes the place of the translate wizard, so the count shows that the button
        // hands over exactly once.
        hooks.Translate = [&](TMainForm&) { ++translated; };
        f_.wizards->SetHooks(hooks);
        start->TranslateButton()->click();
        QCOMPARE(translated, 1);
        // Translating leaves the start page open, unlike "Communicate" below, which puts the port
        // page in its place.
        QCOMPARE(f_.OpenPages(), QStringList{QStringLiteral("What Would You Like To Do?")});

        start->CommunicateButton()->click();
        QCOMPARE(f_.OpenPages(), QStringList{QStringLiteral("Setup Com Port")});
        f_.Current<TCommunicate1>()->BackButton()->click();
        QCOMPARE(f_.OpenPages(), QStringList{QStringLiteral("What Would You Like To Do?")});

        // The page is looked up again instead of using "start": OpenPages carries out pending
        // deletions, so a pointer taken before a page change may no longer be valid.
        f_.Current<TSelection1>()->ExitButton()->click();
        QVERIFY(!f_.form->isVisible());
    }

    void setupComPortPreselectsTheStoredChoices() {
        f_.Start(kPorts);
        // The window comes up with the start page open. Closing it first leaves the page under
        // test as the only one.
        f_.wizards->CloseAllPages();
        // RS232 stored: no type change, the design list, nothing of the link modes set. The
        // ports count as found, none named with --port (which would be preselected instead).
        State().Window.NamedPorts.clear();
        State().Window.PortName = "/dev/ttyUSB1";
        Config().CommsMode = "RS232";
        Config().BaudRate = 19200;
        Config().CommsTypeChosen = 0;
        f_.wizards->OpenSetupComPort();
        auto* page = f_.Current<TCommunicate1>();
        QCOMPARE(page->PortItems(), (QStringList{"/dev/ttyUSB0", "/dev/ttyUSB1", "/tmp/halvane-sim-port"}));
        QCOMPARE(page->SelectedPort(), QStringLiteral("/dev/ttyUSB1"));
        QCOMPARE(page->TypeItems(),
                 (QStringList{"RS232", "Bluetooth", "RS485", "RS422(Not VESK)", "FSK(Not VESK)"}));
        QCOMPARE(page->SelectedType(), QStringLiteral("RS232"));
        QCOMPARE(page->BaudItems(),
                 (QStringList{"Dont Know", "2400", "4800", "9600", "19200", "38400", "57600", "115200"}));
        QCOMPARE(page->SelectedBaud(), QStringLiteral("19200"));
        // Still 0 after the page was shown, so preselecting the stored RS232 does not count as the
        // operator choosing a type. The RS485 case below differs here.
        QCOMPARE(Config().CommsTypeChosen, 0);
        test::WizardFixture::SaveScreenshot(page, QStringLiteral("wizard-setup-com-port"));
        // The page fills its lists on opening, so it is closed and opened again to pick up the
        // next stored values.
        page->ClosePage();

        // RS485 stored: showing the page already chooses the type.
        State().Window.PortName.clear();
        Config().CommsMode = "RS485";
        Config().BaudRate = 1200; // not offered: "Dont Know"
        f_.wizards->OpenSetupComPort();
        page = f_.Current<TCommunicate1>();
        QCOMPARE(page->SelectedType(), QStringLiteral("RS485"));
        // For RS485 the preselection has the effects of a real choice: it marks the type as
        // chosen, switches the RS485 mode on and raises the settle delay to 1000 ms.
        QCOMPARE(Config().CommsTypeChosen, 1);
        QCOMPARE(Config().Rs485Mode, std::string("ON"));
        QCOMPARE(Config().LinkSettleDelayMs, 1000);
        // The rates on offer depend on the link type; RS232 had this one in its list above.
        QVERIFY(!page->BaudItems().contains(QStringLiteral("115200")));
        QCOMPARE(page->SelectedBaud(), QStringLiteral("Dont Know"));
        QCOMPARE(page->SelectedPort(), QStringLiteral("/dev/ttyUSB0")); // no stored port: the first
        page->ClosePage();

        // "Change Baud Rate" keeps its design item for a rate it does not offer.
        f_.wizards->OpenChangeBaud();
        // The stored rate is still the 1200 from above, which this page does not offer either.
        QCOMPARE(f_.Current<TCommunicate6>()->SelectedBaud(), QStringLiteral("19200"));
        test::WizardFixture::SaveScreenshot(f_.Current<TCommunicate6>(),
                                            QStringLiteral("wizard-change-baud"));
        f_.Current<TCommunicate6>()->ClosePage();
        Config().BaudRate = 57600;
        f_.wizards->OpenChangeBaud();
        // 57600 is on offer, so this time the stored rate replaces the design item.
        QCOMPARE(f_.Current<TCommunicate6>()->SelectedBaud(), QStringLiteral("57600"));
    }

    void typeChoicesSetTheLinkAndBluetoothWlrConnectsAt19200() {
        f_.Start(kPorts);
        f_.wizards->CloseAllPages();
        f_.wizards->OpenSetupComPort();
        auto* page = f_.Current<TCommunicate1>();
        // One row per link type: the rates it offers, the one preselected, and the FSK setting and
        // settle delay that choosing it writes to the config.
        struct Row {
            const char* type;
            QStringList bauds;
            const char* selected;
            const char* fsk;
            int settle;
        };
        // FSK comes first on purpose of the check: the rows after it expect "OFF", so they also
        // prove that leaving FSK takes its setting back. In the same way RS232 after RS422 shows
        // the delay falling from 1000 to 100 ms.
        const Row rows[] = {
            {"FSK(Not VESK)", {"38400"}, "38400", "ON", 1000},
            {"RS422(Not VESK)",
             {"Dont Know", "2400", "4800", "9600", "19200", "38400", "57600"},
             "19200",
             "OFF",
             1000},
            {"RS232",
             {"Dont Know", "2400", "4800", "9600", "19200", "38400", "57600", "115200"},
             "115200",
             "OFF",
             100},
            {"Bluetooth", {"19200 WLR", "57600"}, "57600", "OFF", 100},
        };
        // All the types are clicked on the same open page, so each row starts from what the one
        // before it left behind.
        for (const Row& row : rows) {
            page->ClickType(QString::fromLatin1(row.type));
            QCOMPARE(page->BaudItems(), row.bauds);
            QCOMPARE(page->SelectedBaud(), QString::fromLatin1(row.selected));
            QCOMPARE(Config().CommsMode, std::string(row.type));
            QCOMPARE(Config().FskMode, std::string(row.fsk));
            // The slow link flag for Zmodem follows the FSK setting, so one column serves for
            // both.
            QCOMPARE(State().Instrument.Flags.ZmodemSlowLink, std::string(row.fsk));
            QCOMPARE(Config().LinkSettleDelayMs, row.settle);
        }
        // The caption is not a plain number. The page has to store 19200 for it and keep
        // "Bluetooth" as the mode, which the lines after "Next" check.
        page->ClickBaud(QStringLiteral("19200 WLR"));
        page->ClickPort(QStringLiteral("/tmp/halvane-sim-port"));
        page->NextButton()->click();
        QCOMPARE(Config().BaudRate, 19200);
        QCOMPARE(Config().CommsMode, std::string("Bluetooth"));
        QCOMPARE(State().Window.PortName, std::string("/tmp/halvane-sim-port"));
        // "Next" hands the port name to the serial port object as well as to the stored window
        // settings; the two must agree or the program would open another port than the one shown.
        QCOMPARE(f_.form->Port().PortName(), std::string("/tmp/halvane-sim-port"));
        QCOMPARE(f_.OpenPages(), QStringList{QStringLiteral("Communicate")});
        auto* communicate = f_.Current<TCommunicate2>();
        QVERIFY(communicate->NextButton()->isEnabled());
        test::WizardFixture::SaveScreenshot(communicate, QStringLiteral("wizard-communicate"));

        // "Dont Know" searches from 115200.
        f_.wizards->OpenSetupComPort(communicate);
        page = f_.Current<TCommunicate1>();
        // The Bluetooth list has no "Dont Know", so a type that offers it has to be chosen first.
        page->ClickType(QStringLiteral("RS232"));
        page->ClickBaud(QStringLiteral("Dont Know"));
        page->NextButton()->click();
        QCOMPARE(Config().BaudRate, 115200);
        // Index 0 goes with the rate of 115200 set just before: the search begins at its first
        // entry.
        QCOMPARE(State().Instrument.Link.BaudSearchIndex, 0);
    }

    void verifyReadingsIsOffUnlessChosenAndReachesTheOperations() {
        f_.Start(kPorts);
        f_.wizards->CloseAllPages();
        f_.wizards->OpenSetupComPort();
        auto* page = f_.Current<TCommunicate1>();
        QVERIFY(!page->VerifyReadingsBox()->isChecked());
        page->ClosePage();

        State().Window.VerifyReadings = true; // as the settings file stored it
        f_.wizards->OpenSetupComPort();
        page = f_.Current<TCommunicate1>();
        QVERIFY(page->VerifyReadingsBox()->isChecked());
        // Ticking the box is not enough for the operations; "Next" is the step that carries the
        // choice over to them.
        page->NextButton()->click();
        QVERIFY(f_.form->Operations().VerifyReadings());

        // The page opened next has to find the setting switched on, as the first "Next" left it.
        f_.wizards->CloseAllPages();
        f_.wizards->OpenSetupComPort();
        page = f_.Current<TCommunicate1>();
        // A click toggles the box, so this one clears it.
        page->VerifyReadingsBox()->click();
        page->NextButton()->click();
        // Both copies must go back to off: the stored setting and the one the operations work
        // with.
        QVERIFY(!State().Window.VerifyReadings);
        QVERIFY(!f_.form->Operations().VerifyReadings());
    }

    void withoutAPortNextSaysSoAndStays() {
        // With scanning off and no names given, the port list stays empty.
        f_.Start({});
        f_.wizards->CloseAllPages();
        f_.wizards->OpenSetupComPort();
        auto* page = f_.Current<TCommunicate1>();
        QVERIFY(page->PortItems().isEmpty());
        page->NextButton()->click();
        // The fixture gathers error boxes and message boxes in the same list, so a size of 1 means
        // one notice in total.
        QCOMPARE(f_.errors.size(), 1);
        QVERIFY(f_.errors.first().contains(QStringLiteral("No serial port")));
        QCOMPARE(f_.OpenPages(), QStringList{QStringLiteral("Setup Com Port")});
    }

    void aPortThatCannotOpenIsNamedAndLeadsBackToTheChoice() {
        f_.Start({"/nonexistent/ttyHALVANE"});
        f_.wizards->CloseAllPages();
        f_.wizards->OpenSetupComPort();
        // The port page accepts a name without trying to open it. The failure comes one page
        // later, when "Next" on the communicate page uses the port.
        f_.Current<TCommunicate1>()->NextButton()->click();
        auto* communicate = f_.Current<TCommunicate2>();
        communicate->NextButton()->click();
        // Waits with the event loop running, because the way back need not be finished when the
        // click returns.
        QTRY_COMPARE(f_.OpenPages(), QStringList{QStringLiteral("Setup Com Port")});
        // Exactly one message may appear. If there are more, the joined texts show up in the
        // test's output.
        QVERIFY2(f_.errors.size() == 1, qPrintable(f_.errors.join(QLatin1Char('|'))));
        QVERIFY(f_.errors.first().contains(QStringLiteral("/nonexistent/ttyHALVANE")));
        // The override cursor belongs to the whole application, so a wait cursor left behind by
        // the failed attempt would stay over every window.
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    void failurePageShowsTheChecklistOrTheInitialisingNotice() {
        f_.Start(kPorts);
        f_.wizards->CloseAllPages();
        // The second argument picks the content: false shows the checklist, true the notice about
        // an instrument that is still initialising.
        f_.wizards->OpenCommsFailed(nullptr, false);
        auto* failed = f_.Current<TCommunicate3>();
        QCOMPARE(failed->windowTitle(), QStringLiteral("Communications Failed!"));
        // Labels are counted from 1. Labels 1 to 6 make up the checklist and label 7 holds the
        // notice.
        for (int i = 1; i <= 6; ++i) {
            QVERIFY(failed->Label(i)->isVisibleTo(failed));
        }
        QVERIFY(!failed->Label(7)->isVisibleTo(failed));
        // Label 3 carries step 2, so the label numbers run one ahead of the printed step numbers.
        QCOMPARE(failed->Label(3)->text(), QStringLiteral("2. Try selecting Don't Know for baud rate."));
        test::WizardFixture::SaveScreenshot(failed, QStringLiteral("wizard-comms-failed"));
        // Closing it goes back to the port choice.
        failed->ClosePage();
        QCOMPARE(f_.OpenPages(), QStringList{QStringLiteral("Setup Com Port")});

        // Hands over the port page that closing the failure page has just opened.
        f_.wizards->OpenCommsFailed(f_.Current<TCommunicate1>(), true);
        failed = f_.Current<TCommunicate3>();
        // Label 1 is common to both forms of the page; label 7 stands in for labels 2 to 6.
        QVERIFY(failed->Label(1)->isVisibleTo(failed));
        for (int i = 2; i <= 6; ++i) {
            QVERIFY(!failed->Label(i)->isVisibleTo(failed));
        }
        QCOMPARE(failed->Label(7)->text(),
                 QStringLiteral("1. New power source. Instrument initialising please wait 2 minutes."));
        QVERIFY(failed->Label(7)->isVisibleTo(failed));
        test::WizardFixture::SaveScreenshot(failed, QStringLiteral("wizard-comms-initialising"));
    }

    void summaryShowsTheConfigurationAndItsButtonsLeadOn() {
        f_.Start(kPorts);
        f_.wizards->CloseAllPages();
        auto* summary = OpenSummaryOfCtd();
        QVERIFY(summary != nullptr);
        QCOMPARE(summary->Line(QStringLiteral("instrument"))->text(), QStringLiteral("KORVA CTD S/N 41237."));
        QCOMPARE(summary->Line(QStringLiteral("link"))->text(), QStringLiteral("RS232 @ 115200 baud."));
        QCOMPARE(summary->Line(QStringLiteral("burstPeriod"))->text(),
                 QStringLiteral("Burst Period : 20 samples"));
        QVERIFY(summary->Line(QStringLiteral("averaging"))->isVisibleTo(summary));
        QVERIFY(!summary->Line(QStringLiteral("movingAverage"))->isVisibleTo(summary));
        QCOMPARE(summary->Line(QStringLiteral("memory"))->text(),
                 QStringLiteral("Memory Free : 15,000,000 bytes of 16Mb"));
        // No tare was stored by the helper, so this is what the line shows for the starting value.
        QCOMPARE(summary->Line(QStringLiteral("tare"))->text(), QStringLiteral("Pressure Tare : 0 dBar"));
        QVERIFY(summary->UploadButton()->isEnabled());
        QVERIFY(summary->ChangeBaudButton()->isEnabled());
        // Without this pause the next check would pass even if a dialog were still queued.
        QTest::qWait(20); // the follow-up dialogs would come from the event loop
        QCOMPARE(f_.modalShown.count(QStringLiteral("Instrument Error!")), 0);
        test::WizardFixture::SaveScreenshot(summary, QStringLiteral("wizard-summary"));

        // "Change Setup" clears the one-off requests and hands over to the setup wizard.
        int setups = 0;
        int runs = 0;
        WizardHooks hooks;
        hooks.ChangeSetup = [&](TMainForm&) { ++setups; };
        hooks.Run = [&](TMainForm&) { ++runs; };
        // The hooks must be in place before the click. They only count, so no further wizard opens
        // and the list of open pages shows what the summary itself does.
        f_.wizards->SetHooks(hooks);
        Config().SetPressureTare = 1;
        Config().ZeroPressureTare = 1;
        Config().EraseMemory = 1;
        summary->ChangeSetupButton()->click();
        QCOMPARE(setups, 1);
        // One sum stands for the three requests, each of which was set to 1 just before.
        QCOMPARE(Config().SetPressureTare + Config().ZeroPressureTare + Config().EraseMemory, 0);
        // Only the summary was open, and the hook opens nothing in its place.
        QVERIFY(f_.OpenPages().isEmpty());

        // "Change Setup" closed the summary, so the old pointer is finished with and a new page is
        // opened.
        summary = OpenSummaryOfCtd();
        summary->RunButton()->click();
        QCOMPARE(runs, 1);

        summary = OpenSummaryOfCtd();
        summary->ChangeBaudButton()->click();
        QCOMPARE(f_.OpenPages(), QStringList{QStringLiteral("Change Baud Rate")});
        // Back returns to the summary the operator came from, while Cancel on the summary leads to
        // the start page.
        f_.Current<TCommunicate6>()->BackButton()->click();
        QCOMPARE(f_.OpenPages(), QStringList{QStringLiteral("Communications Established!")});
        f_.Current<TSelection2>()->CancelButton()->click();
        QCOMPARE(f_.OpenPages(), QStringList{QStringLiteral("What Would You Like To Do?")});
    }

    void summaryOfAVeskOverBluetoothHasNoBaudChangeAndFskDisablesIt() {
        f_.Start(kPorts);
        f_.wizards->CloseAllPages();
        // Both conditions are needed to hide the baud change: the same family over RS232 keeps the
        // button.
        Config().CompactFamily = InstrumentFamily::Vesk;
        Config().CommsMode = "Bluetooth";
        Config().DirectReadingOnly = 1;
        f_.wizards->OpenSummary();
        auto* summary = f_.Current<TSelection2>();
        QVERIFY(!summary->ChangeBaudButton()->isVisibleTo(summary));
        // The explanation beside the button has to vanish with it, or it would describe a button
        // that is not there.
        QVERIFY(!summary->ChangeBaudExplanation()->isVisibleTo(summary));
        QVERIFY(!summary->UploadButton()->isEnabled());
        QVERIFY(!summary->Line(QStringLiteral("memory"))->isVisibleTo(summary));
        QCOMPARE(summary->Line(QStringLiteral("tare"))->text(), QStringLiteral("No Pressure Fitted"));

        Config().CompactFamily = InstrumentFamily::KorvaRunda;
        Config().CommsMode = "FSK(Not VESK)";
        // The page is already open and does not follow changes of the config by itself, so it is
        // told to read it again.
        summary->Fill();
        QVERIFY(summary->ChangeBaudButton()->isVisibleTo(summary));
        // Shown but greyed out, in contrast to the Vesk over Bluetooth above, where the button is
        // gone.
        QVERIFY(!summary->ChangeBaudButton()->isEnabled());
    }

    void readProblemsAreShownAfterTheSummary() {
        f_.Start(kPorts);
        f_.wizards->CloseAllPages();
        // 10 is 2 + 8 and so stands for two errors, whose texts appear joined in one dialog.
        Config().InstrumentErrors = 10;
        // Set together with the errors to show which comes first: the error dialog appears and the
        // hardware dialog does not.
        Config().CommsModeMismatch = 1;
        f_.wizards->OpenSummary();
        // The dialog follows the summary from the event loop, so the check has to wait for it.
        QTRY_COMPARE(f_.modalShown.count(QStringLiteral("Instrument Error!")), 1);
        QCOMPARE(f_.modalTexts.last(), QStringLiteral(" Bad User Calibration Instrument Time Incorrect"));
        // By the time the dialog has been answered with OK, the request to restore the defaults is
        // set.
        QCOMPARE(Config().RestoreDefaults, 1);
        QCOMPARE(f_.modalShown.count(QStringLiteral("Connect Communications Hardware")), 0);
        // Shown directly for the picture, not through RunModal, so it is not added to the recorded
        // dialogs and the counts stay right.
        f_.wizards->ErrorDialog().show();
        test::WizardFixture::SaveScreenshot(&f_.wizards->ErrorDialog(),
                                            QStringLiteral("wizard-instrument-error"));
        f_.wizards->ErrorDialog().hide();

        // Without errors the changed link mode asks for the adaptor; OK clears the mismatch.
        Config().InstrumentErrors = 0;
        f_.wizards->OpenSummary(f_.Current<TSelection2>());
        // The mismatch is still set from the first half, since the error dialog did not clear it;
        // with no errors left it now gets its own dialog.
        QTRY_COMPARE(f_.modalShown.count(QStringLiteral("Connect Communications Hardware")), 1);
        QCOMPARE(Config().CommsModeMismatch, 0);
        f_.wizards->HardwareDialog().show();
        test::WizardFixture::SaveScreenshot(&f_.wizards->HardwareDialog(),
                                            QStringLiteral("wizard-connect-hardware"));
        f_.wizards->HardwareDialog().hide();
    }

    void selfRecordingListsTheStepsAndSendsNothing() {
        f_.Start(kPorts);
        f_.wizards->CloseAllPages();
        // No hooks are set in this test, so "Run" opens the program's own page.
        OpenSummaryOfCtd()->RunButton()->click();
        auto* run = f_.Current<TRun1>();
        QCOMPARE(f_.OpenPages(), QStringList{QStringLiteral("Prepare to Run")});
        QVERIFY(run->DirectReading()->isChecked());
        test::WizardFixture::SaveScreenshot(run, QStringLiteral("wizard-prepare-to-run"));
        // Direct reading is preselected, so "Next" without this click would not test the self
        // recording branch.
        run->SelfRecording()->click();
        run->NextButton()->click();
        auto* warning = f_.Current<TRun2>();
        QCOMPARE(f_.OpenPages(), QStringList{QStringLiteral("Self Recording Warning!")});
        const QStringList texts = VisibleLabelTexts(warning);
        for (const char* text :
             {"1. Exit Halvane.", "2. Remove cable from instrument.", "3. Ensure batteries are fitted.",
              "4. Fit switch plug and observe LED on for 15 secs.", "5. Deploy instrument."}) {
            QVERIFY2(texts.contains(QString::fromLatin1(text)), text);
        }
        test::WizardFixture::SaveScreenshot(warning, QStringLiteral("wizard-self-recording"));
        // The port was not opened and no exchange was begun: this branch only gives instructions,
        // because the cable is to be removed anyway.
        QVERIFY(!f_.form->Port().IsOpen());
        QCOMPARE(State().Instrument.Link.ExchangeStep, 0);
        warning->BackButton()->click();
        QCOMPARE(f_.OpenPages(), QStringList{QStringLiteral("Prepare to Run")});
        // Chosen anew after going back, so the test does not depend on the page remembering the
        // choice.
        f_.Current<TRun1>()->SelfRecording()->click();
        f_.Current<TRun1>()->NextButton()->click();
        f_.Current<TRun2>()->OkButton()->click();
        QCOMPARE(f_.OpenPages(), QStringList{QStringLiteral("What Would You Like To Do?")});

        // The Vesk series has no LED to watch.
        Config().CompactFamily = InstrumentFamily::Vesk;
        f_.wizards->OpenSelfRecordingWarning(f_.Current<TSelection1>());
        // Step 4 ends after the switch plug for this family. The longer text checked above
        // mentions the LED.
        QVERIFY(VisibleLabelTexts(f_.Current<TRun2>()).contains(QStringLiteral("4. Fit switch plug.")));
    }

    void exitDisplayWarningClearsOnlyOnNext() {
        f_.Start(kPorts);
        f_.wizards->CloseAllPages();
        OpenSummaryOfCtd();
        Config().CommsModeMismatch = 1;
        // The menu action is found by its object name, so renaming it breaks this lookup.
        QAction* comms = f_.form->findChild<QAction*>(QStringLiteral("CommsWizard"));
        // From here on the fixture answers modal dialogs with a rejection, as if the operator had
        // backed out.
        f_.rejectModal = true;
        comms->trigger();
        QCOMPARE(f_.modalShown.last(), QStringLiteral("Exit Display Screen Warning!"));
        QCOMPARE(f_.OpenPages(), QStringList{QStringLiteral("Communications Established!")});
        // Backing out keeps the summary open and the one channel in the store.
        QCOMPARE(State().Instrument.Store.ChannelCount(), 1);
        // The mismatch is cleared even though the operator backed out; only the pages and the
        // store wait for the answer.
        QCOMPARE(Config().CommsModeMismatch, 0);
        f_.wizards->ExitDisplayWarning().show();
        test::WizardFixture::SaveScreenshot(&f_.wizards->ExitDisplayWarning(),
                                            QStringLiteral("wizard-exit-display"));
        f_.wizards->ExitDisplayWarning().hide();

        // Not while the line is in use: the read or write would lose its pages.
        f_.rejectModal = false;
        // Any exchange in progress is imitated by raising the depth by hand.
        State().Instrument.Link.LineBusyDepth = 1;
        const int asked = f_.modalShown.size();
        comms->trigger();
        // An unchanged count shows that the command is refused before the warning is even asked.
        // The operator sees "Busy" in the first status panel instead.
        QCOMPARE(f_.modalShown.size(), asked);
        QVERIFY(f_.form->PanelText(0).startsWith(QStringLiteral("Busy")));
        // Must be back at 0, or the last trigger would be refused as well.
        State().Instrument.Link.LineBusyDepth = 0;

        comms->trigger();
        QCOMPARE(f_.OpenPages(), QStringList{QStringLiteral("What Would You Like To Do?")});
        QCOMPARE(State().Instrument.Store.ChannelCount(), 0);
        // The store is already empty at this point, so no reset may be left pending that could
        // empty it again later.
        QCOMPARE(State().Window.ResetStorePending, 0);
    }
};

// Supplies main() with a QApplication, which the widgets need. The class with Q_OBJECT stands in a
// .cpp file, so its generated code has to be included after it.
QTEST_MAIN(WizardPagesTest)
#include "wizard_pages_test.moc"
