#pragma once
// One instrument on a real serial port, for every command of halvane-cli that talks to
// an instrument: the options --port, --link and --baud turned into the choices of "Setup
// Com Port" (the settings file supplying what they leave open), the instrument operations
// wired on Qt's serial port and event loop, and their outcomes printed.
//
//     auto options = std::make_shared<ConnectionOptions>();
//     AddConnectionOptions(*command, *options);
//     command->callback([options, &context] {
//         InstrumentConnection connection(context, *options);
//         if (!connection.Prepare() || !connection.Connect(ConnectScope::FullRead)) {
//             return; // the message is printed and context.exitCode set
//         }
//         ... connection.Operations(), connection.State() ...
//     });
//
// A QCoreApplication must exist.

#include <optional>
#include <string>

#include "app/instrument_operations.h"
#include "app/protocol_bound_choices.h"
#include "cli/cli_support.h"
#include "cli/cli_ui.h"
#include "platform/qt_event_pump.h"
#include "platform/qt_serial_link.h"

namespace halvane::cli {

struct ConnectionOptions {
    std::optional<std::string> port; // --port PATH
    std::optional<std::string> link; // --link RS232|Bluetooth|RS485|RS422|FSK
    std::optional<std::string> baud; // --baud RATE|auto
    bool verbose = false;            // --verbose: show the engine's progress texts
    // --verify-reads / --no-verify-reads: readings asked until two replies agree; unset
    // keeps the choice stored by "Setup Com Port" (off unless turned on).
    std::optional<bool> verifyReads;
    // --reply-timeout, --interrupt-time, --silence-limit (seconds): the protocol's waits.
    app::BoundSeconds bounds;
};

// Adds --port, --link, --baud, --verbose and the three waits to a command.
void AddConnectionOptions(CLI::App& command, ConnectionOptions& options);

using ConnectScope = app::ConnectScope;

// The longest a connection (interrupt, baud search, read) may take before the command
// gives up: an instrument that keeps answering just often enough never ends it otherwise.
// A slow link (FSK, RS485) paces every step by seconds.
int ConnectionAllowanceSeconds(const TInstrumentConfig& config);

class InstrumentConnection {
public:
    InstrumentConnection(CliContext& context, const ConnectionOptions& options);
    InstrumentConnection(const InstrumentConnection&) = delete;
    InstrumentConnection& operator=(const InstrumentConnection&) = delete;

    // Reads the settings file and makes the choices of "Setup Com Port". False (with the
    // message printed and exit status 2) when an option cannot be honoured.
    bool Prepare();

    // Opens the port, interrupts the instrument (searching the baud rate for "auto") and
    // reads it, within ConnectionAllowanceSeconds(). False, with the message printed and
    // the exit status set, when that failed. On success the problems a full read found
    // are shown as warnings.
    bool Connect(ConnectScope scope);

    // Stores the link settings; a failure is shown as a warning; false then.
    bool SaveSettings();

    // Shows why an interrupt failed and sets the exit status.
    void ReportInterruptFailure(InterruptOutcome outcome, const std::string& portError);
    // Shows that the instrument fell silent during `sequence` (naming the last step it
    // answered), or that the operator stopped it, and sets the exit status.
    void ReportLinkLost(const SequenceResult& sequence);
    // Shows a typed warning or notice of an operation.
    void ReportNotice(const app::Notice& notice);

    CliContext& Context() { return context_; }
    app::InstrumentOperations& Operations() { return operations_; }
    InstrumentState& State() { return state_.Instrument; }
    QtEventPump& EventPump() { return pump_; }
    CliUi& Operator() { return ui_; }
    const Clock& WallClock() const { return clock_; }
    const ProgramFolders& Folders() const { return operations_.Folders(); }
    const std::string& PortName() const { return operations_.PortName(); }
    bool PortOpen() const { return port_.IsOpen(); }
    const ConnectResult& LastConnect() const { return operations_.LastConnect(); }

private:
    void ReportConnectFailure(const app::ConnectOutcome& outcome);

    CliContext& context_;
    ConnectionOptions options_;

    app::ProgramState state_;
    CliUi ui_;
    QtEventPump pump_;
    QtSerialLink port_;
    SystemClock clock_;
    app::InstrumentOperations operations_;
};

} // namespace halvane::cli
