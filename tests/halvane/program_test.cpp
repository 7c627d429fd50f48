// The halvane program as a user starts it: its command line, and a real start and close
// on the X11 platform under xvfb-run.
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include "halvane/command_line.h"
#include "settings/settings_file.h"
#include "support/file_bytes.h"
#include "support/temp_folder.h"

using namespace halvane;

// Judges the built program mostly from outside, by the exit code, output and files that a child
// process leaves; only the command-line parser is called directly. Start serves the runs that end
// by themselves. The SIGTERM part drives its own QProcess instead, because it has to look at the X
// server and send the signal while the program is still running.
class ProgramTest : public QObject {
    Q_OBJECT

private:
    static QString Program() { return QStringLiteral(HALVANE_PROGRAM); }

    // An exitCode of -1 stays when the process did not start or ran out of time, and out and err
    // are then empty. -2 means it crashed, so a comparison with 0 passes only for a normal end.
    struct Run {
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
    };
    static Run Start(const QString& program, const QStringList& arguments, const QProcessEnvironment& env,
                     int timeoutMs) {
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(program, arguments);
        Run run;
        if (!process.waitForStarted(10000)) {
            return run;
        }
        // A run over its time is killed and waited for again, so that no child outlives the call;
        // what it had printed is dropped.
        if (!process.waitForFinished(timeoutMs)) {
            process.kill();
            process.waitForFinished(5000);
            return run;
        }
        // QProcess gives a meaningful exitCode() only after a normal exit, hence the separate
        // value for a crash.
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
        run.out = process.readAllStandardOutput();
        run.err = process.readAllStandardError();
        return run;
    }

private slots:
    void commandLineTakesPortsFileAndOptions() {
        const gui::CommandLine parsed = gui::ParseCommandLine(
            {"halvane", "--port", "/dev/ttyUSB0", "--port=/tmp/sim", "survey.000"}, {"/dev/ttyS4"});
        QVERIFY(parsed.Error.isEmpty());
        // Both spellings of --port count, in the order given, and the ports of the second argument
        // follow them.
        QCOMPARE(parsed.Ports, (std::vector<std::string>{"/dev/ttyUSB0", "/tmp/sim", "/dev/ttyS4"}));
        QCOMPARE(parsed.FileToOpen, QStringLiteral("survey.000"));
        QVERIFY(!parsed.QuitAfterMs);

        QVERIFY(gui::ParseCommandLine({"halvane", "--help"}, {}).ShowHelp);
        QVERIFY(gui::ParseCommandLine({"halvane", "--version"}, {}).ShowVersion);
        QCOMPARE(*gui::ParseCommandLine({"halvane", "--quit-after", "250"}, {}).QuitAfterMs, 250);
        // In turn: a delay that is no number, a second file name, an unknown option, and an option
        // without its value.
        for (const QStringList& bad :
             {QStringList{"halvane", "--quit-after", "soon"}, QStringList{"halvane", "a", "b"},
              QStringList{"halvane", "--bogus"}, QStringList{"halvane", "--port"}}) {
            QVERIFY2(!gui::ParseCommandLine(bad, {}).Error.isEmpty(), qPrintable(bad.join(' ')));
        }
    }

