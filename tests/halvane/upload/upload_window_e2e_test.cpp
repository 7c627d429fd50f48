// The upload window against halvane-sim on a pseudo-terminal, with the real Zmodem path
// (lrzsz's sz on the simulator's side): connect through the wizard pages, open "Upload
// Screen" from the summary page, upload two files with one "Select File Size" answer,
// get them with their header and text files (the same bytes halvane-cli receives),
// cancel a transfer half-way with the older file kept, and erase the memory.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QtTest>

#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "halvane/files/file_windows.h"
#include "halvane/main_form.h"
#include "halvane/program/program_windows.h"
#include "halvane/upload/upload_windows.h"
#include "halvane/wizards/com_port_page.h"
#include "halvane/wizards/communicate_page.h"
#include "halvane/wizards/start_page.h"
#include "halvane/wizards/summary_page.h"
#include "halvane/wizards/wizards.h"
#include "sim_process.h"
#include "support/temp_folder.h"

#ifdef HALVANE_TEST_XCB
#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>
#endif

using namespace halvane;
using namespace halvane::gui;
using halvane::test::TempFolder;
namespace fs = std::filesystem;

namespace {

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

QStringList FilesIn(const fs::path& folder) {
    QStringList names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        names << QString::fromStdString(e.path().filename().string());
    }
    names.sort();
    return names;
}

void SaveScreenshot(QWidget* widget, const QString& name) {
    const QString folder = QStringLiteral(HALVANE_ARTEFACTS);
    QDir().mkpath(folder);
    QWidget* frame = qobject_cast<QMdiSubWindow*>(widget->parentWidget()) ? widget->parentWidget() : widget;
    QVERIFY(frame->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
}

// Asks the main window to close the way a window manager's close button does. On X11 this
// is a WM_DELETE_WINDOW message to the window, which Qt drops while a modal window blocks
// it: the xcb run of this test guards that. Elsewhere the platform window's own close
// request, which skips that check (the offscreen tests look for modal windows instead).
void RequestCloseFromTheWindowSystem(QWidget* window) {
#ifdef HALVANE_TEST_XCB
    if (QGuiApplication::platformName() == QStringLiteral("xcb")) {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        QVERIFY(x11 != nullptr);
        xcb_connection_t* c = x11->connection();
        auto atom = [c](const char* name) {
            xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
                c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(strlen(name)), name), nullptr);
            const xcb_atom_t a = reply != nullptr ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
            free(reply);
            return a;
        };
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = static_cast<xcb_window_t>(window->winId());
        event.type = atom("WM_PROTOCOLS");
        event.data.data32[0] = atom("WM_DELETE_WINDOW");
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(c, 0, event.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
        xcb_flush(c);
        return;
    }
#endif
    QVERIFY(window->windowHandle() != nullptr);
    window->windowHandle()->close();
}

} // namespace

class UploadWindowEndToEndTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TempFolder> home_;
    ProgramFolders folders_;
    std::unique_ptr<TMainForm> form_;
    TWizards* wizards_ = nullptr;
    std::shared_ptr<UploadWindows> uploads_;
    std::shared_ptr<FileWindows> files_;
    std::deque<Answer> answers_;
    QStringList asked_;
    QStringList errors_;
    QStringList modalShown_;
    QPointer<TMDIUpload> window_;

    OperatorDialogs Dialogs() {
        OperatorDialogs d;
        d.ChooseFile = [](const FileDialogRequest&) { return QString(); };
        d.ShowError = [this](const QString& text) { errors_ << text; };
        d.ShowMessage = [this](const QString&, const QString& text) { errors_ << text; };
        d.Ask = [this](const QString&, const QString& text, Buttons) {
            asked_ << text;
            if (answers_.empty()) {
                return Answer::Cancel;
            }
            const Answer a = answers_.front();
            answers_.pop_front();
            return a;
        };
        d.RunModal = [this](QDialog& dialog) { return Accept(dialog); };
        d.OpenUrl = [](const QUrl&) { return true; };
        return d;
    }

    int Accept(QDialog& dialog) {
        modalShown_ << dialog.windowTitle();
        dialog.show();
        if (auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("OkButton"))) {
            ok->click();
        } else {
            dialog.accept();
        }
        return dialog.result();
    }

    FileWindowDialogs FileDialogs() {
        FileWindowDialogs d;
        d.ConfirmOverwrite = [this](const QString& q) {
            asked_ << q;
            return true;
        };
        d.ChooseSaveName = [](const QString&, const QString&) { return QString(); };
        d.ChooseBinaryFiles = [](const QString&) { return QStringList(); };
        d.ShowError = [this](const QString& text) { errors_ << text; };
        d.ShowMessage = [this](const QString&, const QString& text) { errors_ << text; };
        d.RunModal = [this](QDialog& dialog) { return Accept(dialog); };
        return d;
    }

    TMDIUpload* UploadWindow() const {
        for (QMdiSubWindow* child : form_->MdiArea()->subWindowList()) {
            if (auto* w = qobject_cast<QWidget*>(child->widget()); w && w->objectName() == "MDIUpload") {
                return static_cast<TMDIUpload*>(w);
            }
        }
        return nullptr;
    }

    void Select(TMDIUpload* w, const std::vector<int>& rows) {
        w->FileList()->clearSelection();
        for (const int r : rows) {
            w->FileList()->selectionModel()->select(w->FileList()->model()->index(r, 0),
                                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }

    // Starts the program on the simulator's port, connects through the wizard pages and
    // opens "Upload Screen" from the summary page.
    void ConnectAndOpenUploadScreen(const sim::testing::SimProcess& sim) {
        MainFormOptions options;
        options.Folders = folders_;
        options.NamedPorts = {sim.PortPath()};
        options.ScanPorts = false;
        options.StartDelayMs = 0;
        form_ = std::make_unique<TMainForm>(options);
        form_->SetDialogs(Dialogs());
        FileWindowOptions fileOptions;
        fileOptions.Dialogs = FileDialogs();
        const ProgramWindows windows = AddProgramWindows(*form_, folders_.Data(), fileOptions);
        wizards_ = windows.Wizards;
        files_ = windows.Files;
        uploads_ = windows.Uploads;
        form_->resize(1100, 760);
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        QTRY_VERIFY(form_->StartUpDone());

        // Start page, "Setup Com Port", "Communicate": the summary of the instrument.
        auto current = [this]() { return wizards_->CurrentPage(); };
        auto* start = dynamic_cast<TSelection1*>(current());
        QVERIFY(start != nullptr);
        start->CommunicateButton()->click();
        auto* setup = dynamic_cast<TCommunicate1*>(current());
        QVERIFY(setup != nullptr);
        setup->ClickPort(QString::fromStdString(sim.PortPath()));
        setup->ClickType(QStringLiteral("RS232"));
        setup->ClickBaud(QStringLiteral("19200"));
        setup->NextButton()->click();
        auto* communicate = dynamic_cast<TCommunicate2*>(current());
        QVERIFY(communicate != nullptr);
        communicate->NextButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(dynamic_cast<TSelection2*>(current()) != nullptr, 60000);
        auto* summary = dynamic_cast<TSelection2*>(current());

        // "Upload Screen" lists the files of the logger memory.
        summary->UploadButton()->click();
        window_ = UploadWindow();
        TMDIUpload* window = window_;
        QVERIFY(window != nullptr);
        QCOMPARE(window->FileList()->rowCount(), 40);
        QCOMPARE(window->FileList()->item(0, 0)->text(), QStringLiteral("FILE0001"));
        QVERIFY(!window->MemoryFitted()->text().isEmpty());
        if (QMdiSubWindow* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget())) {
            frame->resize(780, 480);
        }
        SaveScreenshot(window, QStringLiteral("upload-window-e2e"));
    }

private slots:
    void init() {
        home_ = std::make_unique<TempFolder>("halvane-upload-window");
        folders_.Root = home_->Path();
        qputenv("HALVANE_HOME", QByteArray::fromStdString(home_->Path().string()));
        QVERIFY(folders_.CreateMissing().empty());
        answers_.clear();
        asked_.clear();
        errors_.clear();
        modalShown_.clear();
        window_.clear();
    }
    void cleanup() {
        if (form_) {
            form_->close();
            form_.reset();
        }
        uploads_.reset();
        files_.reset();
        home_.reset();
    }

    void uploadsTranslatesCancelsAndErasesFromTheSummaryPage() {
        sim::testing::SimProcess sim(
            {HALVANE_SIM_PATH, "--family", "A", "--baud", "19200", "--logger-files", "40"});
        QVERIFY(!sim.PortPath().empty());

        ConnectAndOpenUploadScreen(sim);
        TMDIUpload* window = window_;
        QVERIFY(window != nullptr);
        // Two files with "Select Lines For All Files": one size answer for both.
        Select(window, {0, 1});
        window->TranslateSize()->button(1)->click();
        bool statusSeen = false;
        QTimer probe;
        probe.setInterval(25);
        connect(&probe, &QTimer::timeout, this, [&] {
            TProtocolStatus* status = window->ProtocolStatus();
            if (!statusSeen && status && status->isVisible() &&
                status->Figure("BytesReceived")->text().toLongLong() > 0) {
                statusSeen = true;
                SaveScreenshot(status, QStringLiteral("protocol-status-e2e"));
            }
        });
        probe.start();
        window->UploadButton()->click();
        probe.stop();
        QVERIFY(statusSeen);
        QCOMPARE(modalShown_.count(QStringLiteral("Select File Size")), 1);
        QVERIFY2(errors_.isEmpty(), qPrintable(errors_.join('\n')));
        TUploadComplete& complete = uploads_->CompletePage(*form_);
        QVERIFY(complete.isVisible());
        const fs::path day = complete.Folder();
        QCOMPARE(day.parent_path().parent_path(), folders_.Data());
        QCOMPARE(complete.SavedIn()->text(),
                 QStringLiteral("Data Saved in ") + QString::fromStdString(day.string()));
        QCOMPARE(FilesIn(day), (QStringList{"FILE0001.000", "FILE0001.BIN", "FILE0001.HDR", "FILE0002.000",
                                            "FILE0002.BIN", "FILE0002.HDR"}));
        QCOMPARE(QString::number(fs::file_size(day / "FILE0001.BIN")),
                 window->FileList()->item(0, 1)->text());
        QCOMPARE(QString::number(fs::file_size(day / "FILE0002.BIN")),
                 window->FileList()->item(1, 1)->text());
        QVERIFY(ReadBytes(day / "FILE0002.000").find("File Name :\tFILE0002") != std::string::npos);
        complete.OkButton()->click();

        // Again: one "Yes to All" answers for both files, which are received anew.
        const std::string bin1 = ReadBytes(day / "FILE0001.BIN");
        answers_ = {Answer::YesToAll};
        asked_.clear();
        window->UploadButton()->click();
        QCOMPARE(asked_.filter(QStringLiteral("Do you really want to overwrite file")).size(), 1);
        QVERIFY2(errors_.isEmpty(), qPrintable(errors_.join('\n')));
        QVERIFY(complete.isVisible());
        QVERIFY(ReadBytes(day / "FILE0001.BIN") == bin1);
        QVERIFY(!fs::exists(day / "FILE0001.BAK"));
        complete.OkButton()->click();

        // The last file over an older local one: "Cancel" half-way keeps the older file
        // and leaves nothing of the new one.
        std::ofstream(day / "FILE0040.BIN", std::ios::binary) << "OLDER";
        answers_ = {Answer::Yes}; // overwrite (the old file would become FILE0040.BAK)
        Select(window, {39});     // about 21 KB: three 8 KB blocks
        bool cancelled = false;
        connect(&probe, &QTimer::timeout, this, [&] {
            TProtocolStatus* status = window->ProtocolStatus();
            if (!cancelled && status && status->isVisible() &&
                status->Figure("BytesReceived")->text().toLongLong() > 0) {
                cancelled = true;
                status->CancelButton()->click();
            }
        });
        probe.start();
        window->UploadButton()->click();
        probe.stop();
        QVERIFY(cancelled);
        QVERIFY(!complete.isVisible());
        QVERIFY2(errors_.isEmpty(), qPrintable(errors_.join('\n')));
        QCOMPARE(ReadBytes(day / "FILE0040.BIN"), std::string("OLDER"));
        QVERIFY(!fs::exists(day / "FILE0040.BIN.part"));
        QVERIFY(!fs::exists(day / "FILE0040.BAK"));
        QVERIFY(!form_->Operations().AbortRequested());

        // The instrument is back at its prompt: the file comes whole at the next try, and
        // "Yes" keeps the older one as FILE0040.BAK.
        answers_ = {Answer::Yes};
        window->UploadButton()->click();
        QVERIFY2(errors_.isEmpty(),
                 qPrintable(errors_.join('\n') + QStringLiteral(" / ") + form_->PanelText(0)));
        QVERIFY(complete.isVisible());
        QCOMPARE(ReadBytes(day / "FILE0040.BAK"), std::string("OLDER"));
        QCOMPARE(QString::number(fs::file_size(day / "FILE0040.BIN")),
                 window->FileList()->item(39, 1)->text());
        complete.OkButton()->click();

        // "Erase Memory": both confirmations name what is lost, then the memory is read
        // again: the window goes with its frame and the summary shows the new figures.
        auto* summary = dynamic_cast<TSelection2*>(wizards_->CurrentPage());
        QVERIFY(summary != nullptr);
        const QString memoryBefore = summary->Line(QStringLiteral("memory"))->text();
        answers_ = {Answer::Yes, Answer::Yes};
        asked_.clear();
        QPointer<TMDIUpload> guarded(window);
        QPointer<QMdiSubWindow> frame(qobject_cast<QMdiSubWindow*>(window->parentWidget()));
        QVERIFY(!frame.isNull());
        window->EraseButton()->click();
        QCOMPARE(asked_.size(), 2);
        QVERIFY2(asked_[0].startsWith("Erase all 40 files (") &&
                     asked_[0].endsWith(" bytes) from the instrument's memory?"),
                 qPrintable(asked_[0]));
        QVERIFY2(asked_[1].startsWith("The 40 files (") && asked_[1].endsWith("Erase them now?"),
                 qPrintable(asked_[1]));
        QVERIFY2(errors_.isEmpty(), qPrintable(errors_.join('\n')));
        QCOMPARE(form_->State().Instrument.Config.FileCount, 0);
        QTRY_VERIFY(guarded.isNull());
        QTRY_VERIFY(frame.isNull());
        QTRY_VERIFY(summary->Line(QStringLiteral("memory"))->text() != memoryBefore);
        SaveScreenshot(form_.get(), QStringLiteral("upload-after-erase-e2e"));

        // halvane-cli receives the same bytes for the same files (the memory was erased,
        // so compare with what the window stored against a fresh simulator).
        form_->close();
        form_.reset();
        sim::testing::SimProcess fresh(
            {HALVANE_SIM_PATH, "--family", "A", "--baud", "115200", "--logger-files", "40"});
        TempFolder cliHome("halvane-upload-window-cli");
        QProcess cli;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HALVANE_HOME", QString::fromStdString(cliHome.Path().string()));
        cli.setProcessEnvironment(env);
        cli.start(QStringLiteral(HALVANE_CLI_PATH),
                  {"upload", "--files", "1,2", "--port", QString::fromStdString(fresh.PortPath()), "--baud",
                   "115200"});
        QVERIFY(cli.waitForFinished(120000));
        QCOMPARE(cli.exitCode(), 0);
        const fs::path cliDay = cliHome.Path() / "Data" / day.parent_path().filename() / day.filename();
        for (const char* name : {"FILE0001.BIN", "FILE0001.HDR", "FILE0002.BIN", "FILE0002.HDR"}) {
            QVERIFY2(ReadBytes(cliDay / name) == ReadBytes(day / name), name);
        }
    }

    // Closing the main window as the window manager does while a file arrives: the operator
    // is asked; "No" lets the upload go on, "Yes" stops it with the partial file removed and
    // the program closes.
    void closingTheProgramDuringATransferAsksThenRemovesThePartialFile() {
        sim::testing::SimProcess sim(
            {HALVANE_SIM_PATH, "--family", "A", "--baud", "19200", "--logger-files", "40"});
        QVERIFY(!sim.PortPath().empty());
        ConnectAndOpenUploadScreen(sim);
        TMDIUpload* window = window_;
        QVERIFY(window != nullptr);
        Select(window, {38, 39}); // about 21 KB each: three 8 KB blocks
        answers_ = {Answer::No, Answer::Yes};
        asked_.clear();
        qint64 bytesAtNo = -1;
        qint64 bytesAfterNo = -1;
        bool yesGiven = false;
        QTimer probe;
        probe.setInterval(25);
        connect(&probe, &QTimer::timeout, this, [&] {
            TProtocolStatus* status = window->ProtocolStatus();
            if (status == nullptr || !status->isVisible() || yesGiven) {
                return;
            }
            const qint64 bytes = status->Figure("BytesReceived")->text().toLongLong();
            if (bytesAtNo < 0 && bytes > 0) {
                bytesAtNo = bytes;
                RequestCloseFromTheWindowSystem(form_.get()); // answered "No"
            } else if (bytesAtNo >= 0 && bytes > bytesAtNo) {
                bytesAfterNo = bytes;
                yesGiven = true;
                RequestCloseFromTheWindowSystem(form_.get()); // answered "Yes"
            }
        });
        probe.start();
        QElapsedTimer stopping;
        connect(&probe, &QTimer::timeout, this, [&] {
            if (yesGiven && !stopping.isValid()) {
                stopping.start();
            }
        });
        window->UploadButton()->click();
        probe.stop();
        QVERIFY2(yesGiven, qPrintable(asked_.join('\n')));
        QVERIFY(bytesAfterNo > bytesAtNo); // "No" left the transfer running
        QCOMPARE(asked_, (QStringList{"Stop the upload (file 1 of 2) and exit?",
                                      "Stop the upload (file 1 of 2) and exit?"}));
        QTRY_VERIFY(!form_->isVisible()); // closed once the upload had unwound
        QVERIFY(stopping.elapsed() < 10000);
        const fs::path day = uploads_->State().UploadFolder;
        QCOMPARE(day.parent_path().parent_path(), folders_.Data());
        QCOMPARE(FilesIn(day), QStringList());
        QCOMPARE(form_->State().Instrument.Link.TransferInProgress, 0);
        QVERIFY(uploads_->CompletePage(*form_).isHidden());
    }
};

QTEST_MAIN(UploadWindowEndToEndTest)
#include "upload_window_e2e_test.moc"
