/*
 * Turns the program's arguments and the ports from the environment into one CommandLine value,
 * without printing or exiting. The options are declared first, since both the help text and the
 * parse depend on them; then the values are read and checked one after another. The first problem
 * fills Error and returns at once, leaving later fields at their defaults, so a caller has to look
 * at Error before using the rest.
 */
#include "halvane/command_line.h"

#include <QCommandLineParser>
#include <QLocale>

#include "app/protocol_bound_choices.h"

namespace halvane::gui {

CommandLine ParseCommandLine(const QStringList& arguments, const std::vector<std::string>& environmentPorts) {
    CommandLine result;
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Halvane, the instrument program for KORVA, RUNDA and Vesk instruments.\n"
                       "The program folder is HALVANE_HOME when set; HALVANE_PORTS adds serial ports "
                       "(separated by \":\")."));
    // Declared as an ordinary option so that asking for help only sets a flag and the caller
    // decides when to show it.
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
    const QCommandLineOption replyTimeout(
        QString::fromLatin1(app::kReplyTimeoutRange.option + 2),
        QStringLiteral("How long a command's reply is waited for before it is sent again (default 20)."),
        QStringLiteral("SECONDS"));
    const QCommandLineOption interruptTime(
        QString::fromLatin1(app::kInterruptTimeRange.option + 2),
        QStringLiteral("How long an interrupt tries, and in a baud search how long each rate is tried "
                       "(default 15)."),
        QStringLiteral("SECONDS"));
    const QCommandLineOption silenceLimit(
        QString::fromLatin1(app::kSilenceLimitRange.option + 2),
        QStringLiteral("How long the instrument may send nothing, while being read or while sampling "
                       "continuously, before the link counts as lost (default 60)."),
        QStringLiteral("SECONDS"));
    const QCommandLineOption verifyReads(
        QStringLiteral("verify-reads"),
        QStringLiteral("Start with \"Verify readings\" on: readings are asked until two replies agree "
                       "(for noisy links)."));
    parser.addOption(verifyReads);
    parser.addOption(replyTimeout);
    parser.addOption(interruptTime);
    parser.addOption(silenceLimit);
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("A data file to display (\"*.0*\" or \"*.txt\")."),
                                 QStringLiteral("[FILE]"));
    // The help is made before any application object exists (so it needs no display), when
    // Qt cannot know the program's name yet.
    result.HelpText =
        parser.helpText().replace(QStringLiteral("<executable_name>"), QStringLiteral("halvane"));
    // Unlike process(), parse() neither ends the program nor needs an application object; it
    // returns false for an unknown option or a missing value.
    if (!parser.parse(arguments)) {
        result.Error = parser.errorText();
        return result;
    }
    // Set before the values are checked, so a help or version request is still recorded when a
    // later value is wrong.
    result.ShowHelp = parser.isSet(help);
    result.ShowVersion = parser.isSet(version);
    result.VerifyReadings = parser.isSet(verifyReads);
    for (const QString& name : parser.values(port)) {
        // "--port=" gives an empty name, which is dropped.
        if (!name.isEmpty()) {
            result.Ports.push_back(name.toStdString());
        }
    }
    // Ports from the environment follow those given as options, and duplicates are kept.
    result.Ports.insert(result.Ports.end(), environmentPorts.begin(), environmentPorts.end());
    if (parser.isSet(quitAfter)) {
        bool ok = false;
        const int ms = parser.value(quitAfter).toInt(&ok);
        // Zero is accepted; text, fractions and negative numbers are refused.
        if (!ok || ms < 0) {
            result.Error = QStringLiteral("--quit-after needs a number of milliseconds");
            return result;
        }
        result.QuitAfterMs = ms;
    }
    app::BoundSeconds seconds;
    // An absent option counts as success and leaves its value empty, so ChooseProtocolBounds can
    // tell "not given" from a number.
    const auto readSeconds = [&](const QCommandLineOption& option, std::optional<double>& value) {
        if (!parser.isSet(option)) {
            return true;
        }
        bool ok = false;
        // The C locale makes "2.5" read the same on every system, whatever its decimal separator.
        value = QLocale::c().toDouble(parser.value(option), &ok);
        if (!ok) {
            result.Error = QStringLiteral("--%1 needs a number of seconds").arg(option.names().constFirst());
        }
        return ok;
    };
    // The chain stops at the first bad value, so Error names that option and is not overwritten by
    // a later one.
    if (!readSeconds(replyTimeout, seconds.replySeconds) ||
        !readSeconds(interruptTime, seconds.interruptSeconds) ||
        !readSeconds(silenceLimit, seconds.silenceSeconds)) {
        return result;
    }
    std::string boundError;
    // Called even when none of the three options was given, so Bounds always comes from the same
    // place; an empty result means the reason is in boundError.
    if (const auto bounds = app::ChooseProtocolBounds(seconds, boundError)) {
        result.Bounds = *bounds;
    } else {
        result.Error = QString::fromStdString(boundError);
        return result;
    }
    const QStringList files = parser.positionalArguments();
    // Checked last, so a wrong option value is reported before a surplus file name.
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
