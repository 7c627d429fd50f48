// Halvane, the instrument program.
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "acquisition/file_io.h"
#include "app/manuals.h"
#include "halvane/command_line.h"
#include "halvane/dialogs.h"
#include "halvane/main_form.h"
#include "halvane/program/program_windows.h"
#include "halvane/sea_chart.h"
#include "platform/port_discovery.h"
#include "platform/stop_signals.h"
#include "settings/program_folders.h"

namespace {

// Ends the program as the operator's close does: an open modal page is closed first, so
// the main window's close saves the settings and the event loop ends.
void CloseProgram(QWidget& mainForm) {
    for (int guard = 0; guard < 10 && QApplication::activeModalWidget() != nullptr; ++guard) {
        QApplication::activeModalWidget()->close();
    }
    mainForm.close();
}

} // namespace

int main(int argc, char** argv) {
    // The command line is read before the window system is touched, so --help and
    // --version work on a machine without a display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    const halvane::gui::CommandLine commandLine =
        halvane::gui::ParseCommandLine(arguments, halvane::PortsFromEnvironment());
    if (!commandLine.Error.isEmpty()) {
        std::fprintf(stderr, "halvane: %s\n%s", qPrintable(commandLine.Error),
                     qPrintable(commandLine.HelpText));
        return 2;
    }
    if (commandLine.ShowHelp) {
        std::fputs(qPrintable(commandLine.HelpText), stdout);
        return 0;
    }
    if (commandLine.ShowVersion) {
        std::printf("Halvane %s\n", qPrintable(halvane::gui::ProgramVersionText()));
        return 0;
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Halvane"));
    QApplication::setApplicationVersion(QStringLiteral(HALVANE_VERSION));
    QApplication::setWindowIcon(halvane::gui::ProgramIcon());

    halvane::gui::MainFormOptions options;
    options.Folders = halvane::ProgramFolders::Locate();
    options.NamedPorts = commandLine.Ports;
    options.Bounds = commandLine.Bounds;
    options.VerifyReadings = commandLine.VerifyReadings;
    if (!commandLine.FileToOpen.isEmpty()) {
        options.FileToOpen = QDir::current().absoluteFilePath(commandLine.FileToOpen);
    }
    QStringList startProblems;
    if (const std::string error = options.Folders.CreateMissing(); !error.empty()) {
        startProblems << QString::fromStdString(error);
    }
    const std::filesystem::path shippedGuide = halvane::app::FindShippedGuide(
        halvane::PathFromText(QApplication::applicationDirPath().toStdString()),
        halvane::PathFromText(HALVANE_INSTALLED_MANUALS));
    if (const std::string error = halvane::app::InstallProgramManual(options.Folders, shippedGuide);
        !error.empty()) {
        startProblems << QString::fromStdString(error);
    }

    halvane::gui::TMainForm mainForm(options);
    // The wizard pages, file windows and upload window, for as long as the program runs.
    const halvane::gui::ProgramWindows windows =
        halvane::gui::AddProgramWindows(mainForm, options.Folders.Data());
    mainForm.showMaximized();
    if (!startProblems.isEmpty()) {
        QMessageBox::warning(&mainForm, QStringLiteral("Halvane"), startProblems.join(QLatin1Char('\n')));
    }
    halvane::StopSignals stopSignals([&mainForm] { CloseProgram(mainForm); });
    if (commandLine.QuitAfterMs) {
        QTimer::singleShot(*commandLine.QuitAfterMs, &mainForm, [&mainForm] { CloseProgram(mainForm); });
    }
    return QApplication::exec();
}
