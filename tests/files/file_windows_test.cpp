// The file windows with real widgets on Qt's offscreen platform: the translation dialogs,
// a translation of several files with progress and Cancel, and the "File Conversion"
// page, against files made by the project's generators in a temporary program folder.
#include <QDir>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <sstream>
#include <thread>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include "app/translate_dialog_rules.h"
#include "cli/translate_commands.h"
#include "halvane/files/dialog_translate_questions.h"
#include "halvane/files/file_windows.h"
#include "support/agreeing_translate_questions.h"
#include "support/crlf_lines.h"
#include "support/file_bytes.h"
#include "support/recording_status.h"
#include "support/special_files.h"
#include "support/temp_folder.h"
#include "translate/logged_file_generator.h"
#include "translate/output_names.h"

using namespace halvane;
using gui::FileWindows;

namespace {

// A cast from 0.2 dbar down by 0.1 dbar a record and back up again.
std::vector<LoggedRecord> Cast(int records) {
    std::vector<LoggedRecord> out;
    for (int i = 0; i < records; ++i) {
        // The turning point. With 7 records half is 3, so the depths are 0.2, 0.3, 0.4, 0.5 and
        // then 0.5, 0.4, 0.3: an odd count repeats the deepest value and an even one reaches it
        // once.
        const int half = records / 2;
        const double depth = 0.2 + 0.1 * (i <= half ? i : records - i);
        // The depth is stored as hundredths, rounded so that floating-point noise from 0.1 * i
        // doesn't reach the whole-number channel. The other two channels vary in short cycles, so
        // neighbouring records differ and a lost or swapped line shows in a comparison.
        out.push_back({{}, {15000.0 + i % 7, std::round(depth * 100), 1234.0 - i % 5}, {}});
    }
    return out;
}

// Runs a translate or convert command inside the test process and returns what it printed. A
// failure comes back as "exit N: ..." with the error text, so a caller that searches for a success
// phrase fails with the reason in its message.
std::string CliOutput(std::vector<std::string> arguments) {
    std::ostringstream out;
    std::ostringstream err;
    cli::CliContext context{out, err};
    CLI::App app{"test", "halvane-cli"};
    app.require_subcommand(1);
    cli::AddTranslateCommands(app, context);
    // The parser takes the first argument for the program's name, so it has to be put in front.
    arguments.insert(arguments.begin(), "halvane-cli");
    std::vector<const char*> argv;
    for (const auto& a : arguments) {
        // These pointers refer to the strings in arguments, which must not change from here until
        // the command has returned.
        argv.push_back(a.c_str());
    }
    const int code = cli::RunCli(app, static_cast<int>(argv.size()), argv.data(), context);
    return code == 0 ? out.str() : "exit " + std::to_string(code) + ": " + err.str();
}

// Saves a picture of the widget for people to look at; nothing is compared with it. A failed
// QVERIFY here marks the test as failed but returns from this helper alone, so the caller goes on.
void SaveArtefact(QWidget& widget, const QString& name) {
    QDir().mkpath(QStringLiteral(HALVANE_ARTEFACTS));
    widget.adjustSize();
    QVERIFY(widget.grab().save(QStringLiteral(HALVANE_ARTEFACTS "/") + name));
}

} // namespace

// Qt Test runs each private slot as a test on this one object, with init before it and cleanup
// after it. A test fills the scripted answers, drives the windows through files_ or the hooks, and
// then checks the recorded questions, folders, messages and errors. Because the object is shared,
// whatever a test leaves in these members is still there until init clears it.
class FileWindowsTest : public QObject {
    Q_OBJECT

private:
    // Holds the program folder of the current test. It is declared first, so it is also destroyed
    // after the windows that work in it.
    std::unique_ptr<test::TempFolder> home_;
    ProgramFolders folders_;
    std::unique_ptr<gui::TMainForm> form_;
    std::shared_ptr<FileWindows> files_;
    // Kept as a member so that OpenPage can call the same ModifyFile hook the main form was given.
    gui::MainFormHooks hooks_;
    app::OperationGate gate_; // the program's "an operation is running"

    // Scripted answers.
    std::deque<bool> overwriteAnswers_;
    QStringList overwriteQuestions_;
    // Used from the front, one answer a question; an empty queue counts as a cancelled save
    // dialog.
    std::deque<QString> saveAnswers_;
    QStringList saveFolders_;
    QStringList messages_;
    QStringList binaryAnswer_;
    QStringList binaryFolders_;
    QStringList errors_;
    // Plays the operator while a modal dialog is up. It is called in place of the dialog's own
    // event loop, so it must press the buttons that end the dialog.
    std::function<void(QDialog&)> modalScript_;
    QStringList modalShown_;

