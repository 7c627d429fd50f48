// The operator's first path with the main window in process against halvane-sim on a
// pseudo-terminal: start page, "Communicate", "Setup Com Port" with the simulator's port,
// "Communicate", the summary of what the simulator reported, and "Run" with direct reading;
// a baud change, and a port that goes away while the instrument runs.
#include <QtTest>

#include <QMdiArea>
#include <QMdiSubWindow>

#include <map>

#include "halvane/displays/chart_window.h"
#include "halvane/displays/last_data_display.h"
#include "halvane/message_bar.h"
#include "halvane/wizards/change_baud_page.h"
#include "halvane/wizards/com_port_page.h"
#include "halvane/wizards/communicate_page.h"
#include "halvane/wizards/run_pages.h"
#include "halvane/wizards/start_page.h"
#include "halvane/wizards/summary_page.h"
#include "settings/settings_file.h"
#include "sim_process.h"
#include "wizard_fixture.h"

using namespace halvane;
using namespace halvane::gui;

class WizardsEndToEndTest : public QObject {
    Q_OBJECT

private:
    test::WizardFixture f_;

private slots:
    void init() { f_.Create(); }
    void cleanup() { f_.Destroy(); }

    void startPageToSummaryAndDirectReadingOfTheSimulatedCtd() {
        sim::testing::SimProcess sim({HALVANE_SIM_PATH, "--preset", "ctd", "--baud", "115200"});
        QVERIFY(!sim.PortPath().empty());
        f_.Start({"/dev/ttyHALVANE-none", sim.PortPath()});

        auto* start = f_.Current<TSelection1>();
        QVERIFY(start != nullptr);
        start->CommunicateButton()->click();

        auto* setup = f_.Current<TCommunicate1>();
        QVERIFY(setup != nullptr);
        setup->ClickPort(QString::fromStdString(sim.PortPath()));
        setup->ClickType(QStringLiteral("RS232"));
        setup->ClickBaud(QStringLiteral("115200"));
        setup->NextButton()->click();

        auto* communicate = f_.Current<TCommunicate2>();
        QVERIFY(communicate != nullptr);
        QVERIFY(communicate->NextButton()->isEnabled());
        // The click returns once the instrument has been read; meanwhile the window keeps
        // handling events (the clock ticks on) and Next stays disabled.
        int ticksWhileReading = 0;
        bool nextEnabledWhileReading = false;
        // One operation at a time: the menu's instrument and file commands are held and a
        // second operation is refused.
        QAction* comms = f_.form->findChild<QAction*>(QStringLiteral("CommsWizard"));
        QAction* openFile = f_.form->findChild<QAction*>(QStringLiteral("FileOpen1"));
        bool commandsEnabledWhileReading = false;
        app::OperationStatus second = app::OperationStatus::Done;
        QTimer probe;
        probe.setInterval(200);
        connect(&probe, &QTimer::timeout, this, [&] {
            // Reading means the page works and the connect operation holds the gate: the page
            // also counts as working for the moment before the gate is taken and after it ends.
            if (communicate != nullptr && f_.Current<TCommunicate2>() == communicate &&
                communicate->Working() && f_.form->Operations().Gate().Current() == app::Operation::Connect) {
                ++ticksWhileReading;
                nextEnabledWhileReading |= communicate->NextButton()->isEnabled();
                commandsEnabledWhileReading |= comms->isEnabled() || openFile->isEnabled();
                if (ticksWhileReading == 2) {
                    second = f_.form->Operations().ChangeBaud(9600).status;
                }
                if (ticksWhileReading == 3) {
                    test::WizardFixture::SaveScreenshot(f_.form.get(), QStringLiteral("wizard-e2e-reading"));
                }
            }
        });
        probe.start();
        QElapsedTimer elapsed;
        elapsed.start();
        communicate->NextButton()->click();
        probe.stop();
        QVERIFY2(elapsed.elapsed() < 50000, "the read is bounded");
        QVERIFY(ticksWhileReading > 0);
        QVERIFY(!nextEnabledWhileReading);
        QVERIFY(!commandsEnabledWhileReading);
        QCOMPARE(second, app::OperationStatus::Refused);
        QVERIFY(comms->isEnabled());
        QVERIFY(QApplication::overrideCursor() == nullptr);

        QTRY_COMPARE(f_.OpenPages(), QStringList{QStringLiteral("Communications Established!")});
        auto* summary = f_.Current<TSelection2>();
        QCOMPARE(summary->Line(QStringLiteral("instrument"))->text(), QStringLiteral("KORVA CTD S/N 41237."));
        QCOMPARE(summary->Line(QStringLiteral("link"))->text(), QStringLiteral("RS232 @ 115200 baud."));
        const TInstrumentConfig& config = f_.form->State().Instrument.Config;
        QCOMPARE(summary->Line(QStringLiteral("rate"))->text(),
                 QStringLiteral("Sampling Rate : %1 Hz").arg(QString::fromStdString(config.SampleRate)));
        QVERIFY(summary->Line(QStringLiteral("memory"))->text().startsWith(QStringLiteral("Memory Free : ")));
        QVERIFY(summary->Line(QStringLiteral("tare"))->text().startsWith(QStringLiteral("Pressure Tare : ")));
        QCOMPARE(f_.form->State().Instrument.Store.ChannelName(0), std::string("PRESSURE"));
        QCOMPARE(f_.form->PanelText(0), QStringLiteral("Instrument Interrogated"));
        QTest::qWait(50);
        QCOMPARE(f_.modalShown.count(QStringLiteral("Instrument Error!")), 0);
        test::WizardFixture::SaveScreenshot(f_.form.get(), QStringLiteral("wizard-e2e-summary"));

        // "Run", "Direct Reading": the instrument samples and its lines fill the store.
        summary->RunButton()->click();
        auto* run = f_.Current<TRun1>();
        QVERIFY(run != nullptr);
        QVERIFY(run->DirectReading()->isChecked());
        run->NextButton()->click();
        QVERIFY(f_.form->Operations().Run().Running());
        QTRY_VERIFY_WITH_TIMEOUT(f_.form->State().Instrument.Store.SampleCount() >= 2, 20000);
        QVERIFY(f_.OpenPages().isEmpty());
        QVERIFY(QApplication::overrideCursor() == nullptr);

        // "Comms Wizard" leaves the displays: the instrument is stopped and answers at once.
        f_.form->findChild<QAction*>(QStringLiteral("CommsWizard"))->trigger();
        QCOMPARE(f_.OpenPages(), QStringList{QStringLiteral("What Would You Like To Do?")});
        QVERIFY(!f_.form->Operations().Run().Running());
        QCOMPARE(f_.form->State().Instrument.Store.SampleCount(), 0);
        QCOMPARE(f_.form->Operations().Connect(app::ConnectScope::Identify).status,
                 app::OperationStatus::Done);

        // The port is stored as the command line stores it, when the program closes.
        f_.form->close();
        const HalvaneSettings stored = ReadSettingsFile(f_.folders.SettingsFile()).Settings;
        QCOMPARE(stored.PortName, sim.PortPath());
        QCOMPARE(stored.BaudRate, 115200);
        QCOMPARE(stored.CommsMode, std::string("RS232"));
        QCOMPARE(stored.SerialNo, std::string("41237"));
    }

