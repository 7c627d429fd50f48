// The main window driven headless: real widgets and the real settings file in a
// temporary program folder; the operator's dialogs answered by the test.
#include <QDockWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

#include <deque>
#include <memory>

#include "app/manuals.h"
#include "app/window_placement.h"
#include "find_display.h"
#include "halvane/comms_monitor.h"
#include "halvane/displays/last_data_display.h"
#include "halvane/main_form.h"
#include "halvane/message_bar.h"
#include "named_action.h"
#include "settings/settings_file.h"
#include "support/crlf_lines.h"
#include "support/file_bytes.h"
#include "support/temp_folder.h"
#include "test_display.h"

using namespace halvane;
using app::DisplayKind;

namespace {

// Builds a compact cast with the given number of data lines; 0 gives the header alone, which the
// profile test completes by hand.
std::string CompactCtdFile(int samples) {
    std::vector<std::string> lines = {
        "Now: 15/03/2024 10:00:00", "Battery Level: 12.5V", "VeskCTD: S/N 5678", "Site info: Harbour wall",
        "Calibrated: 01/02/2023",   "Latitude: 51.5",       "Mode: M1",          "Tare: 0.12",
        "Pressure units: dBar"};
    for (int i = 0; i < samples; ++i) {
        // The first column rises by one per sample and the others stay fixed: five samples run
        // from 10 to 14.
        lines.push_back(std::to_string(10 + i) + "\t15.2\t42.9");
    }
    return test::JoinCrLf(lines);
}

// Menu texts carry '&' as the mark of a keyboard mnemonic. Taking it out lets the expected lists
// hold the words alone; the text is passed by value, so the action keeps its own.
QString Plain(QString text) {
    return text.remove(QLatin1Char('&'));
}

} // namespace

// Each test starts with an empty program folder and no form. It first writes the files it needs
// there, then calls Start, drives the form through its named actions, and looks at the form's
// state or, through StoredSettings, at what reached the disk. Calling Close and then Start again
// plays a second run of the program on the same folder.
class MainFormTest : public QObject {
    Q_OBJECT

private:
    // Declared before the form, so that even without cleanup the folder is removed after the form
    // is gone.
    std::unique_ptr<test::TempFolder> home_;
    ProgramFolders folders_;
    std::unique_ptr<gui::TMainForm> form_;
    QStringList errors_;
    QStringList modalShown_;
    QList<QUrl> urlsOpened_;
    // Answers for coming file dialogs, taken from the front. A test pushes one before it triggers
    // a command that asks for a file.
    std::deque<QString> fileAnswers_;
    QList<gui::FileDialogRequest> fileRequests_;
    // Names of the test displays in the order in which they were handed data. The factories hold
    // its address, so it has to stay in place as long as the form lives.
    std::vector<QString> updates_;
    bool uncheckShowNextTime_ = false;

    // Every dialog is answered at once by a lambda that notes what was asked, so no test stops at
    // a real window. The lambdas capture this object and use its members whenever the form calls
    // them.
    gui::OperatorDialogs ScriptedDialogs() {
        gui::OperatorDialogs d;
        d.ChooseFile = [this](const gui::FileDialogRequest& request) {
            fileRequests_ << request;
            // With no answer queued the dialog returns an empty name, as if the operator had
            // cancelled.
            if (fileAnswers_.empty()) {
                return QString();
            }
            QString answer = fileAnswers_.front();
            fileAnswers_.pop_front();
            return answer;
        };
        d.ShowError = [this](const QString& text) { errors_ << text; };
        // Plain messages land in the same list as errors, so an empty errors_ also means that no
        // message was shown.
        d.ShowMessage = [this](const QString&, const QString& text) { errors_ << text; };
        // Questions are answered with Cancel, whatever buttons were offered.
        d.Ask = [](const QString&, const QString&, Buttons) { return Answer::Cancel; };
        d.RunModal = [this](QDialog& dialog) {
            modalShown_ << dialog.windowTitle();
            if (uncheckShowNextTime_) {
                // A click toggles the box, so this clears it only because the notice comes with it
                // checked. Dialogs without such a box are passed over.
                if (auto* box = dialog.findChild<QCheckBox*>(QStringLiteral("ShowNextTime"))) {
                    box->click();
                }
            }
            return int(QDialog::Accepted);
        };
        d.OpenUrl = [this](const QUrl& url) {
            urlsOpened_ << url;
            return true;
        };
        return d;
    }