    // Builds the dialogs that the file windows use instead of real ones. Every call records what
    // it was asked or told, and questions without a prepared answer get the answer that changes
    // nothing: no overwrite, no name, no files.
    gui::FileWindowDialogs Scripted() {
        gui::FileWindowDialogs d;
        d.ConfirmOverwrite = [this](const QString& question) {
            overwriteQuestions_ << question;
            if (overwriteAnswers_.empty()) {
                // An overwrite the test didn't foresee is declined, and the recorded question then
                // shows up in its checks.
                return false;
            }
            const bool answer = overwriteAnswers_.front();
            overwriteAnswers_.pop_front();
            return answer;
        };
        d.ChooseSaveName = [this](const QString& folder, const QString&) {
            saveFolders_ << folder;
            if (saveAnswers_.empty()) {
                return QString();
            }
            const QString answer = saveAnswers_.front();
            saveAnswers_.pop_front();
            return answer;
        };
        d.ChooseBinaryFiles = [this](const QString& folder) {
            binaryFolders_ << folder;
            return binaryAnswer_;
        };
        d.ShowError = [this](const QString& text) { errors_ << text; };
        d.ShowMessage = [this](const QString&, const QString& text) { messages_ << text; };
        // No exec() is called, so nothing blocks and the dialog isn't shown unless the script
        // shows it. The result is the one that the script's clicks left in the dialog.
        d.RunModal = [this](QDialog& dialog) {
            modalShown_ << dialog.windowTitle();
            if (modalScript_) {
                modalScript_(dialog);
            }
            return dialog.result();
        };
        return d;
    }

    std::filesystem::path Data() const { return folders_.Data(); }

    // Writes a generated logged file and its header side by side and returns the path of the
    // binary. The two belong together: "A.bin" is looked up with "A.HDR", and a binary without it
    // fails to translate, as the LONE.bin test shows.
    std::filesystem::path PutLogged(const LoggedFileDescription& d, const std::vector<LoggedRecord>& records,
                                    const std::string& name) {
        const GeneratedLoggedFile generated = GenerateLoggedFile(d, records);
        test::WriteFileBytes(Data() / name, generated.binary);
        test::WriteFileBytes(ReplaceExtensionAfterFirstDot(Data() / name, "HDR"), generated.hdr);
        return Data() / name;
    }

    // A translated sound-velocity file, as the upload leaves it.
    std::filesystem::path TranslatedCast(const std::string& name, int records) {
        // Calls the translator directly, with no window, gate or scripted dialog involved, so
        // nothing is added to the recorded questions and messages.
        const auto binary = PutLogged(SoundVelocityProbeDescription(), Cast(records), name);
        test::AgreeingTranslateQuestions answers;
        test::RecordingStatus status;
        FixedClock clock(EncodeDate(2027, 1, 2));
        TInstrumentConfig config;
        TranslateSettings settings;
        StopToken neverStopped;
        TranslateEnvironment env{status, answers, clock, config, Data(), neverStopped};
        const TranslateResult r = TranslateFile(binary, 1, settings, env);
        if (r.outcome != TranslateOutcome::Completed) {
            // The function returns a path, so QVERIFY, which returns without a value, can't be
            // used. Stopping the whole run is preferred to letting later checks fail on a file
            // that isn't there.
            qFatal("fixture not translated: %s", r.message.c_str());
        }
        return ReplaceExtensionAfterFirstDot(binary, "000");
    }

    // The conversion page among the child windows (the newest when there are several).
    gui::TSetup9* Page() const {
        gui::TSetup9* found = nullptr;
        // Creation order runs from the oldest to the newest, and each match replaces the one
        // before, so the last page opened wins. The result is null when no page is open, which
        // tests use to see that a page has closed itself.
        for (QMdiSubWindow* child : form_->MdiArea()->subWindowList(QMdiArea::CreationOrder)) {
            if (auto* page = dynamic_cast<gui::TSetup9*>(child->widget())) {
                found = page;
            }
        }
        return found;
    }
    // Opens the page the way the main form's hook does. The returned pointer is the newest page
    // and belongs to its window, so it must not be used after the page has closed.
    gui::TSetup9* OpenPage(const std::filesystem::path& file) {
        hooks_.ModifyFile(*form_, gui::PathToQString(file));
        return Page();
    }

