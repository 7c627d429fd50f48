// The pictures of the user guide, taken from the real windows: the main window with the
// wizard pages plugged in, driven against halvane-sim on a pseudo-terminal (a CTD with
// files in its logger memory), as an operator works through the guide. Each picture is
// checked to show its whole window (nothing of it placed outside its frame) and something
// drawn, then saved under the folder HALVANE_GUIDE_IMAGES names (the build's guide/images
// unless set), where the guide's PDF is rendered from.
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QStatusBar>
#include <QtTest>

#include <cmath>
#include <memory>
#include <set>

#include "find_display.h"
#include "halvane/displays/graph_display.h"
#include "halvane/displays/last_data_display.h"
#include "halvane/displays/profile_display.h"
#include "halvane/displays/scroll_display.h"
#include "halvane/displays/simple_display.h"
#include "halvane/files/conversion_page.h"
#include "halvane/files/file_windows.h"
#include "halvane/main_form.h"
#include "halvane/program/program_windows.h"
#include "halvane/upload/upload_windows.h"
#include "halvane/wizards/com_port_page.h"
#include "halvane/wizards/communicate_page.h"
#include "halvane/wizards/run_pages.h"
#include "halvane/wizards/setup_sampling_pages.h"
#include "halvane/wizards/setup_wizard_page.h"
#include "halvane/wizards/start_page.h"
#include "halvane/wizards/summary_page.h"
#include "halvane/wizards/wizards.h"
#include "named_action.h"
#include "sim_process.h"
#include "support/crlf_lines.h"
#include "support/file_bytes.h"
#include "support/temp_folder.h"
#include "vesk_ctd_cast.h"

using namespace halvane;
using namespace halvane::gui;
using halvane::test::FindDisplay;

namespace {

// The environment variable wins over the folder built in through the macro of the same name. A
// variable set to an empty string counts as unset.
QString ImageFolder() {
    const QString named = qEnvironmentVariable("HALVANE_GUIDE_IMAGES");
    return named.isEmpty() ? QStringLiteral(HALVANE_GUIDE_IMAGES) : named;
}

// "Exit Display Screen Warning!" -> "exit-display-screen-warning".
QString Slug(const QString& title) {
    // Lower case has to come first, as the pattern keeps only a-z and 0-9: "File Conversion" would
    // otherwise lose its capitals to dashes.
    QString slug = title.toLower();
    slug.replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("-"));
    // Closing punctuation becomes a dash too: "warning!" gives "warning-", and the dash is cut
    // here.
    while (slug.endsWith(QLatin1Char('-'))) {
        slug.chop(1);
    }
    return slug;
}

// The widgets of `window` that are placed (wholly or partly) outside it: a page laid out
// for a larger window than it opens at. Children of a scrolled view move by design.
QStringList PlacedOutside(QWidget* window) {
    QStringList outside;
    const QRect area = window->rect();
    for (QWidget* child : window->findChildren<QWidget*>()) {
        // Hidden children are left out, as they are not in the picture. A child that is a window
        // of its own is placed on the screen, not inside `window`.
        if (!child->isVisibleTo(window) || child->isWindow()) {
            continue;
        }
        bool scrolled = false;
        // The walk stops below `window`, so a view counts only when it lies between the two. A
        // QMdiArea is itself a scroll area: a picture of the main window therefore does not check
        // what lies inside the child windows, and each of those needs its own Shot() for that.
        for (QWidget* up = child->parentWidget(); up != nullptr && up != window; up = up->parentWidget()) {
            scrolled |= qobject_cast<QAbstractScrollArea*>(up) != nullptr;
        }
        if (scrolled) {
            continue;
        }
        // Mapped to the window's own coordinates, so that a deeply nested child can be compared
        // with its rectangle. A label at 390,10 of size 60x20 in a 400x300 window ends at 450 and
        // is reported.
        const QRect placed(child->mapTo(window, QPoint(0, 0)), child->size());
        if (!area.contains(placed)) {
            QString text;
            if (auto* label = qobject_cast<QLabel*>(child)) {
                text = label->text();
            } else if (auto* button = qobject_cast<QAbstractButton*>(child)) {
                text = button->text();
            } else if (auto* box = qobject_cast<QGroupBox*>(child)) {
                text = box->title();
            }
            outside << QStringLiteral("%1 \"%2\" at %3,%4 %5x%6 in %7x%8")
                           .arg(QLatin1String(child->metaObject()->className()), text)
                           .arg(placed.x())
                           .arg(placed.y())
                           .arg(placed.width())
                           .arg(placed.height())
                           .arg(area.width())
                           .arg(area.height());
        }
    }
    return outside;
}

} // namespace