    // A started main window: shown, the start-up dialogue run.
    void Start(const QString& fileToOpen = QString()) {
        // The options are read from folders_, so a settings file or a manual that a test wants
        // present at start-up has to be written before this call.
        gui::MainFormOptions options;
        options.FileToOpen = fileToOpen;
        options.Folders = folders_;
        options.ScanPorts = false;
        options.StartDelayMs = 0;
        form_ = std::make_unique<gui::TMainForm>(options);
        // The scripted dialogs must be in place before the window is shown, since the start-up
        // that follows already runs the ready notice through them.
        form_->SetDialogs(ScriptedDialogs());
        // Graph and simple windows are replaced by test displays that write to updates_; the other
        // kinds keep the program's own windows.
        for (const DisplayKind kind : {DisplayKind::Graph, DisplayKind::Simple}) {
            form_->RegisterDisplay(kind, test::TestDisplayFactory(kind, &updates_));
        }
        form_->resize(1024, 700);
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        // Start-up finishes from the event loop after the window is shown, so it is waited for;
        // tests may then rely on the settings being loaded and the notice being dealt with.
        QTRY_VERIFY(form_->StartUpDone());
    }
    // Closing comes first because that is when the settings are written; destroying the form alone
    // is not what the tests rely on. Afterwards form_ is null until the next Start, so Action and
    // Children must not be used in between.
    void Close() {
        form_->close();
        form_.reset();
    }
    QAction* Action(const char* name) const { return test::NamedAction(*form_, name); }
    // Stacking order runs from back to front, so the last entry is the front window. Activating a
    // window changes the indexes, which is why the tests ask again instead of keeping a list.
    QList<QMdiSubWindow*> Children() const {
        return form_->MdiArea()->subWindowList(QMdiArea::StackingOrder);
    }
    // Reads the file anew at each call, so the checks see what is on disk and not the form's own
    // copy.
    HalvaneSettings StoredSettings() const { return ReadSettingsFile(folders_.SettingsFile()).Settings; }
    // Separators have no text and appear as empty strings, which is what the "" entries in the
    // expected lists stand for.
    QStringList MenuTexts(QMenu* menu) const {
        QStringList texts;
        for (QAction* action : menu->actions()) {
            texts << Plain(action->text());
        }
        return texts;
    }
    QMenu* Menu(const char* name) const { return form_->findChild<QMenu*>(QString::fromLatin1(name)); }

private slots:
    void init() {
        home_ = std::make_unique<test::TempFolder>("halvane-gui");
        // The tests set up only the root; the subfolders are made by CreateMissing, which returns
        // an empty text when it succeeds.
        folders_.Root = home_->Path();
        QVERIFY(folders_.CreateMissing().empty());
        errors_.clear();
        modalShown_.clear();
        urlsOpened_.clear();
        fileAnswers_.clear();
        fileRequests_.clear();
        updates_.clear();
        uncheckShowNextTime_ = false;
    }
    void cleanup() {
        // The form goes first: it holds the address of updates_ and works in the folder that is
        // removed next.
        form_.reset();
        home_.reset();
    }

    void menusHotKeysAndInitialStates() {
        // Written before the start so that Manual6 finds its file; a manual that is absent is
        // greyed, as a later test shows.
        test::WriteFileBytes(folders_.Manuals() / "TALVERN SVP.pdf", "%PDF-1.4\n");
        Start();
        QCOMPARE(form_->windowTitle(), QStringLiteral("Halvane"));
        QStringList top;
        for (QAction* action : form_->menuBar()->actions()) {
            top << Plain(action->text());
        }
        QCOMPARE(top, (QStringList{"File", "Comms Wizard", "Display Type", "User Display", "Window",
                                   "Manuals", "Help"}));
        // The order counts as well as the words, since whole lists are compared.
        QCOMPARE(MenuTexts(Menu("FileMenu")), (QStringList{"Open File", "Save File", "Stop Saving File",
                                                           "RealTime Display", "Modify File", "", "Exit"}));
        QCOMPARE(MenuTexts(Menu("HelpMenu")), (QStringList{"User Guide", "About Halvane"}));
        QCOMPARE(Action("FileOpen1")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
        QVERIFY(Action("FileOpen1")->isEnabled());
        QVERIFY(Action("FileSaveAs1")->isEnabled());
        // Nothing is being recorded and no file is shown yet, so there is nothing to stop and no
        // real time to go back to.
        QVERIFY(!Action("StopSavingFile")->isEnabled());
        QVERIFY(!Action("RealTimeDisplay")->isEnabled());
        QVERIFY(Action("FileRun1")->isEnabled());
        QCOMPARE(Action("FileRun1")->statusTip(), QStringLiteral("Translates an existing file"));
        QVERIFY(Action("CommsWizard")->isEnabled());
        QCOMPARE(MenuTexts(Menu("DisplayTypeMenu")),
                 (QStringList{"Simple Display", "Scroll Display", "Graph Display", "Profile Display",
                              "Last Data Display"}));
        QCOMPARE(MenuTexts(Menu("UserDisplayMenu")), (QStringList{"User Display 1", "User Display 2"}));
        QCOMPARE(MenuTexts(Menu("UserDisplay2")), (QStringList{"Load", "Save", "Rename"}));
        QCOMPARE(MenuTexts(Menu("WindowMenu")),
                 (QStringList{"Close", "Tile", "Minimize All", "", "Communications Monitor"}));
        QStringList manuals;
        // The expected texts come from the table itself, so a manual added there needs no change
        // here, but the menu must list all entries in table order.
        for (const auto& entry : app::kManuals) {
            manuals << QString::fromLatin1(entry.MenuText);
        }
        QCOMPARE(MenuTexts(Menu("ManualsMenu")), manuals);
        QCOMPARE(Action("Manual6")->toolTip(), QStringLiteral("Open"));
        QCOMPARE(Action("Manual6")->statusTip(), QStringLiteral("Opens Talvern SVP Manual"));

        QCOMPARE(form_->findChild<QLabel*>(QStringLiteral("StatusPanel0"))->width(), 300);
        QCOMPARE(form_->findChild<QLabel*>(QStringLiteral("StatusPanel1"))->width(), 300);
        // The clock moves on, so only its shape is checked, anchored at both ends: "15/03/2024
        // 10:00:00" would match.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d$"))
                    .match(form_->PanelText(2))
                    .hasMatch());

        // A hint shows in panel 0 while the pointer is on the item; the message comes back.
        form_->SetPanelText(0, QStringLiteral("Invalid Data Format"));
        // Sending the event directly does what hovering over a menu item does, without moving a
        // real pointer.
        QStatusTipEvent tip(QStringLiteral("Opens KORVA CTD Manual"));
        QCoreApplication::sendEvent(form_.get(), &tip);
        QCOMPARE(form_->PanelText(0), QStringLiteral("Opens KORVA CTD Manual"));
        // An empty tip is how Qt reports that the pointer has left the item. The braces matter:
        // with round ones this line would declare a function instead of an object.
        QStatusTipEvent none{QString()};
        QCoreApplication::sendEvent(form_.get(), &none);
        QCOMPARE(form_->PanelText(0), QStringLiteral("Invalid Data Format"));

        // Panel 0 elides what does not fit, a hint too; the tooltip has the full text.
        auto* panel0 = form_->findChild<QLabel*>(QStringLiteral("StatusPanel0"));
        const QString lost =
            QStringLiteral("The serial port /dev/ttyUSB0 went away (Resource temporarily "
                           "unavailable); the instrument was stopped and its last values kept");
        // The first pass sets the text as the panel's message, the second shows the same text as a
        // hint over it. Both must be shortened in the label but kept whole elsewhere.
        for (const bool asHint : {false, true}) {
            if (asHint) {
                QStatusTipEvent longTip(lost);
                QCoreApplication::sendEvent(form_.get(), &longTip);
            } else {
                form_->SetPanelText(0, lost);
            }
            // PanelText gives back the full text, while the label's own text is the shortened one
            // ending in an ellipsis, the character 0x2026.
            QCOMPARE(form_->PanelText(0), lost);
            QVERIFY2(panel0->text().endsWith(QChar(0x2026)) && panel0->text().size() < lost.size(),
                     qPrintable(panel0->text()));
            QCOMPARE(panel0->toolTip(), lost);
        }
        QCoreApplication::sendEvent(form_.get(), &none); // the pointer leaves
        // The message under the hint was the same long text, set in the first pass, so its tooltip
        // must still be there once the hint has gone.
        QCOMPARE(panel0->toolTip(), lost);
        QVERIFY(form_->Messages()->isHidden());

        // Outcomes and errors go to the message bar in full, until dismissed.
        form_->ShowOutcome(lost, true);
        QVERIFY(!form_->Messages()->isHidden());
        QCOMPARE(form_->Messages()->Text(), lost);
        QVERIFY(form_->Messages()->IsError());
        QDir().mkpath(QStringLiteral(HALVANE_ARTEFACTS));
        QVERIFY(form_->grab().save(QStringLiteral(HALVANE_ARTEFACTS "/main-window-message-bar.png")));
        form_->Messages()->DismissButton()->click();
        QVERIFY(form_->Messages()->isHidden());

        // Comms Wizard without its pages still answers, with a status text.
        Action("CommsWizard")->trigger();
        QVERIFY(form_->PanelText(0).contains(QStringLiteral("Comms Wizard")));
        // The program's own display windows are registered: the menu opens a scroll window.
        Action("ScrollDisplay")->trigger();
        QCOMPARE(Children().size(), 1);
        // The child's widget is cast to the program's display base class; null would mean that
        // some other widget had been opened.
        auto* scroll = dynamic_cast<gui::DisplayWindow*>(Children().front()->widget());
        QVERIFY(scroll != nullptr);
        QCOMPARE(scroll->Kind(), DisplayKind::Scroll);
    }