    // From the start page to live data with the keyboard alone: Return presses each page's
    // default button (Communicate, Next, Next, Run), an Alt key the run page's Next.
    void keyboardAloneDrivesStartPageToDirectReading() {
        sim::testing::SimProcess sim({HALVANE_SIM_PATH, "--preset", "ctd", "--baud", "115200"});
        QVERIFY(!sim.PortPath().empty());
        f_.Start({sim.PortPath()});
        // The "Halvane Ready?" notice has gone; the main window is the active one again.
        f_.form->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(f_.form.get()));
        // Keys go where the focus is, once the page has put it on its first widget.
        const auto press = [this](const char* caption, Qt::Key key, Qt::KeyboardModifiers modifiers) {
            QTRY_VERIFY(f_.wizards->CurrentPage() != nullptr &&
                        f_.wizards->CurrentPage()->windowTitle() == QLatin1String(caption));
            WizardPage* page = f_.wizards->CurrentPage();
            QTRY_VERIFY(QApplication::focusWidget() != nullptr &&
                        page->isAncestorOf(QApplication::focusWidget()));
            QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        };
        press("What Would You Like To Do?", Qt::Key_Return, Qt::NoModifier);
        auto* setup = f_.Current<TCommunicate1>();
        QVERIFY(setup != nullptr);
        QCOMPARE(setup->SelectedPort(), QString::fromStdString(sim.PortPath()));
        QCOMPARE(setup->NextButton()->text(), QStringLiteral("&Next"));
        QCOMPARE(setup->BackButton()->text(), QStringLiteral("&Back"));
        press("Setup Com Port", Qt::Key_Return, Qt::NoModifier);
        press("Communicate", Qt::Key_Enter, Qt::KeypadModifier); // connects and reads
        QTRY_COMPARE_WITH_TIMEOUT(f_.OpenPages(), QStringList{QStringLiteral("Communications Established!")},
                                  60000);
        press("Communications Established!", Qt::Key_Return, Qt::NoModifier);
        auto* run = f_.Current<TRun1>();
        QVERIFY(run != nullptr);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(run->NextButton()));
        test::WizardFixture::SaveScreenshot(run, QStringLiteral("wizard-keyboard-run-page"));
        press("Prepare to Run", Qt::Key_N, Qt::AltModifier); // the button's click follows shortly
        QTRY_VERIFY_WITH_TIMEOUT(f_.form->Operations().Run().Running(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(f_.form->State().Instrument.Store.SampleCount() >= 2, 20000);
        QVERIFY(f_.OpenPages().isEmpty());
    }

    // "Cancel" (or Escape) while "Communicate" waits, during a known rate and during the
    // "Dont Know" search: back on "Setup Com Port" with the instrument at its prompt, and the
    // next "Communicate" reads it.
    void cancellingCommunicateReturnsToSetupComPortAndTheNextTryWorks() {
        sim::testing::SimProcess sim({HALVANE_SIM_PATH, "--preset", "ctd", "--baud", "9600"});
        QVERIFY(!sim.PortPath().empty());
        f_.Start({sim.PortPath()});
        f_.Current<TSelection1>()->CommunicateButton()->click();

        struct Try {
            const char* baud;
            const char* waitFor; // what the progress area says when the operator cancels
            bool escape;
        };
        for (const Try& t : {Try{"9600", "Reading the configuration, step", false},
                             Try{"Dont Know", "Looking for the instrument's baud rate: trying", true}}) {
            auto* setup = f_.Current<TCommunicate1>();
            QVERIFY2(setup != nullptr, t.baud);
            setup->ClickType(QStringLiteral("RS232"));
            setup->ClickBaud(QString::fromLatin1(t.baud));
            setup->NextButton()->click();
            auto* communicate = f_.Current<TCommunicate2>();
            QVERIFY(communicate != nullptr);
            QString shown;
            QElapsedTimer sinceCancel;
            QTimer probe;
            probe.setInterval(50);
            connect(&probe, &QTimer::timeout, this, [&] {
                ProgressArea* area = communicate->Progress();
                if (!sinceCancel.isValid() && area->isVisible() &&
                    area->StepText()->text().startsWith(t.waitFor)) {
                    shown = area->StepText()->text();
                    test::WizardFixture::SaveScreenshot(communicate,
                                                        QStringLiteral("wizard-progress-%1").arg(t.escape));
                    sinceCancel.start();
                    if (t.escape) {
                        QTest::keyClick(area->CancelButton(), Qt::Key_Escape);
                    } else {
                        area->CancelButton()->click();
                    }
                }
            });
            probe.start();
            communicate->NextButton()->click();
            probe.stop();
            QVERIFY2(sinceCancel.isValid(), t.baud);
            QVERIFY2(sinceCancel.elapsed() < 10000, qPrintable(QString::number(sinceCancel.elapsed())));
            QCOMPARE(f_.OpenPages(), QStringList{QStringLiteral("Setup Com Port")});
            QVERIFY(f_.form->Messages()->Text().contains(QStringLiteral("cancelled")));
            QVERIFY(QApplication::overrideCursor() == nullptr);
            if (t.escape) {
                QVERIFY2(shown.contains(QStringLiteral(" of 7)")), qPrintable(shown));
            }
        }

        // The next "Communicate" at the instrument's rate reads it.
        auto* setup = f_.Current<TCommunicate1>();
        setup->ClickBaud(QStringLiteral("9600"));
        setup->NextButton()->click();
        f_.Current<TCommunicate2>()->NextButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(f_.OpenPages(), QStringList{QStringLiteral("Communications Established!")},
                                  60000);
    }

    // A fresh program folder and the simulator named first (as "--port" names it): the
    // preselected port, type and rate answer, so Next, Next, Run, Next reaches live data,
    // shown in the default layout.
    void firstRunWithTheDefaultsReachesLiveDataInTheDefaultLayout() {
        sim::testing::SimProcess sim({HALVANE_SIM_PATH, "--preset", "ctd", "--baud", "115200"});
        QVERIFY(!sim.PortPath().empty());
        f_.Start({sim.PortPath(), "/dev/ttyHALVANE-none"});
        f_.Current<TSelection1>()->CommunicateButton()->click();
        auto* setup = f_.Current<TCommunicate1>();
        QCOMPARE(setup->SelectedPort(), QString::fromStdString(sim.PortPath()));
        QCOMPARE(setup->SelectedBaud(), QStringLiteral("115200"));
        setup->NextButton()->click();
        f_.Current<TCommunicate2>()->NextButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(f_.Current<TSelection2>() != nullptr, 30000);
        f_.Current<TSelection2>()->RunButton()->click();
        f_.Current<TRun1>()->NextButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(f_.form->State().Instrument.Store.SampleCount() >= 3, 20000);

        // Last data, scroll and graph, tiled: side by side above, the graph below, no overlap.
        std::map<app::DisplayKind, QMdiSubWindow*> windows;
        for (QMdiSubWindow* child : f_.form->MdiArea()->subWindowList()) {
            if (auto* display = dynamic_cast<DisplayWindow*>(child->widget())) {
                windows[display->Kind()] = child;
            }
        }
        QCOMPARE(windows.size(), std::size_t{3});
        QMdiSubWindow* last = windows.at(app::DisplayKind::LastData);
        QMdiSubWindow* scroll = windows.at(app::DisplayKind::Scroll);
        QMdiSubWindow* graph = windows.at(app::DisplayKind::Graph);
        QVERIFY(!last->geometry().intersects(scroll->geometry()));
        QVERIFY(!last->geometry().intersects(graph->geometry()));
        QVERIFY(!scroll->geometry().intersects(graph->geometry()));
        const QRect area(QPoint(0, 0), f_.form->MdiArea()->viewport()->size());
        for (const QMdiSubWindow* w : {last, scroll, graph}) {
            QVERIFY2(area.contains(w->geometry()), qPrintable(w->widget()->objectName()));
        }
        auto* graphWindow = dynamic_cast<ChartWindow*>(graph->widget());
        QCOMPARE(graphWindow->SeriesCount(), 2);
        QCOMPARE(graphWindow->Series(0)->name(), QStringLiteral("PRESSURE;DBAR"));
        QVERIFY(graphWindow->Series(1)->name().startsWith(QStringLiteral("TEMPERATURE")));

        // The last-data window shows every column whole, "Reading" with the values.
        auto* lastData = dynamic_cast<TMDILast*>(last->widget());
        QTRY_VERIFY(!lastData->Cell(0, 3).isEmpty());
        QTableWidget* grid = lastData->Grid();
        const int readingRight = grid->columnViewportPosition(3) + grid->columnWidth(3);
        QVERIFY2(readingRight <= grid->viewport()->width(),
                 qPrintable(QStringLiteral("%1 > %2").arg(readingRight).arg(grid->viewport()->width())));
        QTest::qWait(300); // the charts settle their labels
        test::WizardFixture::SaveScreenshot(f_.form.get(), QStringLiteral("first-run-default-layout"));
    }

    void aNewBaudRateThenAPortLostDuringDirectReading() {
        auto sim = std::make_unique<sim::testing::SimProcess>(
            std::vector<std::string>{HALVANE_SIM_PATH, "--preset", "ctd", "--baud", "115200"});
        QVERIFY(!sim->PortPath().empty());
        const std::string port = sim->PortPath();
        f_.Start({port});
        f_.Current<TSelection1>()->CommunicateButton()->click();
        auto* setup = f_.Current<TCommunicate1>();
        setup->ClickPort(QString::fromStdString(port));
        setup->ClickBaud(QStringLiteral("115200"));
        setup->NextButton()->click();
        f_.Current<TCommunicate2>()->NextButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(f_.Current<TSelection2>() != nullptr, 30000);

        // "Change Baud Rate" moves the instrument and the port, and stores the new rate.
        f_.Current<TSelection2>()->ChangeBaudButton()->click();
        auto* baud = f_.Current<TCommunicate6>();
        QVERIFY(baud != nullptr);
        baud->ClickBaud(QStringLiteral("57600"));
        baud->NextButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(f_.Current<TSelection2>() != nullptr, 30000);
        QCOMPARE(f_.Current<TSelection2>()->Line(QStringLiteral("link"))->text(),
                 QStringLiteral("RS232 @ 57600 baud."));
        QCOMPARE(ReadSettingsFile(f_.folders.SettingsFile()).Settings.BaudRate, 57600);
        QVERIFY2(!f_.form->PanelText(0).contains(QStringLiteral("did not answer")),
                 qPrintable(f_.form->PanelText(0)));

        f_.Current<TSelection2>()->RunButton()->click();
        f_.Current<TRun1>()->NextButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(f_.form->State().Instrument.Store.SampleCount() >= 2, 20000);

        // The adaptor is pulled out: the run ends and the operator is told.
        sim.reset();
        QTRY_COMPARE_WITH_TIMEOUT(f_.OpenPages(), QStringList{QStringLiteral("Communications Failed!")},
                                  90000);
        QVERIFY(!f_.form->Operations().Run().Running());
        QVERIFY(!f_.form->Operations().Gate().Busy());
        // The message says the link was lost and names the time of the last data line.
        QVERIFY2(f_.form->PanelText(0).startsWith(QStringLiteral("Link lost at ")) &&
                     f_.form->PanelText(0).contains(QStringLiteral("the last data line came at ")),
                 qPrintable(f_.form->PanelText(0)));
        QVERIFY(QApplication::overrideCursor() == nullptr);
        test::WizardFixture::SaveScreenshot(f_.form.get(), QStringLiteral("wizard-e2e-run-lost"));
    }
};

QTEST_MAIN(WizardsEndToEndTest)
#include "wizards_e2e_test.moc"
