// The five display windows inside the main window, opened from the "Display Type" menu:
// fed by halvane-sim on a pseudo-terminal through the comms wizard and "Direct Reading",
// and showing a data file put on display with "Open File". A picture of the main window
// with all five open is kept under build/artefacts.
#include <QtTest>

#include <cmath>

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
#include "vesk_ctd_cast.h"
#include "wizard_fixture.h"

using namespace halvane;
using namespace halvane::gui;

namespace {

// The five windows as the menu opens them, found among the main window's children.
struct OpenDisplays {
    TMDIFont* Simple = nullptr;
    TMDIScroll* Scroll = nullptr;
    TMDILast* Last = nullptr;
    TMDIGraph* Graph = nullptr;
    TMDIBathyGraph* Profile = nullptr;
};

using halvane::test::FindDisplay;

} // namespace

class DisplaysEndToEndTest : public QObject {
    Q_OBJECT

private:
    test::WizardFixture f_;

    QAction* Action(const char* name) const { return test::NamedAction(*f_.form, name); }

    // Every kind from the "Display Type" menu, each with the channels an operator would pick.
    OpenDisplays OpenAllFromTheMenu() {
        // Only the menu's windows: the default layout a first run opens goes first.
        f_.form->CloseDisplayWindows();
        OpenDisplays d;
        const ChannelStore& store = f_.form->State().Instrument.Store;
        const int channels = store.ChannelCount();
        Action("SimpleDisplay")->trigger();
        d.Simple = FindDisplay<TMDIFont>(f_.form->MdiArea());
        d.Simple->ChannelAction(std::min(1, channels - 1))->trigger();
        Action("ScrollDisplay")->trigger();
        d.Scroll = FindDisplay<TMDIScroll>(f_.form->MdiArea());
        Action("LastDataDisplay")->trigger();
        d.Last = FindDisplay<TMDILast>(f_.form->MdiArea());
        Action("GraphDisplay")->trigger();
        d.Graph = FindDisplay<TMDIGraph>(f_.form->MdiArea());
        Action("ProfileDisplay")->trigger();
        d.Profile = FindDisplay<TMDIBathyGraph>(f_.form->MdiArea());
        for (int slot = 0; slot < channels; ++slot) {
            if (slot < 4 && !d.Scroll->ChannelAction(slot)->isChecked()) {
                d.Scroll->ChannelAction(slot)->trigger();
            }
            if (!d.Last->ChannelAction(slot)->isChecked()) {
                d.Last->ChannelAction(slot)->trigger();
            }
            if (slot < 3) {
                d.Graph->ChannelAction(slot)->trigger();
            }
            if (slot >= 1 && slot < 3) {
                d.Profile->ChannelAction(slot)->trigger();
            }
        }
        return d;
    }

    // Puts the windows where an operator would: charts large, the tables and the big
    // reading beside them.
    void Arrange(const OpenDisplays& d) {
        f_.form->resize(1400, 900);
        QCoreApplication::processEvents();
        const QSize area = f_.form->MdiArea()->viewport()->size();
        const int left = area.width() * 3 / 5;
        const int right = area.width() - left;
        const int half = area.height() / 2;
        d.Graph->parentWidget()->setGeometry(0, 0, left, half);
        d.Scroll->parentWidget()->setGeometry(0, half, left, area.height() - half);
        d.Profile->parentWidget()->setGeometry(left, 0, right, area.height() - 330);
        d.Simple->parentWidget()->setGeometry(left, area.height() - 330, right, 120);
        d.Last->parentWidget()->setGeometry(left, area.height() - 210, right, 210);
        QCoreApplication::processEvents();
    }

    void SaveMainWindow(const char* name) {
        const QString folder = QStringLiteral(HALVANE_ARTEFACTS);
        QDir().mkpath(folder);
        QTest::qWait(100);
        const QString file = folder + QStringLiteral("/%1.png").arg(QLatin1String(name));
        QVERIFY(f_.form->grab().save(file));
    }

    // What each window shows agrees with the newest sample of the store and its count.
    void CheckWindowsShowTheStore(const OpenDisplays& d) {
        const ChannelStore& store = f_.form->State().Instrument.Store;
        const int count = store.SampleCount();
        QVERIFY(count > 0);
        const int newest = count - 1;
        const QString text = QString::fromStdString(store.Value(d.Simple->DataNumber(), newest));
        QCOMPARE(d.Simple->Label()->text(), text);

        // Scroll: one row per sample, newest on top, date, time, then the readings.
        QCOMPARE(d.Scroll->Model().rowCount(), count);
        QCOMPARE(d.Scroll->Model().Text(0, 1), QString::fromStdString(FormatTime(store.SampleTime(newest))));
        for (int slot = 0; slot < std::min(4, store.ChannelCount()); ++slot) {
            QCOMPARE(d.Scroll->Model().Text(0, 2 + slot), QString::fromStdString(store.Value(slot, newest)));
            QCOMPARE(d.Scroll->Model().Text(count - 1, 2 + slot),
                     QString::fromStdString(store.Value(slot, 0)));
        }

        // Last data: a row per channel with its newest reading.
        for (int slot = 0; slot < store.ChannelCount(); ++slot) {
            QCOMPARE(d.Last->Cell(slot, 0), QString::fromStdString(app::ChannelTitle(store, slot)));
            QCOMPARE(d.Last->Cell(slot, 3), QString::fromStdString(store.Value(slot, newest)));
        }

        // Charts: a point per stored sample in every series.
        QCOMPARE(d.Graph->SeriesCount(), std::min(3, store.ChannelCount()));
        QCOMPARE(d.Profile->SeriesCount(), std::min(2, store.ChannelCount() - 1));
        for (int series = 0; series < d.Graph->SeriesCount(); ++series) {
            QCOMPARE(d.Graph->PointCount(series), count);
        }
        for (int series = 0; series < d.Profile->SeriesCount(); ++series) {
            QCOMPARE(d.Profile->PointCount(series), count);
        }
    }

private slots:
    void init() { f_.Create(); }
    void cleanup() { f_.Destroy(); }

