// The setup wizard with the main window in process against halvane-sim on a pseudo-terminal:
// connect through the comms wizard, "Change Setup", the pages, "Finish Setup" writing,
// waiting and reading back, and the summary showing what the instrument now reports; an
// instrument that falls silent or garbles its replies is never shown as a success.
// Each case is its own CTest entry (the function name is passed on the command line).
#include <QtTest>

#include "halvane/wizards/com_port_page.h"
#include "halvane/wizards/communicate_page.h"
#include "halvane/wizards/run_pages.h"
#include "halvane/wizards/setup_final_pages.h"
#include "halvane/wizards/setup_sampling_pages.h"
#include "halvane/wizards/setup_time_page.h"
#include "halvane/wizards/setup_units_pages.h"
#include "halvane/wizards/start_page.h"
#include "halvane/wizards/summary_page.h"
#include "sim_process.h"
#include "wizard_fixture.h"

using namespace halvane;
using namespace halvane::gui;

namespace {

// Connecting reads the whole configuration: family A in some seconds, the Vesk series
// (one character every 200 ms) in under a minute.
constexpr int kConnectBoundMs = 90'000;
// The fault cases start the program with short waits, as a user may on a quick link: a
// reply is given up after 3 s and 5 s without a byte end the link. Silence then ends
// "Finish Setup" in seconds, well within a bound shorter than the standard silence alone.
constexpr ProtocolBounds kShortBounds{3'000, 4'000, 5'000};
constexpr int kSilentFinishBoundMs = 55'000;

QStringList Lines(TSelection2* summary, std::initializer_list<const char*> names) {
    QStringList texts;
    for (const char* name : names) {
        texts << summary->Line(QString::fromLatin1(name))->text();
    }
    return texts;
}

} // namespace

class SetupWizardEndToEndTest : public QObject {
    Q_OBJECT

private:
    test::WizardFixture f_;

    TInstrumentConfig& Config() { return f_.form->State().Instrument.Config; }

    template <typename Page> Page* Shown(const char* caption) {
        [&] { QTRY_COMPARE(f_.OpenPages(), QStringList{QString::fromLatin1(caption)}); }();
        return f_.Current<Page>();
    }