    QString Qs(const std::filesystem::path& p) const { return gui::PathToQString(p); }

private slots:
    void init() {
        home_ = std::make_unique<test::TempFolder>("halvane-files");
        // Set before the form is made, so that code which looks up the program folder from the
        // environment finds the temporary one and not the user's.
        qputenv("HALVANE_HOME", QByteArray::fromStdString(home_->Path().string()));
        folders_.Root = home_->Path();
        QVERIFY(folders_.CreateMissing().empty());
        gui::MainFormOptions options;
        options.Folders = folders_;
        // No serial ports are searched and start-up has no delay, which keeps the tests
        // independent of the machine's hardware.
        options.ScanPorts = false;
        options.StartDelayMs = 0;
        form_ = std::make_unique<gui::TMainForm>(options);
        // The main form's own dialogs are answered at once. A real message box would wait for a
        // click that doesn't come on the offscreen platform.
        gui::OperatorDialogs main;
        main.ChooseFile = [](const gui::FileDialogRequest&) { return QString(); };
        main.ShowError = [this](const QString& text) { errors_ << text; };
        main.ShowMessage = [this](const QString&, const QString& text) { messages_ << text; };
        main.Ask = [](const QString&, const QString&, Buttons) { return Answer::Cancel; };
        main.RunModal = [](QDialog&) { return int(QDialog::Accepted); };
        main.OpenUrl = [](const QUrl&) { return true; };
        form_->SetDialogs(main);
        gui::FileWindowOptions fileOptions;
        fileOptions.Dialogs = Scripted();
        // The gate is shared with the test, so a test can hold it and act as an instrument
        // operation that is running.
        fileOptions.Gate = &gate_;
        // A fixed time keeps anything derived from the clock the same on every run.
        fileOptions.ClockSource = std::make_shared<FixedClock>(EncodeDate(2027, 1, 2) + EncodeTime(8, 0, 0));
        hooks_ = {};
        // Fills in hooks_, so it has to come before the hooks are handed to the form on the next
        // line.
        files_ = gui::AddFileWindowHooks(hooks_, fileOptions);
        form_->SetHooks(hooks_);
        form_->resize(1000, 700);
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        // Runs the event loop until start-up has finished, or fails after the time limit.
        // Everything recorded is cleared after this point, so start-up messages don't count in a
        // test's totals.
        QTRY_VERIFY(form_->StartUpDone());
        overwriteAnswers_.clear();
        overwriteQuestions_.clear();
        saveAnswers_.clear();
        saveFolders_.clear();
        messages_.clear();
        errors_.clear();
        // The previous test's script captured that test's local variables by reference, and they
        // no longer exist; it must be gone before another dialog runs.
        modalScript_ = nullptr;
        modalShown_.clear();
        binaryAnswer_.clear();
        binaryFolders_.clear();
    }
    // Takes things down in the reverse order of their use: the file windows, then the form they
    // are attached to, and the folder last, when no window works in it any more.
    void cleanup() {
        files_.reset();
        form_.reset();
        home_.reset();
    }