    // Windows from the menu step down and right of each other, and a last-data window opens
    // wide enough for all its columns, "Reading" included, with the widest channel chosen.
    void menuWindowsCascadeAtASizeThatShowsTheirColumns() {
        Start();
        // Both channels are defined before any window opens, because the opening width has to
        // allow for the longest name.
        ChannelStore& store = form_->State().Instrument.Store;
        store.DefineChannel("PRESSURE", "DBAR");
        store.DefineChannel("Calc. SOUND VELOCITY", "M/SEC");
        // The last-data window is opened twice, so the cascade has to count windows of all kinds
        // and not restart for each kind.
        for (const char* action : {"LastDataDisplay", "ScrollDisplay", "LastDataDisplay"}) {
            Action(action)->trigger();
        }
        const QList<QMdiSubWindow*> windows = Children();
        QCOMPARE(windows.size(), 3);
        for (int i = 0; i < 3; ++i) {
            // Each new window comes to the front, so stacking order equals opening order here: the
            // third window, i = 2, stands two steps right and two steps down.
            QCOMPARE(windows[i]->pos(), QPoint(i * app::kCascadeStep, i * app::kCascadeStep));
            QVERIFY(windows[i]->width() >= 320 && windows[i]->height() >= 240);
        }
        auto* last = dynamic_cast<gui::TMDILast*>(windows[0]->widget());
        QVERIFY(last != nullptr);
        // The channel with the long name is chosen as well as the short one, so the columns are
        // measured at their widest.
        last->ChooseChannel(1);
        last->ChooseChannel(0);
        QTableWidget* grid = last->Grid();
        // Column 3 is the fourth. Its left edge in the viewport plus its width is its right edge,
        // which must not pass the viewport's, or the reading would have to be scrolled to.
        const int readingRight = grid->columnViewportPosition(3) + grid->columnWidth(3);
        QVERIFY2(readingRight <= grid->viewport()->width(),
                 qPrintable(QStringLiteral("%1 > %2").arg(readingRight).arg(grid->viewport()->width())));
    }

    void firstStartWithoutSettingsFileUsesDefaultsAndShowsNotice() {
        Start();
        const auto& config = form_->State().Instrument.Config;
        // With no file to read, user display 1 is the current one and the connection settings have
        // their defaults.
        QCOMPARE(form_->State().Window.UserDisplayIndex, 1);
        QCOMPARE(config.ComPort, 1);
        QCOMPARE(config.BaudRate, 115200);
        QCOMPARE(QString::fromStdString(config.CommsMode), QStringLiteral("RS232"));
        // The whole list is compared, so the notice must be shown once and no other modal dialog
        // may run during start-up.
        QCOMPARE(modalShown_, QStringList{QStringLiteral("Halvane Ready?")});
        QVERIFY(errors_.isEmpty());
        QCOMPARE(form_->AboutBox().findChild<QLabel*>(QStringLiteral("FirmwareVersion"))->text(),
                 QStringLiteral("Not interrogated"));
        form_->ShowAboutBox();
        QCOMPARE(form_->AboutBox().findChild<QLabel*>(QStringLiteral("LoggerFirmwareVersion"))->text(),
                 QStringLiteral("Not fitted"));
#ifndef _WIN32
        // The notice names this platform's folder, not a Windows one.
        QStringList notice;
        // The texts of all labels are joined, so the check does not depend on which label carries
        // the path.
        for (const QLabel* label : form_->ReadyNotice().findChildren<QLabel*>()) {
            notice << label->text();
        }
        QVERIFY2(notice.join(QLatin1Char(' ')).contains(QString::fromStdString(folders_.Setup().string())),
                 qPrintable(notice.join(QLatin1Char('|'))));
        QVERIFY(!notice.join(QLatin1Char(' ')).contains(QStringLiteral("C:\\")));
#endif
    }

