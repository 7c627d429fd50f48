// Tried as a surveyor would against halvane-sim: a recorded file is opened while the CTD
// runs, "RealTime Display" brings its live channels back into every window, a recording
// has its data columns and shows itself in the status bar and the title, and values that
// stop coming are marked. Pictures of the main window are kept under build/artefacts.
#include <QtTest>

#include <cmath>

#include "acquisition/data_file_reader.h"
#include "find_display.h"
#include "halvane/displays/graph_display.h"
#include "halvane/displays/last_data_display.h"
#include "halvane/displays/profile_display.h"
#include "halvane/displays/scroll_display.h"
#include "halvane/displays/simple_display.h"
#include "halvane/wizards/com_port_page.h"
#include "halvane/wizards/communicate_page.h"
#include "halvane/wizards/run_pages.h"
#include "halvane/wizards/start_page.h"
#include "halvane/wizards/summary_page.h"
#include "named_action.h"
#include "sim_process.h"
#include "support/crlf_lines.h"
#include "support/file_bytes.h"
#include "wizard_fixture.h"

using namespace halvane;
using namespace halvane::gui;

namespace {

using halvane::test::FindDisplay;

// A cast recorded earlier by a Vesk SVP: other channels, another family.
std::string SvpCastFile() {
    // Nine header lines in the compact text form come first, then tab-separated data lines; the
    // lines are joined with CRLF, as in a file from disk.
    std::vector<std::string> lines = {
        "Now: 15/03/2024 10:00:00", "Battery Level: 12.5V", "VeskSVP: S/N 4321", "Site info: Quay",
        "Calibrated: 01/02/2023",   "Latitude: 51.5",       "Mode: M1",          "Tare: 0.12",
        "Pressure units: dBar"};
    for (int i = 0; i < 60; ++i) {
        // Half a sine wave, so the cast goes down and comes back up: i = 0 gives 0.000, i = 29
        // about 29.99, and i = 59 prints as 0.000 again. The other columns follow p, so at 30 they
        // read 9.000 and 1489.000. The 60 lines are what the sample counts further down rely on.
        const double p = 30.0 * std::sin(M_PI * i / 59.0);
        lines.push_back(QStringLiteral("%1\t%2\t%3")
                            .arg(p, 0, 'f', 3)
                            .arg(12.0 - p / 10.0, 0, 'f', 3)
                            .arg(1495.0 - p / 5.0, 0, 'f', 3)
                            .toStdString());
    }
    return test::JoinCrLf(lines);
}

} // namespace

// One long scenario on a single main window. The steps build on each other: the wizard starts the
// simulator, a file replaces the live data, real time returns, then a recording is made and read
// back. A step cannot be moved without checking the state that the next one expects.
class LiveViewEndToEndTest : public QObject {
    Q_OBJECT

private:
    // Owns the form, the temporary folders and the collected error texts; init and cleanup build
    // and destroy it around each test function.
    test::WizardFixture f_;

    QAction* Action(const char* name) const { return test::NamedAction(*f_.form, name); }

    // QVERIFY returns from this helper alone, so a picture that cannot be saved is recorded as a
    // failure while the calling test carries on. The same holds for the checks in ConnectAndRun.
    void Save(const char* name) {
        const QString folder = QStringLiteral(HALVANE_ARTEFACTS);
        QDir().mkpath(folder);
        QVERIFY(f_.form->grab().save(folder + QStringLiteral("/%1.png").arg(QLatin1String(name))));
    }

    static void Choose(DisplayWindowBase* window, int slot) {
        // Triggering a checkable action toggles it, so triggering one that is already checked
        // would take the channel away again.
        if (!window->ChannelAction(slot)->isChecked()) { // a Vesk file's standard channels come chosen
            window->ChannelAction(slot)->trigger();
        }
    }

