// The upload window on Qt's offscreen platform with an instrument played by the test:
// the file table and its panels, the refusals before anything is sent, "Protocol Status"
// and its Cancel, the completion page only after a full success, closing during an
// upload, and the erase.
#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QRadioButton>
#include <QtTest>

#include <memory>

#include "app/upload_window_rules.h"
#include "halvane/upload/upload_complete.h"
#include "halvane/upload/upload_window.h"
#include "support/agreeing_translate_questions.h"
#include "support/recording_ui.h"

using namespace halvane;
using namespace halvane::gui;

namespace {

// QVERIFY returns from the function it stands in, so a picture that cannot be saved marks the test
// as failed while the calling test still runs on. HALVANE_ARTEFACTS has to be a string literal
// from the build, because QStringLiteral takes nothing else.
void SaveScreenshot(QWidget* widget, const QString& name) {
    const QString folder = QStringLiteral(HALVANE_ARTEFACTS);
    QDir().mkpath(folder);
    QVERIFY(widget->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
}

// Plays the instrument: each selected file arrives in `steps` pieces, one every 20 ms of
// real time (the window's event loop runs meanwhile), unless a stop is requested.
class PlayedInstrument final : public UploadInstrument {
public:
    // Handed out by reference through Config(), so what the window writes to the file table lands
    // here, where the tests read it back.
    TInstrumentConfig config;
    // Records the errors Upload shows itself. Those the window raises go to the fixture's errors_
    // instead.
    test::RecordingUi ui;
    bool tableUnread = false;
    // With 1 the half-way point steps / 2 would be 0, which the piece counter never equals, so
    // midTransfer would not run.
    int steps = 10;
    std::uint64_t fileSize = 4096;
    bool failTransfers = false;
    bool failTranslations = false;
    int uploads = 0;
    std::set<int> lastSelected;
    std::string lastPrefix;
    int stopRequests = 0;
    // Stays set until ClearStopRequest. Upload does not reset it, so a request left over would end
    // the next upload at its first file without a single piece.
    bool stop = false;
    std::function<void()> midTransfer; // runs once, half-way through the first file
    std::function<void()> afterStep;   // after each piece of every file
    EraseResult eraseResult;
    int erases = 0;

    TInstrumentConfig& Config() override { return config; }
    bool FileTableUnread() const override { return tableUnread; }
    Ui& Operator() override { return ui; }

    // Runs on the caller's thread and returns after the last file or a stop. QTest::qWait spins a
    // nested event loop, which is how clicks, timers and RequestStop get in meanwhile. The
    // observer hears, per file, OnFileStarting, the pieces, OnTransferEnded and OnFileDone, and
    // after the last file OnUploadFinished.
    UploadResult Upload(const std::vector<UploadListRow>& rows, const std::set<int>& selected,
                        UploadState& state, UploadQuestions&, TranslateQuestions&,
                        UploadObserver& observer) override {
        ++uploads;
        lastSelected = selected;
        lastPrefix = state.FilePrefix;
        UploadResult result;
        // The two folder names are fixed. With the state's /data they give /data/41237/15122026,
        // the path the tests expect back.
        result.folder = state.DataFolder / "41237" / "15122026";
        // The set yields each row once in ascending order. Every value is used as an index into
        // rows without a range check, so it has to come from the same table.
        for (const int p : selected) {
            UploadFileReport report;
            report.row = p;
            report.entryName = rows[static_cast<std::size_t>(p)].name;
            // The first four characters of the entry name give way to the prefix: FILE0003 with
            // SITE becomes SITE0003.BIN, and FILE2 with FILE becomes FILE2.BIN. substr throws
            // std::out_of_range for a name shorter than four characters.
            report.file = result.folder / (state.FilePrefix + report.entryName.substr(4) + ".BIN");
            observer.OnFileStarting(report);
            // The stop flag is looked at before a piece, so a request that arrives during the wait
            // still lets that piece report its progress.
            for (int s = 1; s <= steps && !stop; ++s) {
                QTest::qWait(20);
                // Multiplying before dividing keeps the rounding small and the last piece exact:
                // of 4096 bytes in 10 steps the first piece reports 409, the fifth 2048 and the
                // tenth 4096.
                observer.OnProgress(
                    fileSize * static_cast<std::uint64_t>(s) / static_cast<std::uint64_t>(steps), fileSize);
                // One error per file, at its second piece. That is before the half-way callback at
                // piece 5 of 10, which can therefore already read it in the status window.
                if (s == 2) {
                    observer.OnTransmissionErrors(1);
                }
                if (afterStep) {
                    afterStep();
                }
                // The callback is moved out and the member cleared before the call, because the
                // next file reaches the same step too. The explicit nullptr matters: a moved-from
                // std::function is not guaranteed to be empty.
                if (s == steps / 2 && midTransfer) {
                    auto once = std::move(midTransfer);
                    midTransfer = nullptr;
                    once();
                }
            }
            // The condition groups as (stop || failTransfers). A stop that arrives during the very
            // last piece therefore also counts the file as failed, although all its bytes were
            // reported.
            report.status = stop || failTransfers ? UploadFileReport::Status::TransferFailed
                                                  : UploadFileReport::Status::Received;
            observer.OnTransferEnded(report);
            // A file that did not arrive gets no translation, so its report leaves that field as
            // it was created.
            if (report.status == UploadFileReport::Status::Received) {
                TranslateResult translation;
                translation.outcome =
                    failTranslations ? TranslateOutcome::Failed : TranslateOutcome::Completed;
                report.translation = translation;
            }
            // Sent after the translation has been filled in. OnTransferEnded above got the same
            // report without it.
            observer.OnFileDone(report);
            result.files.push_back(report);
            // Counts failed transfers and not failed translations. With failTranslations alone it
            // stays 0, and the window has to find the failure in the reports.
            if (report.status != UploadFileReport::Status::Received) {
                ++result.failedFiles;
            }
            // Leaves before OnUploadFinished, so after a stop the observer gets no closing call
            // and the caller learns of it from the Cancelled outcome. The rows still waiting get
            // no report at all.
            if (stop) {
                result.outcome = UploadOutcome::Cancelled;
                return result;
            }
        }
        // Completed means that every selected row was gone through. Failed files show in
        // failedFiles and in the reports, not in the outcome.
        result.outcome = UploadOutcome::Completed;
        // A false return means the observer did not take over the closing notice, so it is shown
        // here and ends up in the recording UI.
        if (!observer.OnUploadFinished(result)) {
            ui.ShowError(result.failedFiles == 0 ? "complete" : "Upload incomplete");
        }
        return result;
    }

    // Plays back the eraseResult the test prepared. Without confirmation it returns at once, with
    // no progress call and unchanged memory figures.
    EraseResult Erase(EraseProgress& progress) override {
        ++erases;
        if (eraseResult.confirmed) {
            progress.OnEraseStarted(EraseProgressIntervalMs(config.MemoryUsed));
            // Keeps the event loop running for 100 ms, which gives the window's progress bar time
            // to move and the erase test time to sample it.
            QTest::qWait(100);
            // Set before OnEraseFinished, so a handler that reads the configuration there already
            // finds the new figure.
            config.MemoryFree = config.MemoryTotal;
            progress.OnEraseFinished();
        }
        return eraseResult;
    }

    // Raises the flag and returns. The loop in Upload notices it before its next piece, which
    // allows this to be called from inside an observer callback or an event handler.
    void RequestStop() override {
        ++stopRequests;
        stop = true;
    }
    // stopRequests is left alone, so a test can still count the requests after the flag is down.
    void ClearStopRequest() override { stop = false; }
};

// Keeps FileCount equal to the size of the table; entries added any other way would have to do the
// same.
void AddEntry(TInstrumentConfig& config, const std::string& name, const std::string& site,
              const std::string& size) {
    FileTableEntry e;
    e.FileName = name;
    e.SiteInfo = site;
    e.FileDate = "14/12/2026";
    e.FileTime = "09:30:00";
    e.FileSize = size;
    config.FileTable.push_back(e);
    config.FileCount = static_cast<int>(config.FileTable.size());
}

} // namespace

// Qt Test runs init and cleanup around each test function, and around each row of the data-driven
// ones, so every run starts with a fresh instrument, state and record. The services given to the
// window write into these members.
class UploadWindowTest : public QObject {
    Q_OBJECT

private:
    std::shared_ptr<PlayedInstrument> instrument_;
    // Owned here and passed to the window as a raw pointer, so it has to outlive the window.
    // cleanup deletes the window first, and init replaces the state afterwards.
    std::unique_ptr<UploadState> state_;
    QStringList errors_;
    QStringList statusTexts_;
    std::vector<std::filesystem::path> completed_;
    std::vector<bool> runningLog_;
    // Becomes null by itself when the window is destroyed. The closing tests rely on that to see
    // that it is gone, and cleanup to avoid deleting it twice.
    QPointer<TMDIUpload> window_;

