#pragma once
// The session the windows and the command line hold with an instrument, each operation
// one call with a typed outcome: connect (whole read or identification only), change the
// baud rate, finish a setup (write, pause, read back), and the rules around them: the link settings taken
// from and stored in the settings file, instrument errors making the next write restore the standard
// settings, a new baud rate kept without an answer, the record name proposal and the data guards.
//
// Plain C++ over the seams: the programs plug in the Qt serial port and event pump, the
// tests a virtual clock and an instrument model.
//
//     app::ProgramState state;
//     app::InstrumentOperations operations(state, {link, pump, timers, clock, ui}, folders);
//     operations.LoadLinkSettings();
//     operations.UseLink("/dev/ttyUSB0", std::nullopt, "RS232", false, "Dont Know");
//     if (operations.Connect(ConnectScope::FullRead).Ok()) { ... }
//
// One operation runs at a time (Gate()); RequestAbort() ends the one in progress within
// about two seconds; a port that goes away ends it as a lost link and is reported to the
// link-lost observer.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "acquisition/realtime_chain.h"
#include "app/instrument_outcomes.h"
#include "app/logger_operations.h"
#include "app/operation_gate.h"
#include "app/program_state.h"
#include "app/run_operations.h"
#include "settings/program_folders.h"
#include "settings/settings_file.h"

namespace halvane::test {
struct OperationsProbe;
}

namespace halvane::app {

struct InstrumentSeams {
    Link& link;
    Pump& pump;
    TimerFactory& timers;
    const Clock& clock;
    Ui& ui;
};

enum class ConnectScope {
    Identify, // interrupt and the two-command identification
    FullRead, // "Communicate": the family's whole configuration read as well
    // What an upload from the command line needs: the identification, then identity,
    // channels and labels (for the header files), memory figures and the file table.
    UploadRead,
};

class InstrumentOperations {
public:
    // `bounds`: the protocol's waits (reply guard, interrupt and per-rate search time,
    // lost-link silence); the standard ones unless the user set others.
    InstrumentOperations(ProgramState& state, const InstrumentSeams& seams, ProgramFolders folders,
                         const ProtocolBounds& bounds = {});
    ~InstrumentOperations();
    InstrumentOperations(const InstrumentOperations&) = delete;
    InstrumentOperations& operator=(const InstrumentOperations&) = delete;

    // --- link settings ------------------------------------------------------------------
    // Reads the settings file: the serial number, port and rate become the configuration's.
    // A file that cannot be read gives the standard settings and a notice.
    std::optional<Notice> LoadLinkSettings();
    const HalvaneSettings& Settings() const { return settings_; }
    // The port (device path; `comPort` its COM number when it has one), the link item and
    // whether choosing it changes the stored type (a click sets the link modes then), and
    // the baud item ("Dont Know" searches). False for a baud item that cannot be used.
    bool UseLink(const std::string& portName, std::optional<int> comPort, const std::string& linkType,
                 bool typeChanged, const std::string& baudItem);
    const std::string& PortName() const { return portName_; }
    bool SearchingBaud() const { return searchingBaud_; }
    // "Verify readings": readings whose damage their form cannot show are asked until two
    // replies agree (for noisy links). Taken from the settings file, off by default.
    void SetVerifyReadings(bool on) { engine_.SetVerifyReadings(on); }
    bool VerifyReadings() const { return engine_.VerifyReadings(); }
    // Stores SerialNo, BaudRate, CommsMode, the port and "Verify readings", keeping the
    // rest of the file.
    // Empty, or why it failed.
    std::string SaveLinkSettings();

    // --- operations ---------------------------------------------------------------------
    // Opens the port, interrupts (searching the rate when asked), identifies and, for a full
    // read, reads the configuration. On success the link settings are stored; instrument
    // errors of a full read make the next write restore the standard settings.
    ConnectOutcome Connect(ConnectScope scope);
    // Moves the connected instrument and the port to `rate`; the rate is kept and stored
    // whether or not the instrument answers at it.
    BaudOutcome ChangeBaud(int rate);
    // Writes what the request flags ask for, pauses and reads it back; the flags are
    // cleared afterwards.
    SetupOutcome FinishSetup();

    // --- abort, deadline, link lost -----------------------------------------------------
    // Ends the operation in progress (and a run) within a bounded time.
    void RequestAbort();
    // Lets the next operation run after an abort ended the last one.
    void ClearAbort();
    bool AbortRequested() const { return stop_.Requested(); }
    // Stops at once without a word to the instrument, for a program that closes: an abort
    // is asked for, a run ends, the engine's timers stop and no reply re-arms a matcher.
    void Halt();
    // Aborts the operation in progress once `ms` have passed from now, and reports it as
    // timed out; ClearDeadline() disarms it.
    void SetDeadline(std::int64_t ms);
    void ClearDeadline();
    bool DeadlinePassed() const { return deadlinePassed_; }
    bool PortLost() const;
    const std::string& PortLostReason() const { return portLostReason_; }
    // Told when the port goes away under the open line, with the reason.
    void SetLinkLostObserver(std::function<void(const std::string&)> observer) {
        linkLostObserver_ = std::move(observer);
    }

    // How an operation that was stopped ended: the port went away, the deadline passed, or
    // it was aborted.
    OperationStatus StoppedStatus() const;
    // How a sequence that writes and then reads ended: the port went away on its own, the
    // operation was stopped (or the deadline passed), or it ran to its end.
    OperationStatus WriteReadStatus(const SequenceResult& write, const SequenceResult& read) const;

    // --- parts --------------------------------------------------------------------------
    RunOperations& Run() { return run_; }
    LoggerOperations& Logger() { return logger_; }
    OperationGate& Gate() { return gate_; }
    ProgramState& State() { return state_; }
    RealTimeChain& Chain() { return chain_; }
    const ProgramFolders& Folders() const { return folders_; }
    const ConnectResult& LastConnect() const { return lastConnect_; }

private:
    friend struct test::OperationsProbe; // the protocol engine, for tests only

    // Keeps the configuration and channel set just read as the connected instrument's.
    void RememberConfigurationRead();

    ProgramState& state_;
    const Clock& clock_;
    Ui& ui_;
    ProgramFolders folders_;
    HalvaneSettings settings_;
    std::string portName_;
    std::optional<int> comPort_;
    bool searchingBaud_ = false;
    ConnectResult lastConnect_;

    // The operator's stop: the engine, the transfer and the translator look at it; only
    // these operations ask for it and clear it.
    StopToken stop_;
    ProtocolEngine engine_;
    InstrumentSession session_;
    RealTimeChain chain_;
    OperationGate gate_;
    std::unique_ptr<Timer> deadline_;
    bool deadlinePassed_ = false;
    std::string portLostReason_;
    std::function<void(const std::string&)> linkLostObserver_;

    // Last: they hold references to the parts above.
    RunOperations run_;
    LoggerOperations logger_;
};

} // namespace halvane::app