    // Start page, "Setup Com Port" with the simulator's port at 115200, "Communicate".
    TSelection2* Connect(const std::string& port, int boundMs = kConnectBoundMs) {
        f_.Start({port});
        auto* start = f_.Current<TSelection1>();
        if (start == nullptr) {
            return nullptr;
        }
        start->CommunicateButton()->click();
        auto* comPort = f_.Current<TCommunicate1>();
        comPort->ClickPort(QString::fromStdString(port));
        comPort->ClickType(QStringLiteral("RS232"));
        comPort->ClickBaud(QStringLiteral("115200"));
        comPort->NextButton()->click();
        QElapsedTimer elapsed;
        elapsed.start();
        f_.Current<TCommunicate2>()->NextButton()->click();
        if (elapsed.elapsed() > boundMs) {
            qWarning("connecting took %lld ms", static_cast<long long>(elapsed.elapsed()));
            return nullptr;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return f_.Current<TSelection2>();
    }

    // "Finish Setup", bounded; the cursor is back and no page is left disabled.
    void Finish(TSetup4* tare, int boundMs) {
        QElapsedTimer elapsed;
        elapsed.start();
        tare->NextButton()->click();
        QVERIFY2(elapsed.elapsed() < boundMs, qPrintable(QString::number(elapsed.elapsed())));
        QVERIFY(QApplication::overrideCursor() == nullptr);
        QVERIFY(!f_.wizards->OperationRunning());
    }

private slots:
    void init() { f_.Create(); }
    void cleanup() { f_.Destroy(); }

    void ctdBurstSetupIsReadBackAndRuns() {
        sim::testing::SimProcess sim({HALVANE_SIM_PATH, "--preset", "ctd", "--baud", "115200"});
        QVERIFY(!sim.PortPath().empty());
        TSelection2* summary = Connect(sim.PortPath());
        QVERIFY(summary != nullptr);
        QVERIFY(summary->Line(QStringLiteral("mode"))->text() != QStringLiteral("Sampling Mode : BURST"));

        summary->ChangeSetupButton()->click();
        auto* mode = Shown<TSetup1>("Mode and Rate Setup");
        mode->ClickMode(QStringLiteral("Burst"));
        mode->ClickRate(QStringLiteral("4 Hz"));
        mode->NextButton()->click();
        auto* burst = Shown<TSetup2>("Burst Setup");
        burst->IntervalEdit()->setValue(15);
        burst->SamplesEdit()->setValue(20);
        burst->ClickAveraging(QStringLiteral("Or just the average?"));
        test::WizardFixture::SaveScreenshot(burst, QStringLiteral("setup-e2e-ctd-burst"));
        burst->NextButton()->click();
        Shown<TSetup3>("Time Setup")->NextButton()->click();
        Shown<TSetup6>("Units Setup")->NextButton()->click();
        auto* site = Shown<TSetup7>("Setup Site Information");
        site->SiteEdit()->setText(QStringLiteral("E2E SITE"));
        site->NextButton()->click();
        auto* tare = Shown<TSetup4>("Pressure Tare Setup");
        test::WizardFixture::SaveScreenshot(f_.form.get(), QStringLiteral("setup-e2e-ctd-before-finish"));
        Finish(tare, 60'000);
        if (QTest::currentTestFailed()) {
            return;
        }

        summary = Shown<TSelection2>("Communications Established!");
        QCOMPARE(f_.errors, QStringList());
        QTest::qWait(50);
        QCOMPARE(f_.modalShown.count(QStringLiteral("Instrument Error!")), 0);
        QCOMPARE(Lines(summary, {"rate", "mode", "burstPeriod", "burstInterval", "averaging"}),
                 (QStringList{"Sampling Rate : 4 Hz", "Sampling Mode : BURST", "Burst Period : 20 samples",
                              "Burst Interval : 15 minutes", "Average Mode : FIXED"}));
        QCOMPARE(f_.form->PanelText(0), QStringLiteral("Instrument Interrogated"));
        test::WizardFixture::SaveScreenshot(f_.form.get(), QStringLiteral("setup-e2e-ctd-summary"));

        // The instrument keeps it: a new connection, with the record emptied of what was
        // asked for, finds the same.
        summary->CancelButton()->click();
        Config().SamplingMode = Config().SampleRate = Config().SiteInfo = "?";
        auto* start = Shown<TSelection1>("What Would You Like To Do?");
        start->CommunicateButton()->click();
        Shown<TCommunicate1>("Setup Com Port")->NextButton()->click();
        Shown<TCommunicate2>("Communicate")->NextButton()->click();
        summary = Shown<TSelection2>("Communications Established!");
        QCOMPARE(Config().SamplingMode, std::string("BURST"));
        QCOMPARE(Config().SampleRate, std::string("4"));
        QCOMPARE(Config().SiteInfo, std::string("E2E SITE"));

        // "Run", "Direct Reading": the first burst's average arrives within seconds.
        summary->RunButton()->click();
        Shown<TRun1>("Prepare to Run")->NextButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(f_.form->State().Instrument.Store.SampleCount() >= 1, 30000);
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    void veskSvpSetupIsReadBack() {
        sim::testing::SimProcess sim({HALVANE_SIM_PATH, "--preset", "vesk-svp", "--baud", "115200"});
        QVERIFY(!sim.PortPath().empty());
        TSelection2* summary = Connect(sim.PortPath());
        QVERIFY(summary != nullptr);
        QCOMPARE(Config().CompactFamily, InstrumentFamily::Vesk);
        const QString rateBefore = summary->Line(QStringLiteral("rate"))->text();
        const QString wanted = rateBefore == QStringLiteral("Sampling Rate : 4 Hz") ? QStringLiteral("2 Hz")
                                                                                    : QStringLiteral("4 Hz");

        summary->ChangeSetupButton()->click();
        auto* mode = Shown<TSetup1>("Mode and Rate Setup");
        QCOMPARE(mode->ModeItems(), (QStringList{"Continuous", "Profile"}));
        mode->ClickMode(QStringLiteral("Continuous"));
        mode->ClickRate(wanted);
        test::WizardFixture::SaveScreenshot(mode, QStringLiteral("setup-e2e-vesk-mode"));
        mode->NextButton()->click();
        auto* time = Shown<TSetup3>("Time Setup");
        QVERIFY(!time->DelayBox()->isVisibleTo(time));
        time->SyncBox()->click();
        time->NextButton()->click();
        Shown<TSetup6>("Units Setup")->NextButton()->click();
        auto* site = Shown<TSetup7>("Setup Site Information");
        site->SiteEdit()->setText(QStringLiteral("PIER 7"));
        site->LatitudeEdit()->setValue(57.5);
        site->NextButton()->click();
        Finish(Shown<TSetup4>("Pressure Tare Setup"), 80'000);
        if (QTest::currentTestFailed()) {
            return;
        }

        summary = Shown<TSelection2>("Communications Established!");
        QCOMPARE(f_.errors, QStringList());
        QTest::qWait(50);
        QCOMPARE(f_.modalShown.count(QStringLiteral("Instrument Error!")), 0);
        QCOMPARE(summary->Line(QStringLiteral("rate"))->text(), QStringLiteral("Sampling Rate : ") + wanted);
        QCOMPARE(summary->Line(QStringLiteral("mode"))->text(), QStringLiteral("Sampling Mode : CONT"));
        QCOMPARE(summary->Line(QStringLiteral("clock"))->text(),
                 QStringLiteral("Time Setup : Synchronised to PC"));
        QCOMPARE(Config().SiteInfo, std::string("PIER 7"));
        QCOMPARE(Config().LocalLatitude, 57.5);
        test::WizardFixture::SaveScreenshot(f_.form.get(), QStringLiteral("setup-e2e-vesk-summary"));
    }

    void instrumentFallingSilentInFinishSetupEndsOnCommunicationsFailed() {
        // The connection takes 45 command lines or fewer;
        // the write's third line meets silence.
        sim::testing::SimProcess sim(
            {HALVANE_SIM_PATH, "--preset", "ctd", "--baud", "115200", "--silent-after", "47"});
        QVERIFY(!sim.PortPath().empty());
        f_.bounds = kShortBounds;
        TSelection2* summary = Connect(sim.PortPath());
        QVERIFY(summary != nullptr);
        summary->ChangeSetupButton()->click();
        for (const char* caption :
             {"Mode and Rate Setup", "Time Setup", "Units Setup", "Setup Site Information"}) {
            static_cast<SetupWizardPage*>(Shown<WizardPage>(caption))->NextButton()->click();
        }
        Finish(Shown<TSetup4>("Pressure Tare Setup"), kSilentFinishBoundMs);
        if (QTest::currentTestFailed()) {
            return;
        }
        auto* failed = Shown<TCommunicate3>("Communications Failed!");
        QVERIFY(failed->Label(2)->isVisibleTo(failed));
        QCOMPARE(f_.form->PanelText(0), QStringLiteral("Communications Failed!"));
        // Closing the failure page goes back to "Setup Com Port".
        failed->ClosePage();
        Shown<TCommunicate1>("Setup Com Port");
    }

    void closingThePageInFinishSetupStopsWithTheInstrumentAtItsPrompt() {
        sim::testing::SimProcess sim({HALVANE_SIM_PATH, "--preset", "ctd", "--baud", "115200"});
        QVERIFY(!sim.PortPath().empty());
        TSelection2* summary = Connect(sim.PortPath());
        QVERIFY(summary != nullptr);
        summary->ChangeSetupButton()->click();
        for (const char* caption : {"Mode and Rate Setup", "Time Setup", "Units Setup"}) {
            static_cast<SetupWizardPage*>(Shown<WizardPage>(caption))->NextButton()->click();
        }
        auto* site = Shown<TSetup7>("Setup Site Information");
        site->SiteEdit()->setText(QStringLiteral("NEVER KEPT"));
        site->NextButton()->click();
        auto* tare = Shown<TSetup4>("Pressure Tare Setup");

        // The operator closes the page as soon as the instrument is being written.
        QElapsedTimer sinceClose;
        QTimer probe;
        probe.setInterval(50);
        connect(&probe, &QTimer::timeout, this, [&] {
            if (!sinceClose.isValid() && tare->Working()) {
                sinceClose.start();
                tare->ClosePage();
            }
        });
        probe.start();
        Finish(tare, 60'000);
        probe.stop();
        QVERIFY(sinceClose.isValid());
        QVERIFY2(sinceClose.elapsed() < 10'000, qPrintable(QString::number(sinceClose.elapsed())));
        QVERIFY(f_.OpenPages().isEmpty());
        QVERIFY(f_.form->findChild<QAction*>(QStringLiteral("CommsWizard"))->isEnabled());

        // The next operation is not cut short by the abort, and finds the instrument at its
        // prompt.
        QCOMPARE(f_.form->Operations().Connect(app::ConnectScope::FullRead).status,
                 app::OperationStatus::Done);
    }

    // "Cancel" in "Finish Setup"'s progress area: back on "Setup Com Port" within seconds,
    // the instrument at its prompt, and "Communicate" reads it again.
    void cancellingFinishSetupReturnsToSetupComPortAndTheNextCommunicateWorks() {
        sim::testing::SimProcess sim({HALVANE_SIM_PATH, "--preset", "ctd", "--baud", "115200"});
        QVERIFY(!sim.PortPath().empty());
        TSelection2* summary = Connect(sim.PortPath());
        QVERIFY(summary != nullptr);
        summary->ChangeSetupButton()->click();
        for (const char* caption :
             {"Mode and Rate Setup", "Time Setup", "Units Setup", "Setup Site Information"}) {
            static_cast<SetupWizardPage*>(Shown<WizardPage>(caption))->NextButton()->click();
        }
        auto* tare = Shown<TSetup4>("Pressure Tare Setup");
        QElapsedTimer sinceCancel;
        QTimer probe;
        probe.setInterval(50);
        connect(&probe, &QTimer::timeout, this, [&] {
            ProgressArea* area = tare->Progress();
            // Cancelled while the settings are being written.
            if (!sinceCancel.isValid() && tare->Working() && area->isVisible() &&
                area->StepText()->text().startsWith(
                    QStringLiteral("Writing the settings to the instrument"))) {
                sinceCancel.start();
                area->CancelButton()->click();
            }
        });
        probe.start();
        Finish(tare, 60'000);
        probe.stop();
        QVERIFY(sinceCancel.isValid());
        QVERIFY2(sinceCancel.elapsed() < 10'000, qPrintable(QString::number(sinceCancel.elapsed())));
        QCOMPARE(f_.OpenPages(), QStringList{QStringLiteral("Setup Com Port")});

        auto* comPort = f_.Current<TCommunicate1>();
        comPort->ClickBaud(QStringLiteral("115200"));
        comPort->NextButton()->click();
        Shown<TCommunicate2>("Communicate")->NextButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(f_.OpenPages(), QStringList{QStringLiteral("Communications Established!")},
                                  kConnectBoundMs);
    }

    void instrumentFallingSilentWhileBeingReadEndsOnCommunicationsFailed() {
        // Answers the interrupt and the identification, then nothing: no summary of a
        // configuration that was never read.
        sim::testing::SimProcess sim(
            {HALVANE_SIM_PATH, "--preset", "ctd", "--baud", "115200", "--silent-after", "12"});
        QVERIFY(!sim.PortPath().empty());
        f_.bounds = kShortBounds;
        QElapsedTimer elapsed;
        elapsed.start();
        QVERIFY(Connect(sim.PortPath(), kSilentFinishBoundMs) == nullptr);
        QVERIFY(elapsed.elapsed() < kSilentFinishBoundMs);
        Shown<TCommunicate3>("Communications Failed!");
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    void garbledRepliesInFinishSetupAreReportedNotShownAsSuccess() {
        // The connection (45 command lines or fewer) is answered cleanly; from then on one
        // byte in ten is damaged: steps are sent again and some fail for good (with this
        // seed, write steps), which is reported, never shown as a setup that took.
        sim::testing::SimProcess sim({HALVANE_SIM_PATH, "--preset", "ctd", "--baud", "115200", "--garble",
                                      "0.1", "--damage-after", "46", "--seed", "5"});
        QVERIFY(!sim.PortPath().empty());
        f_.bounds = kShortBounds;
        TSelection2* summary = Connect(sim.PortPath());
        QVERIFY2(summary != nullptr, qPrintable(f_.OpenPages().join(',') + " " + f_.modalShown.join(',')));
        f_.errors.clear();
        f_.modalShown.clear();
        summary->ChangeSetupButton()->click();
        auto* mode = Shown<TSetup1>("Mode and Rate Setup");
        mode->ClickMode(QStringLiteral("Continuous"));
        mode->ClickRate(QStringLiteral("2 Hz"));
        mode->NextButton()->click();
        for (const char* caption : {"Time Setup", "Units Setup"}) {
            static_cast<SetupWizardPage*>(Shown<WizardPage>(caption))->NextButton()->click();
        }
        auto* site = Shown<TSetup7>("Setup Site Information");
        site->SiteEdit()->setText(QStringLiteral("GARBLED SITE"));
        site->NextButton()->click();
        Finish(Shown<TSetup4>("Pressure Tare Setup"), 150'000);
        if (QTest::currentTestFailed()) {
            return;
        }
        QTest::qWait(50);
        const QStringList pages = f_.OpenPages();
        qInfo("after Finish Setup: %s, dialogs: %s, errors: %s", qPrintable(pages.join(',')),
              qPrintable(f_.modalShown.join(',')), qPrintable(f_.errors.join('|')));
        const bool reported = pages == QStringList{QStringLiteral("Communications Failed!")} ||
                              f_.modalShown.contains(QStringLiteral("Instrument Error!")) ||
                              std::any_of(f_.errors.begin(), f_.errors.end(), [](const QString& e) {
                                  return e.startsWith(QStringLiteral("Finish Setup: "));
                              });
        QVERIFY2(reported, "failed write steps were shown as a setup that took");
    }
};

QTEST_MAIN(SetupWizardEndToEndTest)
#include "setup_wizard_e2e_test.moc"