    // Creates, shows and fills the window. Changes to the instrument's configuration that the
    // table should show have to be made before this call.
    TMDIUpload* MakeWindow(bool withState = true) {
        UploadWindowServices s;
        s.Instrument = instrument_;
        s.State = withState ? state_.get() : nullptr;
        s.MakeTranslateQuestions = [] { return std::make_unique<test::AgreeingTranslateQuestions>(); };
        s.ShowError = [this](const QString& text) { errors_ << text; };
        s.SetStatus = [this](int, const QString& text) { statusTexts_ << text; };
        s.ShowComplete = [this](const std::filesystem::path& folder) { completed_.push_back(folder); };
        s.Running = [this](bool running) { runningLog_.push_back(running); };
        // The QPointer does not own the window: either it frees itself after closing or cleanup
        // deletes it.
        window_ = new TMDIUpload(std::move(s));
        window_->resize(760, 470);
        window_->show();
        window_->ShowFileTable();
        return window_;
    }

    // Replaces the current selection. Each row is then added with the Select flag, which keeps the
    // earlier ones, and the Rows flag widens the index in column 0 to the whole row.
    void Select(const std::vector<int>& rows) {
        window_->FileList()->clearSelection();
        for (const int r : rows) {
            window_->FileList()->selectionModel()->select(window_->FileList()->model()->index(r, 0),
                                                          QItemSelectionModel::Select |
                                                              QItemSelectionModel::Rows);
        }
    }

private slots:
    // The three entries cover a named file, an unnamed one that the window has to number, and one
    // without site information.
    void init() {
        instrument_ = std::make_shared<PlayedInstrument>();
        AddEntry(instrument_->config, "FILE0003", "North Sea", "4096");
        AddEntry(instrument_->config, "UNNAMED", "Harbour", "2048");
        AddEntry(instrument_->config, "FILE0001", "", "8192");
        instrument_->config.MemoryFree = 512000000;
        instrument_->config.MemoryTotal = 512226304;
        state_ = std::make_unique<UploadState>(std::filesystem::path("/data"));
        errors_.clear();
        statusTexts_.clear();
        completed_.clear();
        runningLog_.clear();
    }
    // Also runs after a failed test, so no window is left over for the next one. Deleting is
    // harmless when the window has already freed itself, since the pointer is null then.
    void cleanup() {
        delete window_.data();
        instrument_.reset();
    }