    void selectFileSizeComputesOnShowAndSetAndRefusesNoNumber() {
        FileSizeEstimateInput in;
        in.binaryFileSize = 424 + 6 * 1000;
        in.sampleMode = 2;
        in.sampleRate = 8;
        in.calTypes = {1, 1, 1};
        gui::TSelectFileSize& dialog = files_->SizeDialog(form_.get());
        const gui::FileWindowDialogs dialogs = files_->DialogsFor(form_.get());
        gui::DialogTranslateQuestions questions(dialogs, dialog, files_->DateTimeDialog(form_.get()));
        // The script is stored here but runs inside ChooseLinesPerFile further down. A failed
        // check in it leaves the script alone, while Qt still counts the test as failed.
        modalScript_ = [&](QDialog&) {
            // Shown with the number it was given.
            QCOMPARE(dialog.SpreadsheetLines()->text(), QStringLiteral("16360"));
            QCOMPARE(dialog.TotalFileSize()->text(), QString::number(1000 * 45 + 3 * 192 + 673));
            QCOMPARE(dialog.FileSizeBytes()->text(), QStringLiteral("736200"));
            QCOMPARE(dialog.TimeSeconds()->text(), QStringLiteral("2045"));
            // The scripted RunModal doesn't show the dialog, and the isVisible checks below need
            // it on screen.
            dialog.show();
            SaveArtefact(dialog, QStringLiteral("select-file-size.png"));
            QTest::keyClicks(dialog.SpreadsheetLines(), QStringLiteral("x"));
            dialog.SpreadsheetLines()->clear();
            QTest::keyClicks(dialog.SpreadsheetLines(), QStringLiteral("400"));
            dialog.SetButton()->click();
            // Set recomputes the panels for 400 lines without closing the dialog: 400 * 45 = 18000
            // bytes and 400 / 8 = 50 s.
            QCOMPARE(dialog.FileSizeBytes()->text(), QStringLiteral("18000"));
            QCOMPARE(dialog.TimeSeconds()->text(), QStringLiteral("50"));
            // No number, or 0: refused in the dialog, which stays.
            for (const QString& text : {QString(), QStringLiteral("0")}) {
                dialog.SpreadsheetLines()->setText(text);
                dialog.OkButton()->click();
                // OK with no usable number must leave no choice behind, as otherwise the caller
                // would go on with a size nobody entered.
                QVERIFY(!dialog.ChosenLines());
                QVERIFY(dialog.isVisible());
            }
            dialog.SpreadsheetLines()->setText(QStringLiteral("123456")); // the mask keeps five digits
            QCOMPARE(dialog.SpreadsheetLines()->text(), QStringLiteral("12345"));
            dialog.SpreadsheetLines()->setText(QStringLiteral("400"));
            dialog.OkButton()->click();
            QVERIFY(!dialog.isVisible());
        };
        QCOMPARE(questions.ChooseLinesPerFile(FileSizeEstimate(in), 16360), 400);
        // One message for the empty text and one for 0; the number cut by the mask gives none.
        QCOMPARE(messages_.size(), 2);
        QCOMPARE(messages_.front(), QString::fromStdString(app::SpreadsheetLinesRefusal()));
        QVERIFY(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        // Without a close button the dialog has to be left through its own buttons.
        QVERIFY(!dialog.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    }

    void setDateTimeRefusesATextThatIsNotADate() {
        gui::TSetDateTime& dialog = files_->DateTimeDialog(form_.get());
        const gui::FileWindowDialogs dialogs = files_->DialogsFor(form_.get());
        gui::DialogTranslateQuestions questions(dialogs, files_->SizeDialog(form_.get()), dialog);
        // Runs inside AskStartTime below, whose argument is the text the edit shows first. A
        // refused text leaves the dialog open with nothing accepted, and a valid one then closes
        // it.
        modalScript_ = [&](QDialog&) {
            QCOMPARE(dialog.Edit()->text(), QStringLiteral("02/01/2027 08:00:00"));
            QCOMPARE(dialog.Warning()->text().split(QLatin1Char('\n')),
                     (QStringList{"WARNING !", "Date / Time in file", "is missing.",
                                  "Set Date / Time required."}));
            dialog.show();
            SaveArtefact(dialog, QStringLiteral("set-date-time.png"));
            dialog.Edit()->setText(QStringLiteral("next Tuesday"));
            dialog.OkButton()->click();
            QVERIFY(dialog.isVisible());
            QVERIFY(!dialog.AcceptedText());
            dialog.Edit()->setText(QStringLiteral("01/02/2027 03:04:05"));
            dialog.OkButton()->click();
            QVERIFY(!dialog.isVisible());
        };
        QCOMPARE(questions.AskStartTime("02/01/2027 08:00:00"), std::string("01/02/2027 03:04:05"));
        QCOMPARE(messages_.size(), 1);
        QVERIFY(messages_.front().startsWith(QStringLiteral("'next Tuesday' is not a valid date and time")));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Set Date / Time"));
    }

    void translatesSeveralFilesInOrderWithTheDialogsAnswers() {
        LoggedFileDescription noDate = SoundVelocityProbeDescription();
        // With this time stamp the translation asks for a start time for B.bin, while A.bin keeps
        // the usual one. That is why the date dialog appears once in modalShown_.
        noDate.timeStamp = {99, 1, 27, 0, 0, 0};
        const auto a = PutLogged(SoundVelocityProbeDescription(), Cast(7), "A.bin");
        const auto b = PutLogged(noDate, Cast(5), "B.bin");
        // Makes the output of the first file exist already, so exactly one overwrite question is
        // expected, and the single prepared answer is Yes.
        test::WriteFileBytes(Data() / "A.000", "an older translation");
        overwriteAnswers_ = {true};
        files_->Settings().sizeChoice = 1; // "Select Lines For All Files": asked for the first file only
        // One script serves both dialogs and tells them apart by type. The date dialog first gets
        // 30 February, which it refuses with the one message counted below, and then a real date.
        modalScript_ = [&](QDialog& dialog) {
            if (auto* size = dynamic_cast<gui::TSelectFileSize*>(&dialog)) {
                size->SpreadsheetLines()->setText(QStringLiteral("3"));
                size->OkButton()->click();
            } else if (auto* date = dynamic_cast<gui::TSetDateTime*>(&dialog)) {
                date->Edit()->setText(QStringLiteral("30/02/2027 03:04:05"));
                date->OkButton()->click();
                date->Edit()->setText(QStringLiteral("01/02/2027 03:04:05"));
                date->OkButton()->click();
            }
        };
        binaryAnswer_ = {Qs(a), Qs(b)};
        const gui::TranslationBatch batch = files_->ChooseAndTranslate(*form_);
        QCOMPARE(binaryFolders_, QStringList{Qs(Data())});
        QVERIFY(!batch.Cancelled);
        QCOMPARE(batch.Results.size(), std::size_t(2));
        QCOMPARE(modalShown_, (QStringList{"Select File Size", "Set Date / Time"}));
        QCOMPARE(overwriteQuestions_, QStringList{"Do you really want to overwrite A.000?"});
        QCOMPARE(messages_.size(), 1); // the date refused once, in the dialog
        QVERIFY(errors_.isEmpty());
        // 7 records in parts of 3; 5 in parts of 3 too, the choice kept for the second file.
        QCOMPARE(batch.Results[0].parts.size(), std::size_t(3));
        QCOMPARE(batch.Results[1].parts.size(), std::size_t(2));
        const std::vector<std::string> b0 = test::SplitCrLf(test::ReadFileBytes(Data() / "B.000"));
        const auto title = std::find_if(
            b0.begin(), b0.end(), [](const std::string& l) { return l.rfind("Date / Time\t", 0) == 0; });
        QVERIFY(title != b0.end() && title + 1 != b0.end());
        QVERIFY2((title + 1)->rfind("01/02/2027 03:04:05", 0) == 0, (title + 1)->c_str());
        // Counts the lines after the column titles: the first part of B holds three records, and
        // its first line carries the date typed in the dialog.
        QCOMPARE(b0.end() - title - 1, 3);
        // The same parts as the command line makes from the same files and answers.
        const std::string fromDialogs = test::ReadFileBytes(Data() / "A.000") +
                                        test::ReadFileBytes(Data() / "A.002") +
                                        test::ReadFileBytes(Data() / "B.001");
        // The command line works on copies in a folder of its own, so it neither overwrites the
        // dialogs' output nor meets the existing A.000. The headers are copied as well because the
        // translation needs them.
        test::TempFolder other;
        for (const char* name : {"A.bin", "A.HDR", "B.bin", "B.HDR"}) {
            std::filesystem::copy_file(Data() / name, other / name);
        }
        const std::string cli =
            CliOutput({"translate", (other / "A.bin").string(), (other / "B.bin").string(), "--lines", "3",
                       "--start-time", "01/02/2027 03:04:05"});
        QVERIFY2(cli.find("A.bin: 7 records") != std::string::npos, cli.c_str());
        // Compares a full first part, the short last part of A and the last part of B, which
        // covers both files and both kinds of part.
        QCOMPARE(fromDialogs, test::ReadFileBytes(other / "A.000") + test::ReadFileBytes(other / "A.002") +
                                  test::ReadFileBytes(other / "B.001"));
        QVERIFY(form_->PanelText(0).startsWith(QStringLiteral("B.bin: 5 records translated to ")));
        QVERIFY(!form_->Operations().AbortRequested());
        // The progress window must be gone when the batch returns, and no abort request may
        // remain.
        QVERIFY(files_->Progress() == nullptr);
    }

    void cancelStopsTheBatchAndLeavesCompleteLines() {
        const auto a = PutLogged(SoundVelocityProbeDescription(), Cast(3000), "A.bin");
        const auto b = PutLogged(SoundVelocityProbeDescription(), Cast(10), "B.bin");
        QString progressSeen;
        bool modal = false;
        // Queued before the batch starts, this runs the first time the translation lets the event
        // loop work, which is after 256 records. If the translation handled no events, Cancel
        // would not be pressed and the checks below would fail.
        QTimer::singleShot(0, [&] {
            gui::TTranslateProgress* progress = files_->Progress();
            // A failure here returns before Cancel is pressed; modal then stays false and the
            // check after the batch fails too.
            QVERIFY(progress != nullptr);
            modal = progress->isModal() && progress->isVisible();
            progressSeen = form_->PanelText(0);
            progress->CancelButton()->click();
        });
        const gui::TranslationBatch batch = files_->TranslateFiles(*form_, {Qs(a), Qs(b)});
        QVERIFY(modal);
        // 256 of 3000 records would be 8%, so a value from 10 to 19 shows that the percentage is
        // not taken from the record count.
        QVERIFY2(QRegularExpression(QStringLiteral("^Translating 1 of 2, A.bin: 256 records, 1\\d%$"))
                     .match(progressSeen)
                     .hasMatch(),
                 qPrintable(progressSeen));
        QVERIFY(batch.Cancelled);
        // The cancelled file has a result, but B.bin has none because the batch stopped before
        // reaching it; B.000 must not exist either.
        QCOMPARE(batch.Results.size(), std::size_t(1));
        QCOMPARE(batch.Results[0].outcome, TranslateOutcome::Aborted);
        QCOMPARE(batch.Results[0].records, std::int64_t(256));
        const std::string text = test::ReadFileBytes(Data() / "A.000");
        // The output must end with a complete line. Together with the 256 lines counted after the
        // titles, this shows that every record reported as written is in the file, with no half
        // line at the end.
        QVERIFY(text.size() > 2 && text.substr(text.size() - 2) == "\r\n");
        const std::vector<std::string> lines = test::SplitCrLf(text);
        const auto title = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.rfind("Date / Time\t", 0) == 0;
        });
        QCOMPARE(lines.end() - title - 1, 256);
        QVERIFY(!std::filesystem::exists(Data() / "B.000"));
        // The request belongs to the batch that was cancelled and must be cleared when it ends.
        QVERIFY(!form_->Operations().AbortRequested());
        QVERIFY(form_->PanelText(0).startsWith(
            QStringLiteral("Translation of A.bin cancelled: 256 records written")));
    }

