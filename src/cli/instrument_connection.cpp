/*
 * Turns the connection options into a working instrument link and puts its failures into words and
 * exit codes. The constructor wires port, event pump, clock and console into the operations
 * object, Prepare settles port, link type and baud rate, and Connect does the work under a
 * deadline. Prepare must have succeeded before Connect, because it names the port and hands over
 * the link choice. When either fails, an error is printed to context_.err and the command is
 * expected to stop; notices are printed too but leave the exit code alone.
 */
#include "cli/instrument_connection.h"

#include "app/com_port_choices.h"
#include "platform/port_discovery.h"
#include "protocol/link_choices.h"

namespace halvane::cli {

// CLI11 stores into the members of options while parsing, so the caller must keep that object
// alive and in place until then. The port, link and baud texts are not checked here; Prepare
// judges them together with the stored settings.
void AddConnectionOptions(CLI::App& command, ConnectionOptions& options) {
    command.add_option("--port", options.port,
                       "Serial port (\"/dev/ttyUSB0\", \"COM3\"); default: the first "
                       "of HALVANE_PORTS, else the port used last");
    command
        .add_option("--link", options.link,
                    "Link type: RS232, Bluetooth, RS485, RS422 or FSK; default: the type used last")
        ->type_name("TYPE");
    command
        .add_option("--baud", options.baud,
                    "Baud rate, or \"auto\" to search for it; default: the rate used last")
        ->type_name("RATE|auto");
    command.add_flag("--verbose", options.verbose, "Show what is being done");
    // One option with two spellings: the first stores true, the second false, and giving neither
    // leaves the optional empty. Prepare needs that third state to tell "off" from "not said".
    command.add_flag("--verify-reads,!--no-verify-reads", options.verifyReads,
                     "Ask each reading whose damage cannot otherwise be seen (serial number, names, "
                     "labels, memory, file table) until two replies agree, for noisy links; default: as "
                     "stored by Setup Com Port (off)");
    // The range object supplies both the option's name and its limits. The option binds to the
    // referenced member of options.bounds, so it stays valid after this local lambda is gone.
    const auto addBound = [&command](const app::BoundSecondsRange& range, std::optional<double>& value,
                                     const std::string& help) {
        command.add_option(range.option, value, help)
            ->type_name("SECONDS")
            ->check(CLI::Range(range.least, range.most));
    };
    addBound(app::kReplyTimeoutRange, options.bounds.replySeconds,
             "How long a command's reply is waited for before it is sent again (default 20)");
    addBound(app::kInterruptTimeRange, options.bounds.interruptSeconds,
             "How long an interrupt tries, and with --baud auto how long each rate is tried "
             "(default 15)");
    addBound(app::kSilenceLimitRange, options.bounds.silenceSeconds,
             "How long the instrument may send nothing, while being read or while sampling "
             "continuously, before the link counts as lost (default 60)");
}

namespace {
// The options are range-checked as they are parsed, so the bounds are always chosen.
ProtocolBounds ChosenBounds(const ConnectionOptions& options) {
    // If no bounds come back all the same, default ones are used and this text is not shown.
    std::string error;
    return app::ChooseProtocolBounds(options.bounds, error).value_or(ProtocolBounds{});
}
} // namespace

// Judged by the configuration as it stands at the moment of the call, so two calls around a read
// may differ.
int ConnectionAllowanceSeconds(const TInstrumentConfig& config) {
    return config.IsSlowLink() ? 900 : 300;
}

// Members are built in the order the class declares them, not the order written here. As
// operations_ is declared last, the state, port, pump, clock and console it is handed already
// exist, and they are destroyed after it. The pump is passed twice because it fills two of the
// roles. The options are copied, so the caller's object is not needed later.
InstrumentConnection::InstrumentConnection(CliContext& context, const ConnectionOptions& options)
    : context_(context), options_(options), ui_(context.err),
      operations_(state_, {port_, pump_, pump_, clock_, ui_}, ProgramFolders::Locate(),
                  ChosenBounds(options)) {
    ui_.SetVerbose(options.verbose);
}

// The settings are loaded first because they fill in what the command line leaves open. Unreadable
// settings only cause a notice, while a missing port or an unusable link choice ends with
// kExitUsage.
bool InstrumentConnection::Prepare() {
    if (const auto notice = operations_.LoadLinkSettings()) {
        ReportNotice(*notice);
    }
    const HalvaneSettings& settings = operations_.Settings();
    // The option is offered along with the environment's ports and the stored name and number; an
    // empty result means that none of them gave a port.
    const std::string portName =
        app::ChoosePort(options_.port, PortsFromEnvironment(), settings.PortName, settings.ComPort);
    if (portName.empty()) {
        context_.err << "Error: no serial port given: use --port PATH\n";
        context_.exitCode = kExitUsage;
        return false;
    }

    // A refused choice is told by a non-empty error text, so that is tested before the other
    // fields are used.
    const app::LinkChoice choice =
        app::ChooseLink(settings.CommsMode, settings.BaudRate, options_.link, options_.baud);
    if (!choice.error.empty()) {
        context_.err << "Error: " << choice.error << '\n';
        context_.exitCode = kExitUsage;
        return false;
    }
    port_.SetPortName(portName);
    // Tests whether the flag was given, not its value, so --no-verify-reads passes false on and
    // overrides a stored "on".
    if (options_.verifyReads) {
        operations_.SetVerifyReadings(*options_.verifyReads);
    }
    // The rate quoted on failure is the one ChooseLink settled on, which may come from the
    // settings and not from --baud.
    if (!operations_.UseLink(portName, app::ComPortNumber(portName), choice.linkType, choice.typeChanged,
                             choice.baudItem)) {
        context_.err << "Error: baud rate \"" << choice.baudItem << "\" cannot be used\n";
        context_.exitCode = kExitUsage;
        return false;
    }
    return true;
}

bool InstrumentConnection::Connect(ConnectScope scope) {
    // Taken once, before connecting, so the deadline and the timeout message give the same figure
    // even if the read changes the configuration.
    const int allowance = ConnectionAllowanceSeconds(State().Config);
    // The deadline is in milliseconds: an allowance of 300 s becomes 300000.
    operations_.SetDeadline(static_cast<std::int64_t>(allowance) * 1000);
    const app::ConnectOutcome outcome = operations_.Connect(scope);
    // Cleared before the outcome is looked at, so that no return path leaves the deadline running
    // for later operations on this connection.
    operations_.ClearDeadline();
    if (!outcome.Ok()) {
        // Handled here and not in ReportConnectFailure because the message needs the allowance.
        if (outcome.status == app::OperationStatus::TimedOut) {
            context_.err << "Error: the instrument on " << PortName() << " was not ready within " << allowance
                         << " s; stopped while reaching it\n";
            context_.exitCode = kExitNoAnswer;
            return false;
        }
        ReportConnectFailure(outcome);
        return false;
    }
    for (const app::Notice& notice : outcome.notices) {
        ReportNotice(notice);
    }
    // Goes by what the read reports and not by options_.verifyReads, since the stored setting can
    // turn verification on without the flag.
    if (outcome.detail.read.readingsVerified) {
        context_.err << "Note: readings verified: each reading that cannot be checked otherwise was asked "
                        "until two replies agreed\n";
    }
    return true;
}

// Chooses the message and exit code from the operation's status, and passes failed interrupts and
// lost links on to the two methods that commands can also call directly.
void InstrumentConnection::ReportConnectFailure(const app::ConnectOutcome& outcome) {
    using app::OperationStatus;
    const ConnectResult& result = outcome.detail;
    switch (outcome.status) {
    case OperationStatus::Aborted:
        context_.err << "Error: stopped before the instrument was ready\n";
        context_.exitCode = kExitFailure;
        return;
    case OperationStatus::PortFailed:
    case OperationStatus::NoAnswer:
    case OperationStatus::Initialising:
        // Both conditions are needed: with any other interrupt outcome, such as a port that would
        // not open, that outcome is the better explanation even if a transfer was cancelled.
        if (result.interrupt == InterruptOutcome::NoAnswer && result.strayTransferCancelled) {
            // Not a cabling fault: the instrument was still busy with a file transfer.
            context_.err << "Error: the instrument on " << PortName()
                         << " was still sending a file transfer (an upload cut off earlier); the transfer "
                            "was cancelled but the instrument did not answer in time: try again\n";
            context_.exitCode = kExitNoAnswer;
            return;
        }
        ReportInterruptFailure(result.interrupt, result.portError);
        return;
    case OperationStatus::NotIdentified:
        context_.err
            << "Error: Communications Failed! the instrument on " << PortName()
            << " gave no usable reply to \"#032\" (Getting Software Version); its family is unknown\n";
        context_.exitCode = kExitNoAnswer;
        return;
    case OperationStatus::LinkLost:
        // The port is asked about first; otherwise a port that went away would be reported as an
        // instrument that stopped answering, with the wrong exit code.
        if (operations_.PortLost()) {
            context_.err << "Error: the serial port went away: " << operations_.PortLostReason() << '\n';
            context_.exitCode = kExitPortFailed;
            return;
        }
        ReportLinkLost(outcome.EndedSequence());
        return;
    // These share the general message below. Connect deals with TimedOut itself, so that status
    // does not arrive from there.
    case OperationStatus::Refused:
    case OperationStatus::TimedOut:
    case OperationStatus::Done:
        break;
    }
    context_.err << "Error: the connection could not be made\n";
    context_.exitCode = kExitFailure;
}

// Acknowledged is no failure: nothing is printed and the exit code stays as it was. The other
// outcomes set kExitPortFailed or kExitNoAnswer.
void InstrumentConnection::ReportInterruptFailure(InterruptOutcome outcome, const std::string& portError) {
    switch (outcome) {
    case InterruptOutcome::Acknowledged:
        return;
    case InterruptOutcome::PortFailed:
        // The port name is printed only when portError is empty; otherwise that text takes its
        // place.
        context_.err << "Error: cannot open serial port " << (portError.empty() ? PortName() : portError)
                     << '\n';
        context_.exitCode = kExitPortFailed;
        return;
    case InterruptOutcome::Initialising:
        context_.err << "Error: Failed to Interrupt: New power source. Instrument initialising please wait 2 "
                        "minutes.\n";
        context_.exitCode = kExitNoAnswer;
        return;
    case InterruptOutcome::NoAnswer:
        break;
    }
    context_.err << "Error: Failed to Interrupt: no answer from the instrument on " << PortName();
    // A search tries several rates, so naming the configured one as the rate that failed would
    // mislead.
    if (operations_.SearchingBaud()) {
        context_.err << " at any baud rate tried\n";
    } else {
        context_.err << " at " << State().Config.BaudRate << " baud\n";
    }
    context_.err << "Check the port and link type, try --baud auto, check cables, connections and power.\n";
    context_.exitCode = kExitNoAnswer;
}

void InstrumentConnection::ReportLinkLost(const SequenceResult& sequence) {
    // A stop by the operator is told apart from silence: it gives kExitFailure and does not blame
    // the instrument, while silence gives kExitNoAnswer.
    if (sequence.cancelled) {
        context_.err << "Error: stopped while talking to the instrument\n";
        context_.exitCode = kExitFailure;
        return;
    }
    context_.err << "Error: Communications Failed! the instrument on " << PortName() << " stopped answering "
                 << sequence.LastAnsweredText() << "; nothing more was read from it\n";
    context_.exitCode = kExitNoAnswer;
}

// Leaves the exit code to the caller, since a notice may accompany a success. Which member holds
// the details depends on the kind: text, items or steps.
void InstrumentConnection::ReportNotice(const app::Notice& notice) {
    switch (notice.kind) {
    case app::NoticeKind::SettingsUnreadable:
        // The text says that the standard settings are used.
        context_.err << "Warning: " << notice.text << '\n';
        return;
    case app::NoticeKind::SettingsNotSaved:
        context_.err << "Warning: settings not saved: " << notice.text << '\n';
        return;
    case app::NoticeKind::InstrumentErrors:
        context_.err << "Warning: Instrument Error!";
        // Each text is closed by a full stop with no space between, so items "A" and "B" print as
        // "Instrument Error!A.B.".
        for (const std::string& text : notice.items) {
            context_.err << text << '.';
        }
        context_.err << '\n';
        return;
    case app::NoticeKind::StepsSkipped:
        context_.err << "Warning: steps of the read were skipped (refused or no usable reply):";
        for (const int step : notice.steps) {
            context_.err << ' ' << step;
        }
        context_.err << '\n';
        return;
    case app::NoticeKind::FieldsNotRead:
        context_.err << "Warning: not read from the instrument (its step failed):";
        for (const std::string& field : notice.items) {
            context_.err << ' ' << field;
        }
        context_.err << '\n';
        return;
    case app::NoticeKind::LinkModeChanged:
        context_.err
            << "Note: the instrument's link mode was changed to " << notice.text
            << ": disconnect the Y-lead and attach the communications hardware (FSK or RS485 adaptor)\n";
        return;
    case app::NoticeKind::TransferCancelled:
        context_.err << "Note: the instrument was still sending a file transfer (an upload cut off "
                        "earlier); the transfer was cancelled\n";
        return;
    case app::NoticeKind::RunWithoutAcknowledged:
        context_.err << "Warning: Failed to Interrupt before the run command; it was sent all the same\n";
        return;
    // For this kind the first element of steps is a count of damaged replies, not a step number.
    // An empty list prints 0, as front() must not be called on it.
    case app::NoticeKind::NoisyLine:
        context_.err
            << "Warning: the line is noisy: " << (notice.steps.empty() ? 0 : notice.steps.front())
            << " damaged replies were asked again; free texts (site information, names, headers) "
               "cannot be checked and may still hold damage: check the cable or lower the baud rate\n";
        return;
    }
}

// A failure comes back as a non-empty text and is shown as a warning. The exit code is not
// changed, so a caller that minds must act on the false.
bool InstrumentConnection::SaveSettings() {
    const std::string error = operations_.SaveLinkSettings();
    if (!error.empty()) {
        ReportNotice({app::NoticeKind::SettingsNotSaved, error, {}, {}});
        return false;
    }
    return true;
}

} // namespace halvane::cli