    void listsTheFileTableWithSiteInformationOfTheFocusedRow() {
        TMDIUpload* w = MakeWindow();
        QCOMPARE(w->windowTitle(), QStringLiteral("Upload Screen"));
        QTableWidget* list = w->FileList();
        QCOMPARE(list->columnCount(), 4);
        QCOMPARE(list->horizontalHeaderItem(0)->text(), QStringLiteral("File Name"));
        QCOMPARE(list->horizontalHeaderItem(1)->text(), QStringLiteral("File Size"));
        QCOMPARE(list->horizontalHeaderItem(2)->text(), QStringLiteral("File Date"));
        QCOMPARE(list->horizontalHeaderItem(3)->text(), QStringLiteral("File Time"));
        QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);
        QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
        QVERIFY(list->showGrid());
        QCOMPARE(list->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(list->rowCount(), 3);
        // The unnamed second of three entries is numbered downwards: FILE2.
        QCOMPARE(list->item(1, 0)->text(), QStringLiteral("FILE2"));
        // The number given to the unnamed entry is written back to the instrument's table and not
        // just displayed.
        QCOMPARE(instrument_->config.FileTable[1].FileName, std::string("FILE2"));
        QCOMPARE(list->item(0, 1)->text(), QStringLiteral("4096"));
        QCOMPARE(w->MemoryFree()->text(), QStringLiteral("512000000"));
        QCOMPARE(w->MemoryFitted()->text(), QStringLiteral("512226304"));

        QCOMPARE(w->SiteInformation()->text(), QString());
        // The click goes to the viewport because visualItemRect returns viewport coordinates. It
        // hits column 2, which shows that any cell of a row can bring up its site information.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(1, 2)).center());
        QCOMPARE(w->SiteInformation()->text(), QStringLiteral("Harbour"));
        // With Control held, row 0 joins row 1 in the selection and takes the focus, so the site
        // text changes while two rows stay selected.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          list->visualItemRect(list->item(0, 0)).center());
        QCOMPARE(w->SiteInformation()->text(), QStringLiteral("North Sea"));
        QCOMPARE(list->selectionModel()->selectedRows().size(), 2); // whole rows, several at once

        // "File Prefix" starts as FILE and takes at most 20 characters.
        QCOMPARE(w->FilePrefix()->text(), QStringLiteral("FILE"));
        // Without clearing, the typed letters would join the FILE already there. Of the 26 letters
        // typed 20 stay, the last being T.
        w->FilePrefix()->clear();
        QTest::keyClicks(w->FilePrefix(), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
        QCOMPARE(w->FilePrefix()->text(), QStringLiteral("ABCDEFGHIJKLMNOPQRST"));

        // "Translate File Size": item 0 first; a click is remembered for the translations.
        QCOMPARE(w->TranslateSize()->checkedId(), 0);
        QCOMPARE(w->TranslateSize()->button(1)->text(), QStringLiteral("Select Lines For All Files"));
        w->TranslateSize()->button(2)->click();
        QCOMPARE(state_->Translate.sizeChoice, 2);
        SaveScreenshot(w, QStringLiteral("upload-window"));
    }

    // Each row departs in one respect from an upload that would go ahead. An empty error means the
    // click is ignored without a message; the other texts are compared as beginnings.
    void refusesBeforeAnythingIsSent_data() {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<bool>("select");
        QTest::addColumn<int>("directReadingOnly");
        QTest::addColumn<bool>("tableUnread");
        QTest::addColumn<QString>("error");
        QTest::newRow("nothing highlighted") << "FILE" << false << 0 << false << QString();
        QTest::newRow("path in the prefix") << "A/B" << true << 0 << false << "File Prefix cannot be used: ";
        QTest::newRow("command separator") << "SITE;" << true << 0 << false << "File Prefix cannot be used: ";
        QTest::newRow("direct reading")
            << "FILE" << true << 1 << false << "This instrument is direct reading only";
        QTest::newRow("table not read")
            << "FILE" << true << 0 << true << "The instrument's file table could not";
    }
    void refusesBeforeAnythingIsSent() {
        QFETCH(QString, prefix);
        QFETCH(bool, select);
        QFETCH(int, directReadingOnly);
        QFETCH(bool, tableUnread);
        QFETCH(QString, error);
        // Both instrument settings are made before MakeWindow, so they already hold when the
        // window is built and filled.
        instrument_->config.DirectReadingOnly = directReadingOnly;
        instrument_->tableUnread = tableUnread;
        TMDIUpload* w = MakeWindow();
        w->FilePrefix()->setText(prefix);
        if (select) {
            Select({0});
        }
        w->UploadButton()->click();
        // The refusal has to come before the instrument is asked for anything, so Upload must not
        // have been entered.
        QCOMPARE(instrument_->uploads, 0);
        if (error.isEmpty()) {
            QVERIFY(errors_.isEmpty());
        } else {
            QCOMPARE(errors_.size(), 1);
            QVERIFY2(errors_.front().startsWith(error), qPrintable(errors_.front()));
        }
        QVERIFY(w->UploadButton()->isEnabled());
    }

    void withoutAnUploadStateTheWindowRefusesToUploadInsteadOfFailing() {
        TMDIUpload* w = MakeWindow(false);
        // The "Translate File Size" choice has nowhere to go and is simply not kept.
        qobject_cast<QRadioButton*>(w->TranslateSize()->button(2))->click();
        Select({0});
        // Called directly and not through the button, so the refusal is shown to sit in the upload
        // itself.
        w->UploadFiles();
        QCOMPARE(instrument_->uploads, 0);
        QCOMPARE(errors_.size(), 1);
        QVERIFY(errors_[0].contains(QStringLiteral("no upload folder")));
        QVERIFY(!w->Running());
        QVERIFY(w->UploadButton()->isEnabled());
    }

    // click() returns after the whole upload has run, so the callbacks below may capture locals by
    // reference, and the checks after the click see the final state.
    void uploadShowsProtocolStatusThenTheCompletionPage() {
        TMDIUpload* w = MakeWindow();
        w->FilePrefix()->setText(QStringLiteral("SITE"));
        Select({0, 2});
        QString fileShown;
        QString errorsShown;
        bool buttonEnabledDuring = true;
        bool statusModal = true;
        int ticks = 0;
        QStringList positions; // where the upload stood after each piece
        // Runs after all 20 pieces, before midTransfer where both fall on the same piece.
        instrument_->afterStep = [&] {
            TProtocolStatus* status = w->ProtocolStatus();
            positions << status->Figure("FileOf")->text() + QStringLiteral(": ") +
                             status->Figure("OverallBytes")->text();
        };
        // Runs at piece 5 of 10 of the first file, where 4096 * 5 / 10 = 2048 bytes are in. A
        // QVERIFY that fails here leaves the lambda and not the test, but it still keeps a null
        // status from being used.
        instrument_->midTransfer = [&] {
            TProtocolStatus* status = w->ProtocolStatus();
            QVERIFY(status != nullptr && status->isVisible());
            // Nothing modal: the main window's close request must get through.
            statusModal = status->isModal() || QGuiApplication::modalWindow() != nullptr;
            fileShown = status->Figure("FileName")->text();
            errorsShown = status->Figure("Errors")->text();
            buttonEnabledDuring = w->UploadButton()->isEnabled();
            QCOMPARE(status->Figure("TotalBytes")->text(), QStringLiteral("4096"));
            QCOMPARE(status->Figure("BytesReceived")->text(), QStringLiteral("2048"));
            // The bar follows the current file: 2048 of 4096 bytes is 50 percent, whereas 2048 of
            // the overall 12288 would be about 16.
            QVERIFY(w->ProgressBar()->value() == 50);
            SaveScreenshot(status, QStringLiteral("upload-protocol-status"));
        };
        QTimer clock; // the program keeps handling its events during the transfer
        connect(&clock, &QTimer::timeout, this, [&] { ++ticks; });
        clock.start(10);
        w->UploadButton()->click();
        clock.stop();

        QCOMPARE(instrument_->uploads, 1);
        QCOMPARE(instrument_->lastSelected, (std::set<int>{0, 2}));
        QCOMPARE(instrument_->lastPrefix, std::string("SITE"));
        QCOMPARE(fileShown, QStringLiteral("SITE0003.BIN"));
        QCOMPARE(errorsShown, QStringLiteral("1"));
        QVERIFY(!statusModal);
        // Rows 0 and 2 are 4096 and 8192 bytes in the file table; the played instrument
        // sends 4096 of each. The first file's bytes stay counted during the second.
        QCOMPARE(positions.size(), 20);
        // 409 is the first tenth of 4096 rounded down, and 12288 is the sum of the two table
        // sizes, 4096 + 8192.
        QCOMPARE(positions.first(), QStringLiteral("file 1 of 2: 409 of 12288 bytes"));
        QCOMPARE(positions.at(9), QStringLiteral("file 1 of 2: 4096 of 12288 bytes"));
        // The first piece of the second file: 4096 bytes kept from the first plus 409.
        QCOMPARE(positions.at(10), QStringLiteral("file 2 of 2: 4505 of 12288 bytes"));
        QCOMPARE(positions.last(), QStringLiteral("file 2 of 2: 8192 of 12288 bytes"));
        QVERIFY(!buttonEnabledDuring);
        // Twenty pieces of 20 ms take about 400 ms, room for some 40 ticks of 10 ms. The low bound
        // leaves slack for a slow machine.
        QVERIFY(ticks > 5);
        QVERIFY(w->ProtocolStatus() == nullptr);
        QVERIFY(w->UploadButton()->isEnabled());
        QCOMPARE(completed_.size(), std::size_t(1));
        QCOMPARE(completed_.front(), std::filesystem::path("/data/41237/15122026"));
        QVERIFY(errors_.isEmpty());
        // Running is reported exactly once at the start and once at the end, in that order.
        QCOMPARE(runningLog_, (std::vector<bool>{true, false}));
    }

    void failuresNeverEndWithTheCompletionPage_data() {
        QTest::addColumn<bool>("failTransfer");
        QTest::addColumn<bool>("failTranslation");
        QTest::addColumn<QString>("error");
        QTest::newRow("transfer") << true << false << "Upload incomplete";
        QTest::newRow("translation") << false << true
                                     << "Upload incomplete: the translation of 1 file failed";
    }
    void failuresNeverEndWithTheCompletionPage() {
        QFETCH(bool, failTransfer);
        QFETCH(bool, failTranslation);
        QFETCH(QString, error);
        // Two pieces are enough here and keep each row short.
        instrument_->steps = 2;
        instrument_->failTransfers = failTransfer;
        instrument_->failTranslations = failTranslation;
        TMDIUpload* w = MakeWindow();
        Select({0});
        w->UploadButton()->click();
        QVERIFY(completed_.empty());
        // A failure may be announced by the window or by the instrument's own UI. Joining both
        // lists lets the size check below demand exactly one notice, wherever it came from.
        const QStringList shown = errors_ + [this] {
            QStringList ui;
            for (const auto& e : instrument_->ui.Errors()) {
                ui << QString::fromStdString(e);
            }
            return ui;
        }();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.front().startsWith(error), qPrintable(shown.front()));
        QVERIFY(w->UploadButton()->isEnabled());
    }