    void aBinaryFileWithoutItsHdrIsNamedAndTheNextFileStillTranslates() {
        const auto lone = PutLogged(SoundVelocityProbeDescription(), Cast(4), "LONE.bin");
        // PutLogged writes both files, so the header is removed afterwards to make the broken
        // pair.
        std::filesystem::remove(ReplaceExtensionAfterFirstDot(lone, "HDR"));
        const auto good = PutLogged(SoundVelocityProbeDescription(), Cast(4), "GOOD.bin");
        const gui::TranslationBatch batch = files_->TranslateFiles(*form_, {Qs(lone), Qs(good)});
        QCOMPARE(batch.Results.size(), std::size_t(2));
        QCOMPARE(batch.Results[0].outcome, TranslateOutcome::Failed);
        // The error starts with the file being translated and also names the missing header, so
        // the operator knows what to look for.
        QCOMPARE(errors_.size(), 1);
        QVERIFY2(errors_.front().startsWith(QStringLiteral("LONE.bin: ")) &&
                     errors_.front().contains(QStringLiteral("LONE.HDR")),
                 qPrintable(errors_.front()));
        QVERIFY(!std::filesystem::exists(Data() / "LONE.000"));
        QCOMPARE(batch.Results[1].outcome, TranslateOutcome::Completed);
        QCOMPARE(batch.Results[1].records, std::int64_t(4));
        // The panel shows the last file of the batch; the failure before it was reported through
        // ShowError.
        QCOMPARE(form_->PanelText(0),
                 QStringLiteral("GOOD.bin: 4 records translated to ") + Qs(Data() / "GOOD.000"));
    }

