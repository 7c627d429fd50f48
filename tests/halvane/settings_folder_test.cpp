// A folder where the settings file belongs: Halvane says so once and runs on normally;
// saving, loading and closing add no further message and leave the folder alone.
#include <QAction>
#include <QtTest>

#include <memory>

#include "halvane/main_form.h"
#include "settings/program_folders.h"
#include "support/temp_folder.h"

using namespace halvane;

class SettingsFolderTest : public QObject {
    Q_OBJECT

private slots:
    void folderNamedLikeTheSettingsFileGivesOneMessageAndTheProgramRunsOn() {
        test::TempFolder home("halvane-gui");
        ProgramFolders folders;
        folders.Root = home.Path();
        QVERIFY(folders.CreateMissing().empty());
        QVERIFY(std::filesystem::create_directory(folders.SettingsFile()));

        QStringList messages;
        QStringList modal;
        gui::OperatorDialogs dialogs;
        dialogs.ChooseFile = [](const gui::FileDialogRequest&) { return QString(); };
        dialogs.ShowError = [&messages](const QString& text) { messages << text; };
        dialogs.ShowMessage = [&messages](const QString&, const QString& text) { messages << text; };
        dialogs.Ask = [](const QString&, const QString&, Buttons) { return Answer::Cancel; };
        dialogs.RunModal = [&modal](QDialog& dialog) {
            modal << dialog.windowTitle();
            return int(QDialog::Accepted);
        };
        dialogs.OpenUrl = [](const QUrl&) { return true; };

        gui::MainFormOptions options;
        options.Folders = folders;
        options.ScanPorts = false;
        options.StartDelayMs = 0;
        auto form = std::make_unique<gui::TMainForm>(options);
        form->SetDialogs(dialogs);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QTRY_VERIFY(form->StartUpDone());

        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.front().contains(QStringLiteral("it is a folder")), qPrintable(messages.front()));
        // The start-up dialogue went on as without a settings file.
        QCOMPARE(modal.size(), 1);

        // The program works on: saving and loading a user display say nothing more.
        for (const char* name : {"UserDisplay1Save", "UserDisplay1Load", "UserDisplay2Save"}) {
            auto* action = form->findChild<QAction*>(QString::fromLatin1(name));
            QVERIFY2(action != nullptr, name);
            action->trigger();
        }
        QCOMPARE(messages.size(), 1);
        QVERIFY(form->isVisible());

        // Closing stops at no message and ends with the window gone.
        QVERIFY(form->close());
        QVERIFY(!form->isVisible());
        QCOMPARE(messages.size(), 1);
        QVERIFY(std::filesystem::is_directory(folders.SettingsFile()));
        form.reset();
    }
};

QTEST_MAIN(SettingsFolderTest)
#include "settings_folder_test.moc"