    void cancelInProtocolStatusEndsTheUploadWithoutNotices() {
        TMDIUpload* w = MakeWindow();
        Select({0, 1, 2});
        // Cancel is clicked half-way through the first of three files, so the other two never
        // start.
        instrument_->midTransfer = [&] { w->ProtocolStatus()->CancelButton()->click(); };
        w->UploadButton()->click();
        QCOMPARE(instrument_->stopRequests, 1);
        QVERIFY(!instrument_->stop); // the request does not outlive the upload
        QVERIFY(completed_.empty());
        QVERIFY(errors_.isEmpty());
        QVERIFY(instrument_->ui.Errors().empty());
        QCOMPARE(w->ProgressBar()->value(), 0);
        QVERIFY(w->UploadButton()->isEnabled());
    }

    void closingTheWindowDuringAnUploadWaitsForItsEnd() {
        TMDIUpload* w = MakeWindow();
        Select({0});
        bool stillThereAfterClose = false;
        // The close request arrives while Upload is still on the call stack and holds references
        // to the window's objects. Freeing the window at this point would leave them dangling, so
        // it has to stay until the upload returns.
        instrument_->midTransfer = [&] {
            w->close();
            stillThereAfterClose = !window_.isNull() && w->isVisible();
        };
        w->UploadButton()->click();
        QVERIFY(stillThereAfterClose);
        QCOMPARE(instrument_->stopRequests, 1);
        QVERIFY(completed_.empty());
        QTRY_VERIFY(window_.isNull()); // closed (and freed) once the upload unwound
    }