    void showNextTimeClearedSkipsTheNoticeNextStart() {
        // Set before the start because the notice runs during it; RunModal then clicks the box
        // before accepting.
        uncheckShowNextTime_ = true;
        Start();
        QCOMPARE(form_->State().Window.HalvaneReady, 0);
        Close();
        QCOMPARE(StoredSettings().HalvaneReady, 0);
        // The title noted in the first run would still be in the list, and the flag would act on a
        // second notice, so both are reset before the next start.
        modalShown_.clear();
        uncheckShowNextTime_ = false;
        Start();
        QVERIFY(modalShown_.isEmpty());
    }

    void startUpReadsTheStoredInstrumentKeys() {
        // The file uses the INI form with CRLF line ends. HalvaneReady=0 stands in the instrument
        // section, and it is what keeps the notice away in this run.
        test::WriteFileBytes(folders_.SettingsFile(),
                             "[Display]\r\nIndex=2\r\n[Instrument]\r\nSerialNo=4321\r\n"
                             "ComPort=3\r\nBaudRate=38400\r\nCommsMode=RS485\r\n"
                             "HalvaneReady=0\r\n");
        Start();
        QCOMPARE(form_->State().Window.UserDisplayIndex, 2);
        QCOMPARE(form_->State().Instrument.Config.SerialNo, std::string("4321"));
        QCOMPARE(form_->State().Instrument.Config.BaudRate, 38400);
        QVERIFY(modalShown_.isEmpty());
    }

    void closeWritesTheOpenWindowsAsTheCurrentUserDisplay() {
        // Display 2 is made current while display 1 has a name of its own, so that writing one can
        // be told from overwriting both.
        test::WriteFileBytes(folders_.SettingsFile(),
                             "[Display]\r\nIndex=2\r\n[Display 1]\r\nForm Name=Kept\r\n");
        Start();
        Action("GraphDisplay")->trigger();
        Action("GraphDisplay")->trigger();
        QCOMPARE(Children().size(), 2);
        // Moves the rear window, the first one opened, to a place that the cascade would not give
        // it.
        Children().at(0)->move(40, 30);
        Close();
        const HalvaneSettings stored = StoredSettings();
        QCOMPARE(stored.UserDisplayIndex, 2);
        // User displays count from 1 but the array from 0, so display 2 is found at Displays[1].
        QCOMPARE(stored.Displays[1].Entries.size(), std::size_t(2));
        // The entry number is cut off the key when the file is read: "Form Style 1" becomes "Form
        // Style " in the first entry, with the trailing space kept.
        QCOMPARE(stored.Displays[1].Entries[0].at("Form Style "), std::string("MDIGraph"));
        // A second window of the same kind gets a numbered name, which keeps the two apart in the
        // file.
        QCOMPARE(stored.Displays[1].Entries[1].at("Form Style "), std::string("MDIGraph_1"));
        QCOMPARE(stored.Displays[0].FormName, std::string("Kept")); // the other display survives

        // The next Load of user display 2 opens both again where they were.
        Start();
        Action("UserDisplay2Load")->trigger();
        QCOMPARE(Children().size(), 2);
        QCOMPARE(Children().at(0)->geometry().topLeft(), QPoint(40, 30));
        QCOMPARE(Children().at(0)->size(), QSize(320, 240));
    }

    void pagesThatAreNoDisplaysAreCountedButNotReopened() {
        Start();
        Action("GraphDisplay")->trigger();
        auto* page = new QWidget;
        // The object name is what gets stored as the form style, so a plain widget with a name of
        // its own can play a wizard page.
        page->setObjectName(QStringLiteral("Selection1"));
        QMdiSubWindow* child = form_->AddChildWindow(page);
        child->setGeometry(100, 50, 400, 300);
        Action("UserDisplay1Save")->trigger();
        const auto entries = StoredSettings().Displays[0].Entries;
        // The page has an entry too, so the count covers all child windows and not the displays
        // alone.
        QCOMPARE(entries.size(), std::size_t(2));
        QCOMPARE(entries[1].at("Form Style "), std::string("Selection1"));
        QCOMPARE(entries[1].at("Form Top "), std::string("50"));
        QCOMPARE(entries[1].at("Form Width "), std::string("400"));
        QCOMPARE(entries[1].at("Action Flag "), entries[0].at("Action Flag ")); // repeats the entry before

        // A Load closes display windows only; the page stays and nothing opens for it.
        Action("UserDisplay1Load")->trigger();
        QCOMPARE(Children().size(), 2);
        // The page kept its place while the graph was closed and opened again, so the page is now
        // at the back and the graph in front.
        QCOMPARE(Children().at(0)->widget()->objectName(), QStringLiteral("Selection1"));
        QCOMPARE(Children().at(1)->widget()->objectName(), QStringLiteral("MDIGraph"));
    }