    void translationAndConversionWaitWhileAnInstrumentOperationRuns() {
        const auto binary = PutLogged(SoundVelocityProbeDescription(), Cast(4), "A.bin");
        const auto translated = TranslatedCast("CAST.bin", 40);
        // The test itself takes the gate as a running upload. The files were prepared before this.
        QVERIFY(gate_.TryBegin(app::Operation::Upload));
        const QString busy = QStringLiteral("Busy: wait until the current operation has finished");

        const gui::TranslationBatch refused = files_->TranslateFiles(*form_, {Qs(binary)});
        // A refused batch is marked as such and has no results, which sets it apart from a batch
        // whose files failed.
        QVERIFY(refused.Refused);
        QVERIFY(refused.Results.empty());
        QCOMPARE(form_->PanelText(0), busy);
        QVERIFY(!std::filesystem::exists(Data() / "A.000"));

        gui::TSetup9* page = OpenPage(translated);
        page->ChooseFormat(SurveyFormat::Hypack);
        page->ConvertButton()->click();
        QCOMPARE(form_->PanelText(0), busy);
        QVERIFY(!std::filesystem::exists(Data() / "CAST.vel"));
        QVERIFY(Page() == page); // still open, to convert when the operation has ended

        gate_.End();
        // at(0) throws if the batch was refused again, so a gate that stayed closed can't pass
        // unnoticed.
        QCOMPARE(files_->TranslateFiles(*form_, {Qs(binary)}).Results.at(0).outcome,
                 TranslateOutcome::Completed);
        // The batch must release the gate when it ends, or the conversion on the next line would
        // be refused as busy.
        QVERIFY(!gate_.Busy());
        page->ConvertButton()->click();
        QVERIFY(std::filesystem::exists(Data() / "CAST.vel"));
    }