// Each test calls Start(), then works the windows through their buttons and menu actions, and
// Shot() checks and saves what is on show. Modal dialogs never wait for a person: the callbacks
// handed over in Start() lead them to ShootAndAccept(). Messages gather in `errors_`, which the
// tests require to be empty at chosen points.
class GuideScreenshotsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::TempFolder> home_;
    ProgramFolders folders_;
    std::unique_ptr<TMainForm> form_;
    // Not owned here, and valid only while the form of the same Start() lives. Start() sets it
    // anew for each test.
    TWizards* wizards_ = nullptr;
    std::shared_ptr<UploadWindows> uploads_;
    std::shared_ptr<FileWindows> files_;
    // Takes errors and plain messages alike, so a merely informing message also fails a check that
    // this is empty.
    QStringList errors_;
    // Read at the moment the file chooser is called, so a test has to set it before it triggers
    // the action.
    QString fileAnswer_;
    // Not cleared between tests: a dialog pictured in one test is accepted without a new picture
    // in the next.
    std::set<QString> saved_;

    // Saves the picture of `widget` (its frame when it is a child window) as NAME.png.
    void Shot(QWidget* widget, const QString& name) {
        QVERIFY2(widget != nullptr, qPrintable(name));
        // Lets pending layout and paint events run, including those that the first rounds post
        // themselves, before positions are measured.
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
        }
        const QStringList outside = PlacedOutside(widget);
        QVERIFY2(outside.isEmpty(),
                 qPrintable(name + QStringLiteral(": ") + outside.join(QStringLiteral("; "))));
        // The placement check above looks at the page, while the picture takes the child window
        // around it, with its title bar.
        QWidget* frame =
            qobject_cast<QMdiSubWindow*>(widget->parentWidget()) ? widget->parentWidget() : widget;
        const QImage picture = frame->grab().toImage();
        // The height limit is low because the status bar is pictured on its own too.
        QVERIFY2(!picture.isNull() && picture.width() >= 200 && picture.height() >= 20, qPrintable(name));
        // Something is drawn: a window of one or two colours is an empty grab.
        std::set<QRgb> colours;
        // Every third pixel of every third row is enough, and both loops stop at the sixteenth
        // colour. A 300x300 picture costs at most 100 x 100 = 10000 looks.
        for (int y = 0; y < picture.height() && colours.size() < 16; y += 3) {
            for (int x = 0; x < picture.width() && colours.size() < 16; x += 3) {
                colours.insert(picture.pixel(x, y));
            }
        }
        QVERIFY2(colours.size() >= 16, qPrintable(name + QStringLiteral(" looks empty")));
        QVERIFY(QDir().mkpath(ImageFolder()));
        QVERIFY(picture.save(ImageFolder() + QLatin1Char('/') + name + QStringLiteral(".png")));
        saved_.insert(name);
    }

    // The answers given in place of an operator. The callbacks capture `this` and read the members
    // when called, so a later change of `fileAnswer_` takes effect without setting the dialogs
    // again.
    OperatorDialogs Dialogs() {
        OperatorDialogs d;
        d.ChooseFile = [this](const FileDialogRequest&) { return fileAnswer_; };
        d.ShowError = [this](const QString& text) { errors_ << text; };
        d.ShowMessage = [this](const QString&, const QString& text) { errors_ << text; };
        d.Ask = [](const QString&, const QString&, Buttons) { return Answer::Cancel; };
        // The dialog is shown and answered without exec(), so no nested event loop waits for
        // input.
        d.RunModal = [this](QDialog& dialog) { return ShootAndAccept(dialog); };
        d.OpenUrl = [](const QUrl&) { return true; };
        return d;
    }

    // Every modal page is pictured under its caption the first time it shows, then accepted.
    int ShootAndAccept(QDialog& dialog) {
        dialog.show();
        const QString name = Slug(dialog.windowTitle());
        if (saved_.count(name) == 0) {
            Shot(&dialog, name);
        }
        // The first of these object names with a visible button is clicked, so the dialog's own
        // handler runs and sets the result, as with a real click.
        for (const char* ok : {"OKButton", "OkButton", "NextButton"}) {
            if (auto* button = dialog.findChild<QPushButton*>(QString::fromLatin1(ok));
                button && button->isVisible()) {
                button->click();
                return dialog.result();
            }
        }
        // Reached when the dialog has none of these buttons on show; the result is then Accepted.
        dialog.accept();
        return dialog.result();
    }

    // Overwriting is agreed to, while the save name and the binary file list come back empty, as
    // from a cancelled chooser. Messages join those of Dialogs() in `errors_`.
    FileWindowDialogs FileDialogs() {
        FileWindowDialogs d;
        d.ConfirmOverwrite = [](const QString&) { return true; };
        d.ChooseSaveName = [](const QString&, const QString&) { return QString(); };
        d.ChooseBinaryFiles = [](const QString&) { return QStringList(); };
        d.ShowError = [this](const QString& text) { errors_ << text; };
        d.ShowMessage = [this](const QString&, const QString& text) { errors_ << text; };
        d.RunModal = [this](QDialog& dialog) { return ShootAndAccept(dialog); };
        return d;
    }

    // Needs `folders_` filled by init(). An empty `ports` starts the program with no port named,
    // which is enough for the file pages.
    void Start(const std::vector<std::string>& ports) {
        MainFormOptions options;
        options.Folders = folders_;
        options.NamedPorts = ports;
        options.ScanPorts = false;
        options.StartDelayMs = 0;
        form_ = std::make_unique<TMainForm>(options);
        // Set before the form is shown, so that a prompt during start-up already meets the test's
        // answers.
        form_->SetDialogs(Dialogs());
        FileWindowOptions fileOptions;
        fileOptions.Dialogs = FileDialogs();
        const ProgramWindows windows = AddProgramWindows(*form_, folders_.Data(), fileOptions);
        wizards_ = windows.Wizards;
        files_ = windows.Files;
        uploads_ = windows.Uploads;
        form_->resize(1000, 700);
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        // Start-up goes on in the event loop after the window shows; no page may be driven before
        // it is done.
        QTRY_VERIFY(form_->StartUpDone());
    }

    // Null when there is no current page or it is of another type, so callers can wait on it until
    // a page arrives. Needs `wizards_` from Start().
    template <typename Page> Page* Current() const { return dynamic_cast<Page*>(wizards_->CurrentPage()); }

    QAction* Action(const char* name) const { return test::NamedAction(*form_, name); }

    // Start page to "Communications Established!", pictured on the way when `pictures`.
    TSelection2* Connect(const std::string& port, bool pictures) {
        auto* start = Current<TSelection1>();
        if (start == nullptr) {
            return nullptr;
        }
        if (pictures) {
            Shot(form_.get(), QStringLiteral("main-window-start"));
            Shot(start, QStringLiteral("start-page"));
        }
        start->CommunicateButton()->click();
        auto* comPort = Current<TCommunicate1>();
        comPort->ClickPort(QString::fromStdString(port));
        comPort->ClickType(QStringLiteral("RS232"));
        comPort->ClickBaud(QStringLiteral("115200"));
        if (pictures) {
            Shot(comPort, QStringLiteral("setup-com-port"));
        }
        comPort->NextButton()->click();
        auto* communicate = Current<TCommunicate2>();
        if (pictures) {
            Shot(communicate, QStringLiteral("communicate"));
            // The page while the instrument is read: the status bar tells each step.
            QTimer::singleShot(1500, this, [this, communicate] {
                if (Current<TCommunicate2>() == communicate && communicate->Working()) {
                    Shot(form_->statusBar(), QStringLiteral("status-bar-reading"));
                }
            });
        }
        communicate->NextButton()->click();
        // The macro holds a plain `return;`, which would not compile in a function that returns a
        // pointer, hence the lambda. After a timeout the code goes on and returns null.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(Current<TSelection2>() != nullptr, 60000); }();
        // Deletes now what was queued with deleteLater(), instead of at some later pass of the
        // event loop, so pages left behind do not linger into the next steps.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return Current<TSelection2>();
    }

    struct Displays {
        TMDIFont* Simple = nullptr;
        TMDIScroll* Scroll = nullptr;
        TMDILast* Last = nullptr;
        TMDIGraph* Graph = nullptr;
        TMDIBathyGraph* Profile = nullptr;
    };

    // Opens any kind not open yet from the "Display Type" menu, each with the channels an
    // operator would pick, and places them as the guide shows them.
    Displays OpenEveryKind() {
        // `found` serves only as a test for null. The windows are looked up again below, because
        // the ones just opened were not there when the arguments were evaluated.
        const auto open = [this](const char* action, auto* found) {
            if (found == nullptr) {
                Action(action)->trigger();
            }
        };
        open("SimpleDisplay", FindDisplay<TMDIFont>(form_->MdiArea()));
        open("ScrollDisplay", FindDisplay<TMDIScroll>(form_->MdiArea()));
        open("LastDataDisplay", FindDisplay<TMDILast>(form_->MdiArea()));
        open("GraphDisplay", FindDisplay<TMDIGraph>(form_->MdiArea()));
        open("ProfileDisplay", FindDisplay<TMDIBathyGraph>(form_->MdiArea()));
        Displays d{FindDisplay<TMDIFont>(form_->MdiArea()), FindDisplay<TMDIScroll>(form_->MdiArea()),
                   FindDisplay<TMDILast>(form_->MdiArea()), FindDisplay<TMDIGraph>(form_->MdiArea()),
                   FindDisplay<TMDIBathyGraph>(form_->MdiArea())};
        const int channels = form_->State().Instrument.Store.ChannelCount();
        // trigger() flips a channel, so it is called only when the state differs from the wanted
        // one. A slot without an action is passed over.
        const auto choose = [](DisplayWindowBase* window, int slot, bool on) {
            if (QAction* action = window->ChannelAction(slot); action && action->isChecked() != on) {
                action->trigger();
            }
        };
        // With six channels, the scroll display gets slots 0 to 3, the last data display 0 to 5,
        // and the graph and profile 1 and 2.
        for (int slot = 0; slot < channels; ++slot) {
            choose(d.Scroll, slot, slot < 4);
            choose(d.Last, slot, true);
            choose(d.Graph, slot, slot == 1 || slot == 2);
            choose(d.Profile, slot, slot == 1 || slot == 2);
        }
        choose(d.Simple, 0, false);
        choose(d.Simple, 1, true);
        return d;
    }

    // Works on the parents, the child windows that frame the displays. All five displays must be
    // open.
    void Arrange(const Displays& d) {
        form_->resize(1200, 820);
        // The viewport takes its new size only once the resize has been handled; measured earlier,
        // it would give the old layout.
        QCoreApplication::processEvents();
        const QSize area = form_->MdiArea()->viewport()->size();
        const int left = area.width() * 3 / 5;
        const int right = area.width() - left;
        const int half = area.height() / 2;
        // With a viewport of 1200x750, the left column is 720 wide and split at 375. The right one
        // is 480 wide: profile from 0 to 420, simple display from 420 to 540, last data from 540
        // to 750. The 330 is the sum of the two lower heights, 120 and 210, so all three must
        // change together.
        d.Graph->parentWidget()->setGeometry(0, 0, left, half);
        d.Scroll->parentWidget()->setGeometry(0, half, left, area.height() - half);
        d.Profile->parentWidget()->setGeometry(left, 0, right, area.height() - 330);
        d.Simple->parentWidget()->setGeometry(left, area.height() - 330, right, 120);
        d.Last->parentWidget()->setGeometry(left, area.height() - 210, right, 210);
        QCoreApplication::processEvents();
    }