    // Every kind from the menu, placed as an operator would, with the first channels.
    void OpenAndArrangeAll() {
        // Only the menu's windows: the default layout a first run opens goes first.
        f_.form->CloseDisplayWindows();
        // Counts what the store holds at this moment. The test calls this after opening the cast,
        // so these are the file's channels and not the instrument's.
        const int channels = f_.form->State().Instrument.Store.ChannelCount();
        Action("GraphDisplay")->trigger();
        auto* graph = FindDisplay<TMDIGraph>(f_.form->MdiArea());
        for (int slot = 0; slot < 3; ++slot) {
            Choose(graph, slot);
        }
        Action("ScrollDisplay")->trigger();
        auto* scroll = FindDisplay<TMDIScroll>(f_.form->MdiArea());
        // Capped by the channel count, so that a file with fewer than six channels is not asked
        // for a slot it does not have.
        for (int slot = 0; slot < std::min(6, channels); ++slot) {
            Choose(scroll, slot);
        }
        Action("ProfileDisplay")->trigger();
        auto* profile = FindDisplay<TMDIBathyGraph>(f_.form->MdiArea());
        Choose(profile, 1);
        Action("SimpleDisplay")->trigger();
        auto* simple = FindDisplay<TMDIFont>(f_.form->MdiArea());
        // The single-value window gets the last channel, whose index is one less than the count.
        simple->ChannelAction(channels - 1)->trigger();
        Action("LastDataDisplay")->trigger();
        auto* last = FindDisplay<TMDILast>(f_.form->MdiArea());
        for (int slot = 0; slot < channels; ++slot) {
            Choose(last, slot);
        }
        // The resize has to take effect before the viewport is measured; without the event pass
        // the sizes below could come from the old layout.
        f_.form->resize(1400, 900);
        QCoreApplication::processEvents();
        const QSize area = f_.form->MdiArea()->viewport()->size();
        // Three fifths go to the left column and the rest to the right: a viewport 1400 wide
        // splits into 840 and 560. Taking the right side as the remainder leaves no gap from
        // rounding.
        const int left = area.width() * 3 / 5;
        const int right = area.width() - left;
        const int half = area.height() / 2;
        // The display widget sits inside a QMdiSubWindow, and it is that parent which has to be
        // moved, not the widget itself.
        graph->parentWidget()->setGeometry(0, 0, left, half);
        // The lower window takes the height minus half, so an odd height is still filled: 801
        // gives 400 above and 401 below.
        scroll->parentWidget()->setGeometry(0, half, left, area.height() - half);
        // The bottom 360 pixels of the right column are kept for the two windows placed next, 120
        // and 240 high.
        profile->parentWidget()->setGeometry(left, 0, right, area.height() - 360);
        simple->parentWidget()->setGeometry(left, area.height() - 360, right, 120);
        last->parentWidget()->setGeometry(left, area.height() - 240, right, 240);
        QCoreApplication::processEvents();
    }

    // Walks the wizard page by page as a user would. Each Current call asks for the page expected
    // at that point, and null means the wizard is somewhere else.
    void ConnectAndRun(const std::string& port) {
        f_.Current<TSelection1>()->CommunicateButton()->click();
        auto* setup = f_.Current<TCommunicate1>();
        QVERIFY(setup != nullptr);
        setup->ClickPort(QString::fromStdString(port));
        setup->ClickType(QStringLiteral("RS232"));
        setup->ClickBaud(QStringLiteral("115200"));
        setup->NextButton()->click();
        f_.Current<TCommunicate2>()->NextButton()->click();
        // The next selection page does not come at once, so the event loop is kept running for up
        // to 30 seconds until it is the current one.
        QTRY_VERIFY_WITH_TIMEOUT(f_.Current<TSelection2>() != nullptr, 30000);
        f_.Current<TSelection2>()->RunButton()->click();
        auto* run = f_.Current<TRun1>();
        QVERIFY(run != nullptr);
        run->NextButton()->click();
        QVERIFY(f_.form->Operations().Run().Running());
    }

private slots:
    void init() { f_.Create(); }
    void cleanup() { f_.Destroy(); }

