#include "halvane/command_line.h"

#include <QCommandLineParser>

namespace halvane::gui {

CommandLine ParseCommandLine(const QStringList& arguments, const std::vector<std::string>& environmentPorts) {
    CommandLine result;
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Halvane, the instrument program for KORVA, RUNDA and Vesk instruments.\n"
                       "The program folder is HALVANE_HOME when set; HALVANE_PORTS adds serial ports "
                       "(separated by \":\")."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the program's version."));
    const QCommandLineOption port(
        QStringLiteral("port"),
        QStringLiteral("Add a serial port to the list the wizard offers (repeatable)."),
        QStringLiteral("PATH"));
    const QCommandLineOption quitAfter(QStringLiteral("quit-after"),
                                       QStringLiteral("Close the program after MS milliseconds, saving the "
                                                      "settings as a close by the operator does."),
                                       QStringLiteral("MS"));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(port);
    parser.addOption(quitAfter);
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("A data file to display (\"*.0*\" or \"*.txt\")."),
                                 QStringLiteral("[FILE]"));
    // The help is made before any application object exists (so it needs no display), when
    // Qt cannot know the program's name yet.
    result.HelpText =
        parser.helpText().replace(QStringLiteral("<executable_name>"), QStringLiteral("halvane"));
    if (!parser.parse(arguments)) {
        result.Error = parser.errorText();
        return result;
    }
    result.ShowHelp = parser.isSet(help);
    result.ShowVersion = parser.isSet(version);
    for (const QString& name : parser.values(port)) {
        if (!name.isEmpty()) {
            result.Ports.push_back(name.toStdString());
        }
    }
    result.Ports.insert(result.Ports.end(), environmentPorts.begin(), environmentPorts.end());
    if (parser.isSet(quitAfter)) {
        bool ok = false;
        const int ms = parser.value(quitAfter).toInt(&ok);
        if (!ok || ms < 0) {
            result.Error = QStringLiteral("--quit-after needs a number of milliseconds");
            return result;
        }
        result.QuitAfterMs = ms;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        result.Error = QStringLiteral("Only one data file can be opened");
        return result;
    }
    if (!files.isEmpty()) {
        result.FileToOpen = files.constFirst();
    }
    return result;
}

} // namespace halvane::gui