    // The result describes an erase whose write and read steps both ran and completed, the case in
    // which the window reports success and closes.
    void eraseRefreshesTheFiguresAndClosesTheWindow() {
        instrument_->eraseResult.confirmed = true;
        instrument_->eraseResult.write.ran = true;
        instrument_->eraseResult.write.completed = true;
        instrument_->eraseResult.read.ran = true;
        instrument_->eraseResult.read.completed = true;
        // Set before the erase because Erase derives the interval it passes to OnEraseStarted from
        // this figure.
        instrument_->config.MemoryUsed = 18300 * 10;
        TMDIUpload* w = MakeWindow();
        int barMoves = 0;
        QTimer watch;
        // Samples the bar every 20 ms during the 100 ms erase; one sample above zero is enough for
        // the check below.
        connect(&watch, &QTimer::timeout, this, [&] { barMoves += w->ProgressBar()->value() > 0 ? 1 : 0; });
        watch.start(20);
        w->EraseButton()->click();
        // Has to stop before QTRY_VERIFY runs events again, because the callback uses w and the
        // window is freed there.
        watch.stop();
        QCOMPARE(instrument_->erases, 1);
        QVERIFY(barMoves > 0);
        QVERIFY(errors_.isEmpty());
        QVERIFY(statusTexts_.contains(QStringLiteral("Memory erased")));
        QTRY_VERIFY(window_.isNull());
    }