    void profileFileSwitchesOffTheTimeSeriesDisplays() {
        std::string file = CompactCtdFile(0);
        // Replaces the eight characters of "Mode: M1" by a profile mode; the lengths may differ
        // because the string is moved up. The one data line is then added behind the header.
        file.replace(file.find("Mode: M1"), 8, "Mode: P0.5");
        const std::filesystem::path data = folders_.Data() / "cast.txt";
        test::WriteFileBytes(data, file + "10\t15.2\t42.9\r\n");
        // The file is given as a start option and not through the dialog, so it is already loaded
        // when Start returns.
        Start(QString::fromStdString(data.string())); // as "halvane FILE" does
        QCOMPARE(form_->PanelText(1), QStringLiteral("File: cast.txt (1 sample)"));
        QCOMPARE(form_->State().Instrument.Store.SampleCount(), 1);
        // These three are greyed as long as the file's mode is a profile; the scroll and profile
        // windows stay on offer.
        for (const char* name : {"SimpleDisplay", "GraphDisplay", "LastDataDisplay"}) {
            QVERIFY2(!Action(name)->isEnabled(), name);
        }
        QVERIFY(Action("ScrollDisplay")->isEnabled());
        QVERIFY(Action("ProfileDisplay")->isEnabled());
    }

    void windowCommandsTileMinimizeAndClose() {
        Start();
        Action("GraphDisplay")->trigger();
        Action("SimpleDisplay")->trigger();
        Action("WindowTileHorizontal1")->trigger();
        const QSize area = form_->MdiArea()->viewport()->size();
        // The simple window was opened last and is in front, so it gets the upper half. Both
        // heights are rounded down: an area 601 high gives 300 each.
        QCOMPARE(Children().at(1)->geometry(), QRect(0, 0, area.width(), area.height() / 2)); // front on top
        QCOMPARE(Children().at(0)->geometry(), QRect(0, area.height() / 2, area.width(), area.height() / 2));
        Action("WindowMinimizeAll1")->trigger();
        QVERIFY(Children().at(0)->isMinimized() && Children().at(1)->isMinimized());
        Action("UserDisplay1Save")->trigger(); // minimised windows keep their own size
        // The windows were tiled to the full width before they were minimised, so that width is
        // the one to be stored.
        QCOMPARE(QString::fromStdString(StoredSettings().Displays[0].Entries[0].at("Form Width ")),
                 QString::number(area.width()));
        // The close command acts on the active window, so one is made active first, after both had
        // been minimised.
        form_->MdiArea()->setActiveSubWindow(Children().at(0));
        Action("WindowClose1")->trigger();
        // The child may leave the list only when the event loop runs, so the count is waited for.
        QTRY_COMPARE(Children().size(), 1);
    }

    void closeWithNoDisplayWindowKeepsTheStoredUserDisplay() {
        // One stored window, and none opened in this run: an empty screen at closing must not wipe
        // what the operator saved.
        test::WriteFileBytes(folders_.SettingsFile(),
                             "[Display 1]\r\nForm Screens=1\r\nForm Style 1=MDIGraph\r\n");
        Start();
        Close();
        QCOMPARE(StoredSettings().Displays[0].Entries.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(StoredSettings().Displays[0].Entries[0].at("Form Style ")),
                 QStringLiteral("MDIGraph"));
    }

    void renameThenSaveStoresTheNameAndLoadShowsIt() {
        Start();
        Action("GraphDisplay")->trigger();
        Action("SimpleDisplay")->trigger();
        Action("UserDisplay1Rename")->trigger();
        // The rename dialog stays open while the test goes on, unlike those that pass through
        // RunModal, so it is filled in and accepted directly.
        gui::TDisplayNameDlg& dialog = form_->DisplayNameDialog();
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.Edit1()->text(), QStringLiteral("User Display 1"));
        dialog.Edit1()->setText(QStringLiteral("Harbour & Quay"));
        dialog.accept();
        // In a menu title a single '&' would be taken as a mnemonic mark, so it is doubled there;
        // the stored name keeps one.
        QCOMPARE(Menu("UserDisplay1")->title(), QStringLiteral("Harbour && Quay"));
        // Accepting the dialog changes the menu title; the explicit save is what puts the name
        // into the file together with the windows.
        Action("UserDisplay1Save")->trigger();
        QVERIFY(errors_.isEmpty());
        const HalvaneSettings stored = StoredSettings();
        QCOMPARE(stored.Displays[0].FormName, std::string("Harbour & Quay"));
        QCOMPARE(stored.Displays[0].Entries.size(), std::size_t(2));
        QCOMPARE(stored.Displays[0].Entries[0].at("Form Style "), std::string("MDIGraph"));
        // Entries are stored from back to front, so the simple window, opened last, is the second
        // one.
        QCOMPARE(stored.Displays[0].Entries[1].at("Form Style "), std::string("MDIFont"));
        QCOMPARE(stored.Displays[0].Entries[1].at("Form Height "), std::string("120"));

        // Cancel leaves the name alone.
        Action("UserDisplay1Rename")->trigger();
        dialog.Edit1()->setText(QStringLiteral("Not this"));
        dialog.reject();
        // The caption is asked for by display number, counted from 1, and comes back without the
        // doubled '&'.
        QCOMPARE(form_->UserDisplayCaption(1), std::string("Harbour & Quay"));
        Close();

