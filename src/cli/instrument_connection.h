#pragma once
// One instrument on a real serial port, for every command of halvane-cli that talks to
// an instrument: the port, link type and baud rate chosen as "Setup Com Port" chooses
// them (the settings file supplying what the options leave open), the engine wired on Qt's
// serial port and event loop, the connection itself ("Communicate" or identification
// only), and the link settings stored again after a successful connection.
//
//     auto options = std::make_shared<ConnectionOptions>();
//     AddConnectionOptions(*command, *options);
//     command->callback([options, &context] {
//         InstrumentConnection connection(context, *options);
//         if (!connection.Prepare() || !connection.Connect(ConnectScope::FullRead)) {
//             return; // the message is printed and context.exitCode set
//         }
//         ... connection.Session(), connection.State() ...
//     });
//
// A QCoreApplication must exist.

#include <optional>
#include <string>

#include "cli/cli_support.h"
#include "cli/cli_ui.h"
#include "platform/qt_event_pump.h"
#include "platform/qt_serial_link.h"
#include "protocol/instrument_session.h"
#include "protocol/protocol_engine.h"
#include "settings/program_folders.h"
#include "settings/settings_file.h"

namespace halvane::cli {

struct ConnectionOptions {
    std::optional<std::string> port; // --port PATH
    std::optional<std::string> link; // --link RS232|Bluetooth|RS485|RS422|FSK
    std::optional<std::string> baud; // --baud RATE|auto
    bool verbose = false;            // --verbose: show the engine's progress texts
};

// Adds --port, --link, --baud and --verbose to a command.
void AddConnectionOptions(CLI::App& command, ConnectionOptions& options);

enum class ConnectScope {
    Identify, // interrupt and the two-command identification
    FullRead, // "Communicate": the family's whole configuration read as well
};

class InstrumentConnection {
public:
    InstrumentConnection(CliContext& context, const ConnectionOptions& options);
    InstrumentConnection(const InstrumentConnection&) = delete;
    InstrumentConnection& operator=(const InstrumentConnection&) = delete;

    // Reads the settings file and makes the choices of "Setup Com Port". False (with the
    // message printed and exit status 2) when an option cannot be honoured.
    bool Prepare();

    // Opens the port, interrupts the instrument (searching the baud rate for "auto") and
    // reads it. False, with the message printed and the exit status set, when the port
    // cannot be opened or the instrument does not answer. On success the link settings
    // are stored in the settings file, and problems a full read found are shown as
    // warnings; instrument errors also make the next write restore the standard settings,
    // as the "Instrument Error!" page does.
    bool Connect(ConnectScope scope);

    // Stores SerialNo, BaudRate, CommsMode and the port in the settings file, keeping the
    // rest of the file. A failure is shown as a warning; false then.
    bool SaveSettings();

    // Shows why an interrupt failed and sets the exit status.
    void ReportInterruptFailure(InterruptOutcome outcome, const std::string& portError);
    // Shows that the instrument fell silent during `sequence` (naming the last step it
    // answered), or that the operator stopped it, and sets the exit status.
    void ReportLinkLost(const SequenceResult& sequence);

    // Whether the connection's read left `field` (a configuration field, or "Channels")
    // unread because its step got no usable reply.
    bool ReadFailed(const char* field) const;

    CliContext& Context() { return context_; }
    InstrumentState& State() { return state_; }
    ProtocolEngine& Engine() { return engine_; }
    InstrumentSession& Session() { return session_; }
    QtEventPump& EventPump() { return pump_; }
    CliUi& Operator() { return ui_; }
    const Clock& WallClock() const { return clock_; }
    const ProgramFolders& Folders() const { return folders_; }
    const std::string& PortName() const { return portName_; }
    bool PortOpen() const { return port_.IsOpen(); }
    const ConnectResult& LastConnect() const { return lastConnect_; }

private:
    void ReportReadProblems(const ConnectResult& result);
    void ReportLostConnection(const ConnectResult& result);

    CliContext& context_;
    ConnectionOptions options_;
    ProgramFolders folders_;
    HalvaneSettings settings_;
    std::string portName_;
    bool searchedBaud_ = false;
    ConnectResult lastConnect_;

    InstrumentState state_;
    CliUi ui_;
    QtEventPump pump_;
    QtSerialLink port_;
    SystemClock clock_;
    ProtocolEngine engine_;
    InstrumentSession session_;
};

} // namespace halvane::cli