    void eraseThatWasNotAcknowledgedSaysSo() {
        instrument_->eraseResult.confirmed = true; // write.ran stays false
        TMDIUpload* w = MakeWindow();
        w->EraseButton()->click();
        // Comparing the whole list also rules out a second message.
        QCOMPARE(errors_, QStringList{QStringLiteral("The instrument did not acknowledge the erase")});
    }

    void completionPageNamesTheFolderAndOpensIt() {
        QList<QUrl> opened;
        bool canOpen = true;
        // The opener captures canOpen by reference, so changing it later makes the same page meet
        // a folder that does not open.
        TUploadComplete page(nullptr, [&](const QUrl& url) {
            opened << url;
            return canOpen;
        });
        page.ShowFor(std::filesystem::path("/data/41237/15122026"));
        QVERIFY(page.isVisible());
        QVERIFY(page.windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(page.SavedIn()->text(), QStringLiteral("Data Saved in /data/41237/15122026"));
        page.OpenFolderButton()->click();
        QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/data/41237/15122026"))});
        SaveScreenshot(&page, QStringLiteral("upload-complete"));
        canOpen = false;
        page.OpenFolderButton()->click();
        // isVisible is true only while the page itself is shown, so this is checked before OK
        // closes it.
        QVERIFY(page.findChild<QLabel*>(QStringLiteral("OpenProblem"))->isVisible());
        page.OkButton()->click();
        QVERIFY(!page.isVisible());
    }
};

// Creates the QApplication the widgets need and runs the private slots. The .moc include has to
// follow because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(UploadWindowTest)
#include "upload_window_test.moc"