    void conversionPageStoresEveryValueAndWritesWhatTheCommandLineWrites() {
        const auto translated = TranslatedCast("CAST.bin", 40);
        gui::TSetup9* page = OpenPage(translated);
        QVERIFY(page != nullptr);
        QCOMPARE(page->parentWidget()->windowTitle(), QStringLiteral("File Conversion"));
        QCOMPARE(page->CastStart()->text(), QStringLiteral("0.5"));
        QCOMPARE(page->Latitude()->text(), QStringLiteral("50.432"));
        QVERIFY(page->Latitude()->isEnabled() && page->Vessel()->isEnabled()); // until a format is chosen
        SaveArtefact(*page->parentWidget(), QStringLiteral("file-conversion.png"));

        // The validators keep the ranges: 10000 cannot be typed into Cast Start.
        page->CastStart()->clear();
        // The digits are typed because setText would pass by the validator. The fifth digit is
        // rejected and 1000 remains.
        QTest::keyClicks(page->CastStart(), QStringLiteral("10000"));
        QCOMPARE(page->CastStart()->text(), QStringLiteral("1000"));

        page->FormatButton(SurveyFormat::Hypack)->click();
        QCOMPARE(page->Message()->text(), QStringLiteral("FTP NEW 2"));
        QVERIFY(!page->Vessel()->isEnabled() && page->Message()->isEnabled() &&
                !page->Latitude()->isEnabled());
        page->CastButton(CastDirection::Up)->click();
        page->CastStart()->setText(QStringLiteral("1.5"));
        // Hypack has disabled this field, but its value must still be stored, both with the
        // conversion and in the main form's configuration, as checked below.
        page->Latitude()->setText(QStringLiteral("-12.25"));
        page->ConvertButton()->click();

        QVERIFY2(errors_.isEmpty(), qPrintable(errors_.join(QLatin1Char('\n'))));
        const auto& stored = files_->LastConversion();
        QVERIFY(stored);
        QCOMPARE(stored->format, SurveyFormat::Hypack);
        QCOMPARE(stored->options.cast, CastDirection::Up);
        QCOMPARE(stored->options.castStart, 1.5);
        QCOMPARE(stored->options.message, std::string("FTP NEW 2"));
        QCOMPARE(stored->options.vessel, std::string()); // no sample survey name unless typed
        QCOMPARE(stored->latitude, -12.25);
        QCOMPARE(form_->State().Instrument.Config.LocalLatitude, -12.25);
        QCOMPARE(form_->State().Instrument.Config.CompactFamily, InstrumentFamily::KorvaRunda);

        const std::string fromPage = test::ReadFileBytes(Data() / "CAST.vel");
        QVERIFY(test::SplitCrLf(fromPage).size() > 2);
        const auto cliOut = Data() / "cli.vel";
        // The command writes to another name in the same folder. It isn't given the message or the
        // latitude, and its output must still equal the page's byte for byte.
        const std::string cli = CliOutput({"convert", translated.string(), "--format", "hypack", "--cast",
                                           "up", "--cast-start", "1.5", "--out", cliOut.string()});
        QVERIFY2(cli.find("written to") != std::string::npos, cli.c_str());
        QCOMPARE(fromPage, test::ReadFileBytes(cliOut));

        gui::TConvertComplete& complete = files_->ConvertComplete(form_.get());
        // The completion window and the closing of the page may come from the event loop after the
        // click, so both are waited for instead of checked at once.
        QTRY_VERIFY(complete.isVisible());
        QCOMPARE(complete.SavedIn()->text(), QStringLiteral("Data Saved in ") + Qs(Data()));
        QVERIFY(complete.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        SaveArtefact(complete, QStringLiteral("conversion-complete.png"));
        complete.OkButton()->click();
        QVERIFY(!complete.isVisible());
        QTRY_VERIFY(Page() == nullptr); // the page closed itself

        // Again, Reson SVP: the output exists; No, then a name in another folder.
        gui::TSetup9* again = OpenPage(translated);
        QVERIFY(again != nullptr);
        test::WriteFileBytes(Data() / "CAST.log", "kept");
        // The target folder is created first, since the scripted save dialog just returns a path.
        const auto elsewhere = home_->Path() / "elsewhere" / "mine.log";
        std::filesystem::create_directories(elsewhere.parent_path());
        // One No, after which the page has to ask for another name. That dialog starts in the data
        // folder, and the existing CAST.log must keep its content.
        overwriteAnswers_ = {false};
        saveAnswers_ = {Qs(elsewhere)};
        again->Vessel()->setText(QStringLiteral("RV Tern"));
        again->ConvertButton()->click();
        QCOMPARE(overwriteQuestions_, QStringList{"Do you really want to overwrite CAST.log?"});
        QCOMPARE(saveFolders_, QStringList{Qs(Data())});
        QCOMPARE(test::ReadFileBytes(Data() / "CAST.log"), std::string("kept"));
        // The empty location and message and the latitude 50.432 are spelled out so that the
        // command uses the values the new page starts with.
        const std::string reson = CliOutput({"convert", translated.string(), "--format", "reson", "--vessel",
                                             "RV Tern", "--location", "", "--message", "", "--latitude",
                                             "50.432", "--out", (Data() / "cli.log").string()});
        QVERIFY2(reson.find("written to") != std::string::npos, reson.c_str());
        QCOMPARE(test::ReadFileBytes(elsewhere), test::ReadFileBytes(Data() / "cli.log"));
        // The same window as before now names the folder that was chosen, not the data folder.
        QCOMPARE(complete.SavedIn()->text(), QStringLiteral("Data Saved in ") + Qs(elsewhere.parent_path()));
        // The second conversion stores the new page's own latitude over the -12.25 left by the
        // first one.
        QCOMPARE(form_->State().Instrument.Config.LocalLatitude, 50.432);
    }

#ifndef _WIN32
    void aFifoChosenForConversionIsRefusedWithoutFreezingThePage() {
        const std::filesystem::path fifo = Data() / "pipe.000";
        test::MakeFifo(fifo);
        // Opening the page on the FIFO works; the refusal is expected when Convert is pressed.
        gui::TSetup9* page = OpenPage(fifo);
        QVERIFY(page != nullptr);
        // Should the page wait on the FIFO, a writer comes after 3 s so the test fails
        // instead of hanging.
        std::thread unblock([fifo] {
            std::this_thread::sleep_for(std::chrono::seconds(3));
            // With O_NONBLOCK, opening a FIFO for writing fails at once when nobody is reading, so
            // this thread ends in both cases. If the page is waiting in an open for reading, the
            // open succeeds and releases it.
            const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) {
                ::close(writer);
            }
        });
        QElapsedTimer timer;
        timer.start();
        page->ConvertButton()->click();
        const qint64 elapsed = timer.elapsed();
        // Joined before any check, because a failing check returns from the test and destroying a
        // thread that is still joinable ends the program. The elapsed time was taken before the
        // join, so the thread's 3 s don't count.
        unblock.join();
        // The limit of 1 s lies well under the 3 s of the rescuing thread, so a page that had to
        // be released is told apart from one that refused at once.
        QVERIFY2(elapsed < 1000, qPrintable(QString::number(elapsed)));
        QCOMPARE(errors_.size(), 1);
        QVERIFY2(errors_.front().contains(QStringLiteral("it is a FIFO (named pipe), not a regular file")),
                 qPrintable(errors_.front()));
        QVERIFY(Page() == page);
        QVERIFY(page->ConvertButton()->isEnabled());
        QVERIFY(!std::filesystem::exists(Data() / "pipe.log"));
    }
#endif

