#include "cli/instrument_connection.h"

#include "cli/connection_choices.h"
#include "platform/port_discovery.h"
#include "protocol/link_choices.h"

namespace halvane::cli {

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
}

InstrumentConnection::InstrumentConnection(CliContext& context, const ConnectionOptions& options)
    : context_(context), options_(options), folders_(ProgramFolders::Locate()), ui_(context.err),
      engine_(state_, pump_, pump_, port_, ui_, clock_), session_(engine_) {
    ui_.SetVerbose(options.verbose);
}

bool InstrumentConnection::Prepare() {
    const SettingsReadResult read =
        ReadSettingsFile(folders_.SettingsFile(), state_.Config.CompactFamily == 1);
    if (!read.Error.empty()) {
        context_.err << "Warning: " << read.Error << "; using the standard settings\n";
    }
    settings_ = read.Settings;
    TInstrumentConfig& config = state_.Config;
    config.SerialNo = settings_.SerialNo;
    config.ComPort = settings_.ComPort;
    config.BaudRate = settings_.BaudRate;

    portName_ = ChoosePort(options_.port, PortsFromEnvironment(), settings_.PortName, settings_.ComPort);
    if (portName_.empty()) {
        context_.err << "Error: no serial port given: use --port PATH\n";
        context_.exitCode = kExitUsage;
        return false;
    }

    const LinkChoice choice =
        ChooseLink(settings_.CommsMode, settings_.BaudRate, options_.link, options_.baud);
    if (!choice.error.empty()) {
        context_.err << "Error: " << choice.error << '\n';
        context_.exitCode = kExitUsage;
        return false;
    }
    // Choosing the item the page already shows is no click: the link modes stay unread.
    if (choice.typeChanged) {
        session_.ChooseLinkType(choice.linkType);
    } else {
        config.CommsMode = choice.linkType;
    }
    port_.SetPortName(portName_);
    if (!session_.ChooseBaud(choice.baudItem)) {
        context_.err << "Error: baud rate \"" << choice.baudItem << "\" cannot be used\n";
        context_.exitCode = kExitUsage;
        return false;
    }
    searchedBaud_ = choice.baudItem == kDontKnowBaud;
    if (const auto number = ComPortNumber(portName_)) {
        config.ComPort = *number;
    }
    return true;
}

bool InstrumentConnection::Connect(ConnectScope scope) {
    lastConnect_ = scope == ConnectScope::FullRead ? session_.Communicate() : session_.Identify();
    if (state_.Link.CancelRequested == 1) {
        context_.err << "Error: stopped before the instrument was ready\n";
        context_.exitCode = kExitFailure;
        return false;
    }
    if (!lastConnect_.Interrupted()) {
        ReportInterruptFailure(lastConnect_.interrupt, lastConnect_.portError);
        return false;
    }
    if (!lastConnect_.Connected()) {
        ReportLostConnection(lastConnect_);
        return false;
    }
    // The identification reads every instrument as family B first, so a family-A
    // instrument refuses a step of it: only a full read has problems worth showing.
    if (scope == ConnectScope::FullRead) {
        ReportReadProblems(lastConnect_);
    }
    SaveSettings();
    return true;
}

void InstrumentConnection::ReportInterruptFailure(InterruptOutcome outcome, const std::string& portError) {
    switch (outcome) {
    case InterruptOutcome::Acknowledged:
        return;
    case InterruptOutcome::PortFailed:
        context_.err << "Error: cannot open serial port " << (portError.empty() ? portName_ : portError)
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
    context_.err << "Error: Failed to Interrupt: no answer from the instrument on " << portName_;
    if (searchedBaud_) {
        context_.err << " at any baud rate tried\n";
    } else {
        context_.err << " at " << state_.Config.BaudRate << " baud\n";
    }
    context_.err << "Check the port and link type, try --baud auto, check cables, connections and power.\n";
    context_.exitCode = kExitNoAnswer;
}

void InstrumentConnection::ReportLostConnection(const ConnectResult& result) {
    if (result.Cancelled()) {
        context_.err << "Error: stopped while reading the instrument\n";
        context_.exitCode = kExitFailure;
        return;
    }
    if (result.identificationFailed) {
        context_.err
            << "Error: Communications Failed! the instrument on " << portName_
            << " gave no usable reply to \"#032\" (Getting Software Version); its family is unknown\n";
        context_.exitCode = kExitNoAnswer;
        return;
    }
    const SequenceResult& lost = result.modeWrite.linkLost ? result.modeWrite : result.read;
    ReportLinkLost(lost);
}

void InstrumentConnection::ReportLinkLost(const SequenceResult& sequence) {
    if (sequence.cancelled) {
        context_.err << "Error: stopped while talking to the instrument\n";
        context_.exitCode = kExitFailure;
        return;
    }
    context_.err << "Error: Communications Failed! the instrument on " << portName_ << " stopped answering "
                 << sequence.LastAnsweredText() << "; nothing more was read from it\n";
    context_.exitCode = kExitNoAnswer;
}

bool InstrumentConnection::ReadFailed(const char* field) const {
    return FieldsNotRead(lastConnect_.read, state_.Config.CompactFamily == 1).count(field) != 0;
}

void InstrumentConnection::ReportReadProblems(const ConnectResult& result) {
    const std::int32_t errors = state_.Config.InstrumentErrors;
    if (errors != 0) {
        context_.err << "Warning: Instrument Error!";
        for (const std::string& text : InstrumentErrorTexts(errors)) {
            context_.err << text << '.';
        }
        context_.err << '\n';
        // As when the error page is shown: the next write puts the standard settings back.
        state_.Config.RestoreDefaults = 1;
    }
    if (result.read.ran && !result.read.skippedSteps.empty()) {
        context_.err << "Warning: steps of the read were skipped (refused or no usable reply):";
        for (const int step : result.read.skippedSteps) {
            context_.err << ' ' << step;
        }
        context_.err << '\n';
    }
    const std::set<std::string> missing = FieldsNotRead(result.read, state_.Config.CompactFamily == 1);
    if (!missing.empty()) {
        context_.err << "Warning: not read from the instrument (its step failed):";
        for (const std::string& field : missing) {
            context_.err << ' ' << field;
        }
        context_.err << '\n';
    }
    if (state_.Config.CommsModeMismatch == 1) {
        context_.err
            << "Note: the instrument's link mode was changed to " << state_.Config.CommsMode
            << ": disconnect the Y-lead and attach the communications hardware (FSK or RS485 adaptor)\n";
    }
}

bool InstrumentConnection::SaveSettings() {
    const TInstrumentConfig& config = state_.Config;
    settings_.SerialNo = config.SerialNo;
    settings_.BaudRate = config.BaudRate;
    settings_.CommsMode = config.CommsMode;
    if (const auto number = ComPortNumber(portName_)) {
        settings_.ComPort = *number;
        settings_.PortName.clear();
    } else {
        settings_.PortName = portName_;
    }
    std::string error = folders_.CreateMissing();
    if (error.empty()) {
        error = WriteSettingsFile(folders_.SettingsFile(), settings_);
    }
    if (!error.empty()) {
        context_.err << "Warning: settings not saved: " << error << '\n';
        return false;
    }
    return true;
}

} // namespace halvane::cli