    void helpAndVersionNeedNoDisplay() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        const Run help = Start(Program(), {QStringLiteral("--help")}, env, 20000);
        QCOMPARE(help.exitCode, 0);
        QVERIFY(help.out.contains("--port <PATH>"));
        const Run version = Start(Program(), {QStringLiteral("--version")}, env, 20000);
        QCOMPARE(version.exitCode, 0);
        QVERIFY(version.out.startsWith("Halvane Version"));
        const Run bad = Start(Program(), {QStringLiteral("--bogus")}, env, 20000);
        QCOMPARE(bad.exitCode, 2);
        QVERIFY(bad.err.contains("bogus"));
    }

    void startsOnX11AndClosesCleanlySavingTheSettings() {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
        if (xvfb.isEmpty()) {
            QSKIP("xvfb-run is not installed (Debian package xvfb): the X11 start is not tested");
        }
        test::TempFolder home("halvane-program");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        // Without the desktop's own displays the program can only draw on the server that xvfb-run
        // starts.
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("HALVANE_HOME"), QString::fromStdString(home.Path().string()));
        env.insert(QStringLiteral("HALVANE_PORTS"), QStringLiteral("/tmp/halvane-no-such-port"));
        // The notice is up when the close comes: the close must still save and end.
        const Run run = Start(xvfb,
                              {QStringLiteral("-a"), QStringLiteral("-n"), QStringLiteral("140"), Program(),
                               QStringLiteral("--quit-after"), QStringLiteral("2500")},
                              env, 60000);
        // xvfb-run hands on the exit code of its command, so 0 is the program's own. The program
        // quits after 2500 ms, well inside the 60000 ms limit.
        QVERIFY2(run.exitCode == 0, run.err.constData());
        const std::filesystem::path settings = home.Path() / "Setup" / "HALVANE.INI";
        QVERIFY(std::filesystem::exists(settings));
        const SettingsReadResult stored = ReadSettingsFile(settings);
        QVERIFY(stored.Error.empty());
        QCOMPARE(stored.Settings.Displays[0].Entries.size(), std::size_t(0));
        QVERIFY(std::filesystem::is_directory(home.Path() / "Data"));
        QVERIFY(test::ReadFileBytes(home.Path() / "Manuals" / "Halvane.pdf").starts_with("%PDF"));

        // SIGTERM (a desktop logging out, the main job ending) is a clean close as well, sent
        // once the start-up notice is up (seen on the X server the program draws on).
        const QString xwininfo = QStandardPaths::findExecutable(QStringLiteral("xwininfo"));
        QVERIFY2(!xwininfo.isEmpty(), "xwininfo (Debian package x11-utils) is needed to see the notice");
        // The first run wrote this file; with it gone, finding it at the end proves that the
        // SIGTERM close saved too.
        std::filesystem::remove(settings);
        const QString displayFile = QString::fromStdString((home.Path() / "display").string());
        QProcess process;
        process.setProcessEnvironment(env);
        // After the script text, sh takes Program as $0 and displayFile as $1. The exec puts the
        // program in the shell's place, which makes it a direct child of xvfb-run, as the pgrep
        // search by parent needs.
        process.start(xvfb, {QStringLiteral("-a"), QStringLiteral("-n"), QStringLiteral("140"),
                             QStringLiteral("sh"), QStringLiteral("-c"),
                             QStringLiteral("echo \"$DISPLAY $XAUTHORITY\" > \"$1\"; exec \"$0\""), Program(),
                             displayFile});
        QVERIFY(process.waitForStarted(10000));
        // The redirection creates the file before echo fills it, so the wait is for a size and not
        // for mere existence.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(displayFile).size() > 0, 20000);
        const QStringList server =
            QString::fromStdString(test::ReadFileBytes(displayFile.toStdString())).trimmed().split(' ');
        // One line such as ":140 /tmp/x/Xauthority" gives two parts; an empty XAUTHORITY would
        // give one and stop the test before server[1] is read.
        QCOMPARE(server.size(), 2);
        const QString display = server[0];
        QProcessEnvironment xauthority = QProcessEnvironment::systemEnvironment();
        xauthority.insert(QStringLiteral("XAUTHORITY"), server[1]);
        // Each call runs xwininfo afresh with the server's authority file; a failed call gives no
        // text, so the polling simply goes on.
        const auto windowsShown = [&] {
            QProcess tree;
            tree.setProcessEnvironment(xauthority);
            tree.start(xwininfo, {QStringLiteral("-display"), display, QStringLiteral("-root"),
                                  QStringLiteral("-tree")});
            tree.waitForFinished(5000);
            return QString::fromLocal8Bit(tree.readAllStandardOutput());
        };
        // xwininfo prints titles in quotes, so the quoted text matches only a whole title.
        QTRY_VERIFY_WITH_TIMEOUT(windowsShown().contains(QStringLiteral("\"Halvane Ready?\"")), 30000);
        const QString pids = [&] {
            QProcess pgrep;
            pgrep.start(QStringLiteral("pgrep"), {QStringLiteral("-P"), QString::number(process.processId()),
                                                  QStringLiteral("-f"), Program()});
            pgrep.waitForFinished(5000);
            return QString::fromLatin1(pgrep.readAllStandardOutput()).trimmed();
        }();
        QVERIFY2(!pids.isEmpty(), "halvane was not found under xvfb-run");
        // The signal goes to the program and not to xvfb-run, which then ends by itself and passes
        // the exit code on.
        QProcess::execute(QStringLiteral("kill"), {QStringLiteral("-TERM"), pids.split('\n').first()});
        QVERIFY(process.waitForFinished(20000));
        // A program killed by the signal would show as 128 + 15 = 143 here.
        QCOMPARE(process.exitCode(), 0);
        QVERIFY(std::filesystem::exists(settings));
    }
};

// The test process needs no display of its own, since windows open only in the child processes.
QTEST_GUILESS_MAIN(ProgramTest)
#include "program_test.moc"