    void aFileOpenedWhileTheCtdRunsGivesWayToLiveRecordedChannels() {
        // The simulator's baud rate has to match the 115200 that ConnectAndRun clicks on the port
        // page.
        sim::testing::SimProcess sim({HALVANE_SIM_PATH, "--preset", "ctd", "--baud", "115200"});
        QVERIFY(!sim.PortPath().empty());
        f_.Start({sim.PortPath()});
        ConnectAndRun(sim.PortPath());
        // A reference, so later reads see whatever the form has loaded by then. The channel names
        // on the next line are a copy, kept to compare with after the file has replaced them.
        const ChannelStore& store = f_.form->State().Instrument.Store;
        const std::vector<std::string> live = store.ChannelNames();
        // Guards the later uses of this index, which address a channel in the store directly.
        QVERIFY(store.SalinityIndex < MaxChannels);
        QTRY_VERIFY_WITH_TIMEOUT(store.SampleCount() >= 2, 20000);
        QCOMPARE(f_.form->DataStateField()->text(), QStringLiteral("Live data"));

        // The cast is opened from the File menu while the instrument keeps running.
        const std::filesystem::path cast = f_.folders.Data() / "quay-cast.txt";
        test::WriteFileBytes(cast, SvpCastFile());
        const std::filesystem::path recorded = f_.folders.Data() / "live.000";
        OperatorDialogs dialogs = f_.form->Dialogs();
        // One answer serves both dialogs: a save request gets the recording's path, an open
        // request the cast. The lambda holds references to locals of this test, so it must not be
        // called after the test function ends.
        dialogs.ChooseFile = [&](const FileDialogRequest& request) {
            return QString::fromStdString((request.Save ? recorded : cast).string());
        };
        f_.form->SetDialogs(dialogs);
        Action("FileOpen1")->trigger();
        // Checked straight after the trigger, with no waiting: the file is read completely before
        // the command returns.
        QCOMPARE(store.SampleCount(), 60);
        OpenAndArrangeAll();
        QTest::qWait(1500); // live lines keep coming and must change nothing on screen
        QCOMPARE(store.SampleCount(), 60);
        QCOMPARE(f_.form->PanelText(1), QStringLiteral("File: quay-cast.txt (60 samples)"));
        QVERIFY(f_.form->PanelText(0) != QStringLiteral("Instrument Running"));
        QVERIFY(
            f_.form->DataStateField()->text().startsWith(QStringLiteral("Instrument running (not shown")));
        auto* simple = FindDisplay<TMDIFont>(f_.form->MdiArea());
        // Index 59 is the last of the 60 samples, so the window must show the end of the cast and
        // not a live value.
        QCOMPARE(simple->Label()->text(), QString::fromStdString(store.Value(simple->DataNumber(), 59)));
        Save("halvane-live-view-file-while-running");

        // Back to real time: the CTD's channels, in every window, with nothing of the file.
        Action("RealTimeDisplay")->trigger();
        // The channel layout is back as soon as the command returns, while the samples have to
        // arrive anew and are waited for.
        QCOMPARE(store.ChannelNames(), live);
        QTRY_VERIFY_WITH_TIMEOUT(store.SampleCount() >= 3, 20000);
        auto* scroll = FindDisplay<TMDIScroll>(f_.form->MdiArea());
        auto* last = FindDisplay<TMDILast>(f_.form->MdiArea());
        QVERIFY(scroll != nullptr && last != nullptr);
        QCOMPARE(scroll->Model().rowCount(), store.SampleCount());
        // Every window lists the CTD's channels, the derived ones included.
        QVERIFY(last->ChannelAction(store.SalinityIndex)->isVisible());
        QCOMPARE(last->ChannelAction(store.SalinityIndex)->text(), QStringLiteral("Calc. SALINITY ;PSU"));
        QCOMPARE(last->Cell(0, 0), QString::fromStdString(app::ChannelTitle(store, 0)));
        const int newest = store.SampleCount() - 1;
        // Salinity is a derived channel; a value above 1 shows that it was worked out from live
        // data and not left at zero.
        QVERIFY(store.Number(store.SalinityIndex, newest) > 1.0);
        simple = FindDisplay<TMDIFont>(f_.form->MdiArea());
        QVERIFY(simple != nullptr);
        QVERIFY(simple->Label()->text() != QStringLiteral("0.000"));

        // Recording: the field with its red mark counts, the title says so.
        Action("FileSaveAs1")->trigger();
        QVERIFY2(f_.errors.isEmpty(), qPrintable(f_.errors.join(QLatin1Char('\n'))));
        QVERIFY(f_.form->RecordingField()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(f_.form->Operations().Chain().Recording().SamplesWritten() >= 3, 20000);
        QCoreApplication::processEvents();
        // Read after the events have been handled, with no event loop between here and the
        // comparison, so the count cannot move on while the label is checked. With 3 written, the
        // label must contain "live.000: 3 samples".
        const long long written = f_.form->Operations().Chain().Recording().SamplesWritten();
        QVERIFY2(
            f_.form->RecordingField()->text().contains(QStringLiteral("live.000: %1 samples").arg(written)),
            qPrintable(f_.form->RecordingField()->text()));
        QCOMPARE(f_.form->windowTitle(), QStringLiteral("Halvane - Recording live.000"));
        Save("halvane-live-view-recording");

        // Nothing for longer than three sample periods: every window says so, greyed.
        f_.form->CheckDataState(f_.form->EventPump().TickMs() + 4000);
        QVERIFY(f_.form->DataStateField()->text().startsWith(QStringLiteral("No data since ")));
        QVERIFY(last->StaleNotice().startsWith(QStringLiteral("No data since ")));
        QCOMPARE(FindDisplay<TMDIGraph>(f_.form->MdiArea())->StaleNotice(), last->StaleNotice());
        Save("halvane-live-view-stale");
        QTRY_VERIFY_WITH_TIMEOUT(last->StaleNotice().isEmpty(), 20000); // the next line clears it

        Action("StopSavingFile")->trigger();
        QVERIFY(!f_.form->RecordingField()->isVisible());
        QCOMPARE(f_.form->windowTitle(), QStringLiteral("Halvane"));
        // The recording is read back into a store of its own, so nothing left in the form's store
        // can make these checks pass.
        ChannelStore read;
        TInstrumentConfig readConfig;
        read.Empty(0, 0);
        const DataFileResult file = ReadDataFile(recorded, read, readConfig, 0);
        QVERIFY2(file.Opened, file.Error.c_str());
        QCOMPARE(read.ChannelNames(), live);
        QVERIFY(read.SampleCount() >= 3);
        // The live store's index fits the file because the channel names were just found equal, in
        // the same order.
        QVERIFY(read.Number(store.SalinityIndex, read.SampleCount() - 1) > 1.0);
        QVERIFY2(f_.errors.isEmpty(), qPrintable(f_.errors.join(QLatin1Char('\n'))));
    }
};

// Supplies main() with a QApplication. The .moc include after it is needed because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_MAIN(LiveViewEndToEndTest)
#include "live_view_e2e_test.moc"