    void everyKindShowsTheSimulatedCtdWhileItRuns() {
        sim::testing::SimProcess sim({HALVANE_SIM_PATH, "--preset", "ctd", "--baud", "115200"});
        QVERIFY(!sim.PortPath().empty());
        f_.Start({sim.PortPath()});

        f_.Current<TSelection1>()->CommunicateButton()->click();
        auto* setup = f_.Current<TCommunicate1>();
        QVERIFY(setup != nullptr);
        setup->ClickPort(QString::fromStdString(sim.PortPath()));
        setup->ClickType(QStringLiteral("RS232"));
        setup->ClickBaud(QStringLiteral("115200"));
        setup->NextButton()->click();
        f_.Current<TCommunicate2>()->NextButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(f_.Current<TSelection2>() != nullptr, 30000);
        f_.Current<TSelection2>()->RunButton()->click();
        auto* run = f_.Current<TRun1>();
        QVERIFY(run != nullptr);
        run->DirectReading()->setChecked(true);
        run->NextButton()->click();
        QVERIFY(f_.form->Operations().Run().Running());

        const ChannelStore& store = f_.form->State().Instrument.Store;
        QVERIFY(store.ChannelCount() >= 3);
        QCOMPARE(store.ChannelName(store.PressureIndex), std::string("PRESSURE"));
        const OpenDisplays d = OpenAllFromTheMenu();
        QVERIFY(d.Simple && d.Scroll && d.Last && d.Graph && d.Profile);
        Arrange(d);

        // Samples keep arriving and reach every window.
        const int before = store.SampleCount();
        QTRY_VERIFY_WITH_TIMEOUT(store.SampleCount() >= before + 3, 30000);
        QVERIFY(d.Simple->Label()->text() != QStringLiteral("-0000.000"));
        CheckWindowsShowTheStore(d);
        QVERIFY2(f_.errors.isEmpty(), qPrintable(f_.errors.join(QLatin1Char('\n'))));
        SaveMainWindow("halvane-displays-realtime");
    }

    void openFileShowsTheFileInEveryKind() {
        const std::filesystem::path data = f_.folders.Data() / "harbour-cast.txt";
        test::WriteFileBytes(data, test::VeskCtdCastFile());
        f_.Start({});
        // "Open File" from the File menu, the file chosen in its dialog.
        OperatorDialogs dialogs = f_.form->Dialogs();
        QStringList requested;
        dialogs.ChooseFile = [&](const FileDialogRequest& request) {
            requested << request.Folder;
            return QString::fromStdString(data.string());
        };
        f_.form->SetDialogs(dialogs);
        Action("FileOpen1")->trigger();
        QCOMPARE(requested.size(), 1);
        QVERIFY2(f_.errors.isEmpty(), qPrintable(f_.errors.join(QLatin1Char('\n'))));
        const ChannelStore& store = f_.form->State().Instrument.Store;
        QCOMPARE(store.SampleCount(), 180);
        QCOMPARE(f_.form->PanelText(1), QStringLiteral("File: harbour-cast.txt (180 samples)"));

        const OpenDisplays d = OpenAllFromTheMenu();
        QVERIFY(d.Simple && d.Scroll && d.Last && d.Graph && d.Profile);
        Arrange(d);
        // A file sends no new samples: the simple and last-data windows show its last one,
        // the others fill themselves from the whole file.
        QCOMPARE(d.Simple->Label()->text(), QString::fromStdString(store.Value(d.Simple->DataNumber(), 179)));
        QCOMPARE(d.Last->Cell(0, 3), QString::fromStdString(store.Value(0, 179)));
        QCOMPARE(d.Scroll->Model().rowCount(), 180);
        QCOMPARE(d.Scroll->Model().Text(0, 2), QString::fromStdString(store.Value(0, 179)));
        QCOMPARE(d.Scroll->Model().Text(179, 2), QString::fromStdString(store.Value(0, 0)));
        for (int series = 0; series < d.Graph->SeriesCount(); ++series) {
            QCOMPARE(d.Graph->PointCount(series), 180);
        }
        for (int series = 0; series < d.Profile->SeriesCount(); ++series) {
            QCOMPARE(d.Profile->PointCount(series), 180);
        }
        SaveMainWindow("halvane-displays-file");
    }
};

QTEST_MAIN(DisplaysEndToEndTest)
#include "displays_e2e_test.moc"