        Start();
        // Starting does not apply the stored name to the menu; Load does.
        QCOMPARE(Menu("UserDisplay1")->title(), QStringLiteral("User Display 1")); // until a Load
        Action("UserDisplay1Load")->trigger();
        QCOMPARE(Menu("UserDisplay1")->title(), QStringLiteral("Harbour && Quay"));
        QCOMPARE(Children().size(), 2);
        QCOMPARE(Children().at(1)->widget()->objectName(), QStringLiteral("MDIFont")); // front stays in front
    }

    void absurdUserDisplayIsCappedAndBroughtIntoView() {
        // The file claims 100000 windows and really describes 80, both beyond what a Load may
        // open.
        std::string ini = "[Display 1]\r\nForm Screens=100000\r\n";
        for (int k = 1; k <= 80; ++k) {
            ini += "Form Style " + std::to_string(k) + "=MDIGraph\r\n";
        }
        // Entry 1 gets a place far outside the window, a negative width and a height that is no
        // number.
        ini += "Form Top 1=90000\r\nForm Left 1=-5000\r\nForm Width 1=-3\r\nForm Height 1=abc\r\n";
        // Names style 2 a second time. The later line wins over the MDIGraph written in the loop,
        // so the entry stands for no display.
        ini += "Form Style 2=TSomethingElse\r\n";
        test::WriteFileBytes(folders_.SettingsFile(), ini);
        Start();
        Action("UserDisplay1Load")->trigger();
        // The unknown entry still uses up a place under the cap: with a cap of 64, entries 1 to 64
        // are looked at and 63 windows open.
        QCOMPARE(Children().size(), app::kMaxRestoredWindows - 1); // entry 2 names no display
        const QRect area = form_->MdiArea()->viewport()->rect();
        const QRect first = Children().at(0)->geometry();
        QVERIFY2(area.contains(first), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                      .arg(first.x())
                                                      .arg(first.y())
                                                      .arg(first.width())
                                                      .arg(first.height())));
        // An unusable width and height are replaced by the normal size instead of being stretched
        // to some minimum.
        QCOMPARE(first.size(), QSize(320, 240));
        QVERIFY(form_->PanelText(0).contains(QStringLiteral("64")));
    }

    void settingsThatCannotBeWrittenAreReportedAndKept() {
        Start();
        // A folder where the settings file should be: neither readable nor replaceable.
        std::filesystem::create_directories(folders_.SettingsFile());
        Action("UserDisplay1Save")->trigger();
        QCOMPARE(errors_.size(), 1);
        QVERIFY2(errors_.at(0).contains(QStringLiteral("HALVANE.INI")), qPrintable(errors_.at(0)));
        // Cleared so that the zero below counts only what the closing reports.
        errors_.clear();
        Close();
        QCOMPARE(errors_.size(), 0); // told once: the close does not stop at it again
        // The failed writes must not have removed or replaced what stands at that path.
        QVERIFY(std::filesystem::is_directory(folders_.SettingsFile()));
    }

    void manualsNotInTheFolderAreGreyedAndTheUserGuideIsOnHelp() {
        Start();
        QVERIFY(!Action("Manual2")->isEnabled());
        QVERIFY(!Action("UserGuide")->isEnabled());
        // A greyed item says in its hint which file it is looking for, so the operator can supply
        // it.
        QVERIFY(Action("UserGuide")->statusTip().contains(QStringLiteral("\"Halvane.pdf\"")));
        // Triggering a disabled action does nothing in Qt, so no address may have been opened.
        Action("Manual2")->trigger();
        QVERIFY(urlsOpened_.isEmpty());

        // Copied in while the program runs: offered the next time the menu opens.
        test::WriteFileBytes(folders_.Manuals() / "vesk products.pdf", "%PDF-1.4\n");
        test::WriteFileBytes(folders_.Manuals() / "Halvane.pdf", "%PDF-1.4\n");
        // Emits the signal that Qt sends before showing a menu; the form looks into the folder
        // again on it, with no menu on the screen.
        emit Menu("ManualsMenu")->aboutToShow();
        QVERIFY(Action("Manual8")->isEnabled());
        QVERIFY(!Action("Manual2")->isEnabled());
        QCOMPARE(Action("Manual8")->statusTip(), QStringLiteral("Opens Vesk Series Manual"));
        Action("Manual8")->trigger();
        QCOMPARE(Action("UserGuide")->shortcut(), QKeySequence(QKeySequence::HelpContents));
        QCOMPARE(Action("UserGuide")->statusTip(), QStringLiteral("Opens the Halvane user guide"));
        Action("UserGuide")->trigger();
        // Both addresses are there in the order of the clicks, the manual first and then the
        // guide.
        QCOMPARE(urlsOpened_.size(), 2);
        QCOMPARE(urlsOpened_.at(0).toLocalFile(),
                 QString::fromStdString((folders_.Manuals() / "vesk products.pdf").string()));
        QCOMPARE(urlsOpened_.at(1).toLocalFile(),
                 QString::fromStdString((folders_.Manuals() / "Halvane.pdf").string()));

        // Removed after the menu was shown: the click names what is missing.
        std::filesystem::remove(folders_.Manuals() / "vesk products.pdf");
        // The menu has not been shown since the file went, so the item is still enabled. The file
        // is therefore checked again on the click, and nothing is opened.
        Action("Manual8")->trigger();
        QCOMPARE(errors_.size(), 1);
        QVERIFY(errors_.at(0).contains(QStringLiteral("\"vesk products.pdf\"")));
        QVERIFY(errors_.at(0).contains(QString::fromStdString(folders_.Manuals().string())));

        Action("HelpAbout1")->trigger();
        // The start-up notice is in the same list, so the about box is counted by its own title.
        QCOMPARE(modalShown_.count(form_->AboutBox().windowTitle()), 1);
    }

    void fileExitClosesAndSavesTheOpenWindowsAsTheUserDisplay() {
        Start();
        Action("GraphDisplay")->trigger();
        QCOMPARE(Action("FileExit1")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
        Action("FileExit1")->trigger();
        QVERIFY(!form_->isVisible());
        // The form still exists but is hidden; the settings are already on disk, written by the
        // closing and not by the destruction.
        const HalvaneSettings stored = StoredSettings();
        QCOMPARE(stored.Displays[0].Entries.size(), std::size_t(1));
        QCOMPARE(stored.Displays[0].Entries[0].at("Form Style "), std::string("MDIGraph"));
    }

    void programManualIsInstalledOnceAndNeverReplaced() {
        const std::filesystem::path shipped = home_->Path() / "shipped.pdf";
        test::WriteFileBytes(shipped, "%PDF shipped");
        // An empty text returned means no error. That also holds for the second call, which finds
        // a file in place and leaves it alone.
        QVERIFY(app::InstallProgramManual(folders_, shipped).empty());
        QCOMPARE(test::ReadFileBytes(folders_.Manuals() / "Halvane.pdf"), std::string("%PDF shipped"));
        test::WriteFileBytes(folders_.Manuals() / "Halvane.pdf", "%PDF operator's own");
        QVERIFY(app::InstallProgramManual(folders_, shipped).empty());
        QCOMPARE(test::ReadFileBytes(folders_.Manuals() / "Halvane.pdf"), std::string("%PDF operator's own"));
    }

    void openSaveStopAndRealTimeSwitchTheFileCommands() {
        const std::filesystem::path data = folders_.Data() / "harbour.txt";
        test::WriteFileBytes(data, CompactCtdFile(5));
        // One stored graph window with channel flags 3, so that opening the file has a user
        // display to bring back.
        test::WriteFileBytes(folders_.SettingsFile(),
                             "[Display 1]\r\nForm Screens=1\r\nForm Style 1=MDIGraph\r\nAction Flag 1=3\r\n");
        Start();
        const QString dataName = QString::fromStdString(data.string());
        fileAnswers_.push_back(dataName);
        Action("FileOpen1")->trigger();
        QCOMPARE(fileRequests_.size(), 1);
        QCOMPARE(fileRequests_.at(0).Filters, (QStringList{QStringLiteral("KORVA / RUNDA Data Files (*.0*)"),
                                                           QStringLiteral("Vesk Data Files (*.txt)")}));
        QCOMPARE(fileRequests_.at(0).Folder, QString::fromStdString(folders_.Data().string()));
        QVERIFY2(errors_.isEmpty(), qPrintable(errors_.join(QLatin1Char('\n'))));
        QCOMPARE(form_->PanelText(1), QStringLiteral("File: harbour.txt (5 samples)"));
        // The mode is kept in two places, in the acquisition state and in the window state, and
        // both must change together.
        QCOMPARE(form_->State().Acquisition.FileDisplayMode, 1);
        QCOMPARE(form_->State().Window.FileDisplayMode, 1);
        QCOMPARE(form_->State().Instrument.Store.SampleCount(), 5);
        QVERIFY(Action("RealTimeDisplay")->isEnabled());
        QVERIFY(!Action("StopSavingFile")->isEnabled());
        QVERIFY(Action("FileOpen1")->isEnabled());
        // The user display came back with the file's data behind it.
        QCOMPARE(Children().size(), 1);
        // The stored flags 3 are binary 11, so the lowest two bits of the mask must be set in the
        // reopened window.
        QCOMPARE(dynamic_cast<gui::DisplayWindow*>(Children().at(0)->widget())->StoredValues().ChannelMask,
                 3u);

        const std::filesystem::path copy = folders_.Data() / "copy.txt";
        fileAnswers_.push_back(QString::fromStdString(copy.string()));
        Action("FileSaveAs1")->trigger();
        QCOMPARE(fileRequests_.size(), 2);
        QVERIFY(fileRequests_.at(1).Save);
        QCOMPARE(fileRequests_.at(1).DefaultSuffix, QStringLiteral("000"));
        // The proposed name ends in the serial number from the file's header, S/N 5678; the part
        // before it is left open.
        QVERIFY2(fileRequests_.at(1).ProposedName.endsWith(QStringLiteral("_5678.txt")),
                 qPrintable(fileRequests_.at(1).ProposedName));
        // While a file is being written, opening another, starting a second save and going to real
        // time are all locked; only stopping is possible.
        QVERIFY(Action("StopSavingFile")->isEnabled());
        QVERIFY(!Action("FileSaveAs1")->isEnabled());
        QVERIFY(!Action("FileOpen1")->isEnabled());
        QVERIFY(!Action("RealTimeDisplay")->isEnabled());

        Action("StopSavingFile")->trigger();
        QVERIFY(!Action("StopSavingFile")->isEnabled());
        QVERIFY(Action("FileSaveAs1")->isEnabled());
        QVERIFY(Action("FileOpen1")->isEnabled());
        // Read after the stop, when the recording has ended. The header line shows that the copy
        // carries the instrument's identity and not just numbers.
        const std::string copied = test::ReadFileBytes(copy);
        QVERIFY2(copied.find("VeskCTD: S/N 5678") != std::string::npos, copied.c_str());

        // Open again, then leave the file display.
        fileAnswers_.push_back(dataName);
        Action("FileOpen1")->trigger();
        QVERIFY(Action("RealTimeDisplay")->isEnabled());
        Action("RealTimeDisplay")->trigger();
        QCOMPARE(form_->State().Acquisition.FileDisplayMode, 0);
        QCOMPARE(form_->State().Window.FileDisplayMode, 0);
        // Going back to real time drops the file's samples, so nothing of the file can be taken
        // for live data.
        QCOMPARE(form_->State().Instrument.Store.SampleCount(), 0);
        QCOMPARE(form_->PanelText(1), QStringLiteral("RealTime Data"));
        QVERIFY(!Action("RealTimeDisplay")->isEnabled());
        QVERIFY(Action("FileSaveAs1")->isEnabled());
    }

    void openFileThatCannotBeReadNamesFileAndReason() {
        Start();
        const QString missing = QString::fromStdString((folders_.Data() / "gone.000").string());
        // Goes straight to the opening step without a dialog, so no answer needs to be queued.
        form_->OpenFileNamed(missing);
        QCOMPARE(errors_.size(), 1);
        QVERIFY2(errors_.at(0).contains(QStringLiteral("gone.000")), qPrintable(errors_.at(0)));
        // A failed opening still leaves the form in file mode, with an empty store, and another
        // file can be chosen.
        QCOMPARE(form_->State().Acquisition.FileDisplayMode, 1);
        QCOMPARE(form_->State().Instrument.Store.SampleCount(), 0);
        QVERIFY(Action("FileOpen1")->isEnabled());
    }

    void samplesReachDisplayWindowsBackToFrontAfterTheRecorder() {
        Start();
        Action("GraphDisplay")->trigger();
        Action("SimpleDisplay")->trigger();
        Action("GraphDisplay")->trigger();
        // Opened as MDIGraph, MDIFont, MDIGraph_1 from back to front; raising the first one gives
        // MDIFont, MDIGraph_1, MDIGraph, the order expected below.
        form_->MdiArea()->setActiveSubWindow(Children().at(0)); // MDIGraph to the front
        // Calls the fan-out itself, so the order is checked without any data line having to be
        // read.
        form_->Operations().Chain().FanOut().UpdateData(form_->State().Instrument.Store);
        QCOMPARE(updates_, (std::vector<QString>{"MDIFont", "MDIGraph_1", "MDIGraph"}));
    }

    // Lines at 16 Hz: each reaches every window at once, but the handling of a line runs no
    // event loop (a menu command or a dialog cannot start inside it) and the windows are
    // shown together once the loop runs again, not once per line.
    void dataLinesRunNoEventsAndWindowsAreShownTogether() {
        Start();
        Action("GraphDisplay")->trigger();
        Action("SimpleDisplay")->trigger();
        // One channel is defined, so a line holding a single number makes a complete sample.
        form_->State().Instrument.Store.DefineChannel("PRESSURE", "DBAR");
        form_->State().Instrument.Config.CompactFamily = InstrumentFamily::Vesk;
        bool commandRan = false;
        // A timer of 0 ms fires as soon as an event loop runs. If commandRan is still false after
        // the lines, none of them ran one.
        QTimer::singleShot(0, form_.get(), [&commandRan] { commandRan = true; });
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(form_->Operations().Chain().OnDataLine("10." + std::to_string(i)),
                     DataLineOutcome::Sample);
        }
        QVERIFY(!commandRan);
        // Five lines times two windows: every line reached both, although nothing has been shown
        // yet.
        QCOMPARE(updates_.size(), std::size_t{10});
        auto* graph = test::FindDisplay<test::TestDisplay>(form_->MdiArea());
        QCOMPARE(graph->Showings(), 0);
        // Now the loop runs: the waiting command gets its turn, and the five updates end in a
        // single showing.
        QTRY_VERIFY(commandRan && graph->Showings() == 1);
    }

    void modifyFileAsksForAFileAndHandsItOn() {
        Start();
        QString handed;
        gui::MainFormHooks hooks;
        // The hook takes the place of the real file modification and notes the path. It writes to
        // a local, so it must not be called after this test returns.
        hooks.ModifyFile = [&handed](gui::TMainForm&, const QString& file) { handed = file; };
        form_->SetHooks(hooks);
        // The path need not exist, since the form passes the chosen name on without opening it.
        fileAnswers_.push_back(QStringLiteral("/data/svp.000"));
        Action("FileRun1")->trigger();
        QCOMPARE(fileRequests_.at(0).Filters, QStringList{QStringLiteral("Data Files (*.*)")});
        QCOMPARE(handed, QStringLiteral("/data/svp.000"));
    }

    void commsMonitorShowsTheLineWithTimesUnlessPaused() {
        Start();
        gui::TCommsMonitor& monitor = form_->CommsMonitor();
        QVERIFY(!monitor.isVisible());             // closed by default
        form_->MonitoredPort().SetBaudRate(19200); // noted while closed: shown on opening
        Action("CommsMonitor")->trigger();
        QVERIFY(monitor.isVisible());
        // Docked below the child windows: the menu bar stays in sight.
        QCOMPARE(form_->dockWidgetArea(form_->CommsMonitorDock()), Qt::BottomDockWidgetArea);
        QVERIFY(!form_->CommsMonitorDock()->isFloating());
        // bottom() is the last pixel row of the window area, so the dock must begin there or
        // lower.
        QVERIFY(form_->CommsMonitorDock()->geometry().top() >= form_->MdiArea()->geometry().bottom());
        QVERIFY(monitor.View()->toPlainText().contains(QStringLiteral("baud rate 19200")));
        form_->MonitoredPort().Send("#001\r\n"); // the port is closed: noted all the same
        // Control characters are written out as names, which makes the line end of a command
        // visible.
        QVERIFY(monitor.View()->toPlainText().contains(QStringLiteral("PC  > #001<CR><LF>")));
        // From here on, what is sent must not appear in the view; the first command stays there.
        monitor.findChild<QPushButton*>(QStringLiteral("PauseButton"))->click();
        form_->MonitoredPort().Send("#002\r\n");
        QVERIFY(!monitor.View()->toPlainText().contains(QStringLiteral("#002")));
        QVERIFY(monitor.Paused());
    }

    void screenshotOfTheMainWindow() {
        Start();
        form_->resize(1280, 800);
        form_->SetPanelText(0, QStringLiteral("Ready"));
        form_->SetPanelText(1, QStringLiteral("RealTime Data"));
        // Gives pending layout and paint events time to finish before the picture is taken.
        QTest::qWait(50);
        const QString folder = QStringLiteral(HALVANE_ARTEFACTS);
        QDir().mkpath(folder);
        const QString file = folder + QStringLiteral("/halvane-main.png");
        QVERIFY(form_->grab().save(file));
        // A rough test that the picture has content: an empty or broken file would be far smaller.
        QVERIFY(QFileInfo(file).size() > 10000);
        QVERIFY(form_->ReadyNotice().grab().save(folder + QStringLiteral("/halvane-ready.png")));
        QVERIFY(form_->AboutBox().grab().save(folder + QStringLiteral("/halvane-about.png")));
        Action("UserDisplay2Rename")->trigger();
        QVERIFY(form_->DisplayNameDialog().grab().save(folder + QStringLiteral("/halvane-display-name.png")));
        // Rejected, so taking the picture changes no display name.
        form_->DisplayNameDialog().reject();
    }
};

// Provides main() and the application object; the .moc include below it is needed for the Q_OBJECT
// class in this .cpp file.
QTEST_MAIN(MainFormTest)
#include "main_form_test.moc"