private slots:
    // Runs before each test, so both start with fresh folders and no messages.
    void init() {
        home_ = std::make_unique<test::TempFolder>("halvane-guide");
        // Paths on the pages read as on an operator's computer.
        folders_.Root = home_->Path() / "Ostrevan Software" / "Halvane";
        qputenv("HALVANE_HOME", QByteArray::fromStdString(folders_.Root.string()));
        QVERIFY(folders_.CreateMissing().empty());
        errors_.clear();
        fileAnswer_.clear();
    }
    // Runs after a failed test too, perhaps before a form was made. The form goes first, while its
    // folders still exist, and the temporary folder goes last.
    void cleanup() {
        if (form_) {
            form_->close();
            form_.reset();
        }
        uploads_.reset();
        files_.reset();
        home_.reset();
    }

    // Connect, the summary, an upload, direct reading with every display; then connect
    // again and walk the setup pages.
    void instrumentPagesAgainstTheSimulator() {
        sim::testing::SimProcess sim(
            {HALVANE_SIM_PATH, "--preset", "ctd", "--baud", "115200", "--logger-files", "3"});
        QVERIFY(!sim.PortPath().empty());
        Start({sim.PortPath()});
        TSelection2* summary = Connect(sim.PortPath(), true);
        QVERIFY(summary != nullptr);
        Shot(summary, QStringLiteral("summary-page"));

        // "Upload Screen": the logger memory; one file fetched and translated.
        summary->UploadButton()->click();
        // Turns null by itself when the window is deleted, which the wait after closing it relies
        // on.
        QPointer<TMDIUpload> upload;
        for (QMdiSubWindow* child : form_->MdiArea()->subWindowList()) {
            if (auto* window = dynamic_cast<TMDIUpload*>(child->widget())) {
                upload = window;
            }
        }
        QVERIFY(upload != nullptr);
        upload->parentWidget()->resize(760, 470);
        upload->FileList()->selectRow(0);
        Shot(upload, QStringLiteral("upload-screen"));
        bool statusShot = false;
        // click() on the upload button returns only when the upload is over, so the status window
        // has to be caught by a timer that fires meanwhile. It waits for a byte count above zero,
        // so the picture shows a transfer under way.
        QTimer probe;
        probe.setInterval(25);
        connect(&probe, &QTimer::timeout, this, [&] {
            TProtocolStatus* status = upload->ProtocolStatus();
            if (!statusShot && status && status->isVisible() &&
                status->Figure("BytesReceived")->text().toLongLong() > 0) {
                // Set before the picture is taken: Shot() processes events, and the timer could
                // otherwise fire again inside it and start a second one.
                statusShot = true;
                Shot(status, QStringLiteral("protocol-status"));
            }
        });
        probe.start();
        upload->UploadButton()->click();
        probe.stop();
        QVERIFY2(errors_.isEmpty(), qPrintable(errors_.join(QLatin1Char('\n'))));
        TUploadComplete& complete = uploads_->CompletePage(*form_);
        QVERIFY(complete.isVisible());
        Shot(&complete, QStringLiteral("upload-complete"));
        complete.OkButton()->click();
        upload->parentWidget()->close();
        QTRY_VERIFY(upload == nullptr);

        // "Run", "Direct Reading": the instrument's lines in every kind of display.
        summary = Current<TSelection2>();
        QVERIFY(summary != nullptr);
        summary->RunButton()->click();
        auto* run = Current<TRun1>();
        QVERIFY(run != nullptr);
        run->DirectReading()->setChecked(true);
        Shot(run, QStringLiteral("prepare-to-run"));
        run->NextButton()->click();
        QVERIFY(form_->Operations().Run().Running());
        const ChannelStore& store = form_->State().Instrument.Store;
        QTRY_VERIFY_WITH_TIMEOUT(store.SampleCount() >= 2, 30000);
        const Displays d = OpenEveryKind();
        Arrange(d);
        // Counted from after the displays are open and placed, so that they have rows and curves
        // to show: with 5 samples now, the picture waits for 13.
        const int before = store.SampleCount();
        QTRY_VERIFY_WITH_TIMEOUT(store.SampleCount() >= before + 8, 60000);
        Shot(form_.get(), QStringLiteral("main-window-direct-reading"));
        Shot(form_->statusBar(), QStringLiteral("status-bar-live"));

        // "Comms Wizard" asks before it leaves the displays, then connect again for setup.
        Action("CommsWizard")->trigger();
        QTRY_VERIFY(Current<TSelection1>() != nullptr);
        form_->resize(1000, 700);
        // The displays are closed and the windows that hold wizard pages kept, since Connect()
        // needs the start page.
        for (QMdiSubWindow* child : form_->MdiArea()->subWindowList()) {
            if (dynamic_cast<WizardPage*>(child->widget()) == nullptr) {
                child->close();
            }
        }
        summary = Connect(sim.PortPath(), false);
        QVERIFY(summary != nullptr);
        summary->ChangeSetupButton()->click();
        // Burst sampling, so the burst page is part of the walk.
        auto* first = dynamic_cast<TSetup1*>(wizards_->CurrentPage());
        QVERIFY(first != nullptr);
        first->ClickMode(QStringLiteral("Burst"));
        int pages = 0;
        // The count goes up only after a click on Next, so the page that ends the walk is not in
        // it: the check below asks for at least five clicks. The limit of ten stops a wizard that
        // never reaches its end.
        for (auto* page = dynamic_cast<SetupWizardPage*>(wizards_->CurrentPage());
             page != nullptr && pages < 10; ++pages) {
            Shot(page, QStringLiteral("setup-") + Slug(page->windowTitle()));
            if (page->NextButton() == nullptr || !page->NextButton()->isVisible() ||
                page->NextButton()->text().contains(QStringLiteral("Finish"))) {
                break;
            }
            page->NextButton()->click();
            // The page just left may be deleted here, so `page` must not be used again until it is
            // fetched anew on the next line.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            page = dynamic_cast<SetupWizardPage*>(wizards_->CurrentPage());
        }
        QVERIFY2(pages >= 5, "the setup wizard shows its pages");
        QVERIFY2(errors_.isEmpty(), qPrintable(errors_.join(QLatin1Char('\n'))));
    }

    // A recorded cast on display, each kind of window on its own, the conversion page and
    // the About box.
    void filePagesAndDisplays() {
        const std::filesystem::path data = folders_.Data() / "harbour-cast.txt";
        test::WriteFileBytes(data, test::VeskCtdCastFile());
        Start({});
        fileAnswer_ = QString::fromStdString(data.string());
        Action("FileOpen1")->trigger();
        QVERIFY2(errors_.isEmpty(), qPrintable(errors_.join(QLatin1Char('\n'))));
        // Wizard pages are closed to leave the area to the displays.
        for (QMdiSubWindow* child : form_->MdiArea()->subWindowList()) {
            if (dynamic_cast<WizardPage*>(child->widget()) != nullptr) {
                child->close();
            }
        }
        // Has to follow the opening of the file, as the channels to pick are counted from the
        // store.
        const Displays d = OpenEveryKind();
        Arrange(d);
        Shot(form_.get(), QStringLiteral("main-window-file"));
        Shot(d.Simple, QStringLiteral("display-simple"));
        Shot(d.Scroll, QStringLiteral("display-scroll"));
        Shot(d.Last, QStringLiteral("display-last-data"));
        Shot(d.Graph, QStringLiteral("display-graph"));
        Shot(d.Profile, QStringLiteral("display-profile"));

        // "Modify File" on the cast: the "File Conversion" page.
        Action("FileRun1")->trigger();
        TSetup9* conversion = nullptr;
        for (QMdiSubWindow* child : form_->MdiArea()->subWindowList()) {
            if (auto* page = dynamic_cast<TSetup9*>(child->widget())) {
                conversion = page;
            }
        }
        QVERIFY(conversion != nullptr);
        Shot(conversion, QStringLiteral("file-conversion"));

        Action("HelpAbout1")->trigger();
        // The box is pictured and accepted within trigger(), through ShootAndAccept(). The name is
        // present only if every check in Shot() passed.
        QVERIFY(saved_.count(QStringLiteral("about-halvane")) == 1);
    }
};

// Makes the QApplication the windows need and runs the private slots on one object, which is why
// `saved_` carries over from test to test.
QTEST_MAIN(GuideScreenshotsTest)
#include "guide_screenshots_test.moc"