    void aFileThatIsNotADataFileIsNamedAndThePageStaysUsable() {
        const auto binary = PutLogged(SoundVelocityProbeDescription(), Cast(10), "FILE0001.bin");
        // An older output lies where the conversion would write. The input must be checked before
        // the overwrite question, so no question may be asked and this file must stay as it is.
        test::WriteFileBytes(Data() / "FILE0001.log", "an earlier conversion");
        gui::TSetup9* page = OpenPage(binary);
        QVERIFY(page != nullptr);
        page->ConvertButton()->click();
        QCOMPARE(errors_.size(), 1);
        QVERIFY2(errors_.front().startsWith(QStringLiteral("FILE0001.bin is not a data file")),
                 qPrintable(errors_.front()));
        QVERIFY(overwriteQuestions_.isEmpty());
        QCOMPARE(test::ReadFileBytes(Data() / "FILE0001.log"), std::string("an earlier conversion"));
        QVERIFY(Page() == page);
        QVERIFY(page->isEnabled() && page->ConvertButton()->isEnabled());
        QVERIFY(!files_->ConvertComplete(form_.get()).isVisible());

        // A refused number: named, nothing stored, the page stays.
        const auto translated = TranslatedCast("CAST.bin", 10);
        // The first page is still open, so two pages exist now and OpenPage returns the newer one.
        gui::TSetup9* other = OpenPage(translated);
        QVERIFY(other != nullptr);
        messages_.clear();
        const double latitudeBefore = form_->State().Instrument.Config.LocalLatitude;
        // An empty number is refused as a field error through ShowMessage, whereas the bad file
        // above was reported through ShowError.
        other->Longitude()->setText(QString());
        const auto storedBefore = files_->LastConversion().has_value();
        other->ConvertButton()->click();
        QCOMPARE(messages_.size(), 1);
        QVERIFY(messages_.front().startsWith(QStringLiteral("Longitude: ''")));
        // The values are stored together or not at all: with the longitude refused, neither the
        // conversion nor the valid latitude on the same page may change what was there.
        QCOMPARE(files_->LastConversion().has_value(), storedBefore);
        QCOMPARE(form_->State().Instrument.Config.LocalLatitude, latitudeBefore);
        QVERIFY(!std::filesystem::exists(Data() / "CAST.log"));
    }
};

// Expands to a main function that creates the application object and runs the test slots in the
// order of their declaration. The moc file included after it holds the code for Q_OBJECT, which is
// needed here because the class is declared in a source file and not in a header.
QTEST_MAIN(FileWindowsTest)
#include "file_windows_test.moc"
