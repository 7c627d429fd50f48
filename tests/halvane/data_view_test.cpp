// The main window tells file view from live view and keeps the operator's layout: a file
// on display is named with its sample count in the status bar and its last sample shows
// in the simple and last-data windows; "Save File" without an instrument says to run the
// Comms Wizard; closing the program from a wizard page keeps the saved user display.
#include <QtTest>

#include "find_display.h"
#include "halvane/displays/last_data_display.h"
#include "halvane/displays/simple_display.h"
#include "named_action.h"
#include "settings/settings_file.h"
#include "support/crlf_lines.h"
#include "support/file_bytes.h"
#include "wizard_fixture.h"

using namespace halvane;
using namespace halvane::gui;

namespace {

using halvane::test::FindDisplay;

std::string TideFile() {
    std::vector<std::string> lines = {
        "Now: 15/03/2024 10:00:00", "Battery Level: 12.5V", "VeskTide: S/N 77", "Site info: Harbour",
        "Calibrated: 01/02/2023",   "Latitude: 51.5",       "Mode: M1",         "Tare: 0.12",
        "Pressure units: dBar"};
    for (int i = 0; i < 25; ++i) {
        lines.push_back(QStringLiteral("%1").arg(4.0 + i * 0.05, 0, 'f', 3).toStdString());
    }
    return test::JoinCrLf(lines);
}

} // namespace

class DataViewTest : public QObject {
    Q_OBJECT

private:
    test::WizardFixture f_;

    QAction* Action(const char* name) const { return test::NamedAction(*f_.form, name); }

private slots:
    void init() { f_.Create(); }
    void cleanup() { f_.Destroy(); }

    void aDisplayedFileIsNamedAndItsLastSampleShown() {
        const std::filesystem::path data = f_.folders.Data() / "tide.txt";
        test::WriteFileBytes(data, TideFile());
        f_.Start({});
        // The saved layout: a last-data window behind a big reading.
        Action("LastDataDisplay")->trigger();
        Action("SimpleDisplay")->trigger();
        f_.form->SaveUserDisplay(1);

        f_.form->OpenFileNamed(QString::fromStdString(data.string()));
        QVERIFY2(f_.errors.isEmpty(), qPrintable(f_.errors.join(QLatin1Char('\n'))));
        QCOMPARE(f_.form->PanelText(1), QStringLiteral("File: tide.txt (25 samples)"));
        QVERIFY(f_.form->DataStateField()->isHidden()); // no instrument runs
        auto* simple = FindDisplay<TMDIFont>(f_.form->MdiArea());
        auto* last = FindDisplay<TMDILast>(f_.form->MdiArea());
        QVERIFY(simple != nullptr && last != nullptr);
        simple->ChannelAction(0)->trigger();
        if (!last->ChannelAction(0)->isChecked()) { // a Vesk file's standard channels come chosen
            last->ChannelAction(0)->trigger();
        }
        QCOMPARE(simple->Label()->text(), QStringLiteral("5.2"));
        QCOMPARE(last->Cell(0, 2), QStringLiteral("10:00:24"));
        QCOMPARE(last->Cell(0, 3), QStringLiteral("5.2"));
        QVERIFY(simple->StaleNotice().isEmpty()); // a file is not stale
        simple->parentWidget()->setGeometry(0, 0, 360, 130);
        last->parentWidget()->setGeometry(0, 140, 460, 140);
        test::WizardFixture::SaveScreenshot(f_.form.get(), QStringLiteral("halvane-file-view-status"));
    }

    void saveFileWithoutAnInstrumentSaysToRunTheCommsWizard() {
        f_.Start({});
        int dialogs = 0;
        OperatorDialogs d = f_.form->Dialogs();
        d.ChooseFile = [&](const FileDialogRequest&) {
            ++dialogs;
            return QString::fromStdString((f_.folders.Data() / "empty.000").string());
        };
        f_.form->SetDialogs(d);
        Action("FileSaveAs1")->trigger();
        QCOMPARE(dialogs, 0);
        QCOMPARE(f_.errors.size(), 1);
        QVERIFY(f_.errors[0].contains(QStringLiteral("Comms Wizard")));
        QVERIFY(!std::filesystem::exists(f_.folders.Data() / "empty.000"));
        QVERIFY(f_.form->RecordingField()->isHidden());
    }

    void closingFromAWizardPageKeepsTheSavedLayout() {
        f_.Start({});
        f_.wizards->CloseAllPages();
        for (const char* kind :
             {"GraphDisplay", "ScrollDisplay", "ProfileDisplay", "SimpleDisplay", "LastDataDisplay"}) {
            Action(kind)->trigger();
        }
        f_.form->SaveUserDisplay(1);
        // The operator goes back into the wizards: the displays close, the start page opens.
        f_.wizards->LeaveDisplayScreens();
        QVERIFY(!f_.OpenPages().isEmpty());
        f_.form->close();
        const SettingsReadResult read = ReadSettingsFile(f_.folders.SettingsFile());
        const UserDisplay& kept = read.Settings.Displays[0];
        QCOMPARE(static_cast<int>(kept.Entries.size()), 5);
        QCOMPARE(QString::fromStdString(kept.Entries[0].at("Form Style ")), QStringLiteral("MDIGraph"));
        QCOMPARE(QString::fromStdString(kept.Entries[4].at("Form Style ")), QStringLiteral("MDILast"));
    }
};

QTEST_MAIN(DataViewTest)
#include "data_view_test.moc"
