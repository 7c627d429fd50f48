#pragma once
// The operator's paths through the protocol, as the wizards take them, each one call
// with a clear result: connect and read, identify, finish a setup (write and read back),
// erase memory, run, change the baud rate. The command line drives the engine through
// these; the GUI's pages do the same steps around their own windows.
//
// Wiring on a real port (a QCoreApplication must exist):
//
//     InstrumentState state;
//     QtEventPump pump;                       // platform/qt_event_pump.h
//     QtSerialLink port("/dev/ttyUSB0");      // platform/qt_serial_link.h
//     SystemClock clock;
//     ProtocolEngine engine(state, pump, pump, port, ui, clock);
//     InstrumentSession session(engine);
//     session.ChooseLinkType("RS232");
//     session.ChooseBaud("Dont Know");        // or "19200", ...
//     ConnectResult connected = session.Communicate();
//
// Set the request flags and values in state.Config before FinishSetup(); give the engine
// a DataLineHandler before Run() and keep the event loop running to receive data.

#include <set>
#include <string>
#include <string_view>

#include "protocol/protocol_engine.h"

namespace halvane {

enum class InterruptOutcome {
    Acknowledged,
    NoAnswer,     // every attempt (and every rate of a search) went unanswered
    Initialising, // the instrument reported a new power source; try again in 2 minutes
    PortFailed,   // the port could not be opened
};

struct ConnectResult {
    InterruptOutcome interrupt = InterruptOutcome::NoAnswer;
    std::string portError;
    SequenceResult read;      // the family's read (identification only for Identify)
    SequenceResult modeWrite; // run when the read found the link modes differ
    // The software version ("#032") got no usable reply, so the family is unknown.
    bool identificationFailed = false;
    // Zmodem frames came instead of a prompt (an upload cut off earlier was still
    // running): they were cancelled before the instrument was interrupted.
    bool strayTransferCancelled = false;
    // Replies of the identification and the read that came damaged and were asked again.
    int damagedReplies = 0;

    bool Interrupted() const { return interrupt == InterruptOutcome::Acknowledged; }
    // The instrument fell silent after the interrupt: "Communications Failed!".
    bool LinkLost() const { return read.linkLost || modeWrite.linkLost; }
    bool Cancelled() const { return read.cancelled || modeWrite.cancelled; }
    bool Connected() const { return Interrupted() && !identificationFailed && !LinkLost() && !Cancelled(); }
};

// The configuration fields (as the command line names them; "Channels" for the channel
// list) that steps of `read` should have set but that got no usable reply.
std::set<std::string> FieldsNotRead(const SequenceResult& read, bool compactFamily);
// The fields of the identification that got no usable reply (a refusal is an answer: a
// family-A instrument refuses "$CODE").
std::set<std::string> IdentityFieldsNotRead(const SequenceResult& identification);

struct RunResult {
    InterruptOutcome interrupt = InterruptOutcome::NoAnswer;
    bool commandSent = false;
};

class InstrumentSession {
public:
    explicit InstrumentSession(ProtocolEngine& engine) : engine_(engine) {}

    // The comms wizard's choices; false for an unknown item.
    bool ChooseLinkType(std::string_view type);
    bool ChooseBaud(std::string_view choice);

    // "Communicate": empties the channel store, opens the port, interrupts (searching the
    // baud rate if asked), identifies the family and reads the whole configuration; a
    // link-mode mismatch is written back at once.
    ConnectResult Communicate();
    // The same up to the identification, without the full read.
    ConnectResult Identify();
    // The identification and the read an upload needs (kReadScopeUpload): identity,
    // channels and labels for the header files, memory figures and the file table.
    ConnectResult ReadForUpload();
    // Opens the port if needed and interrupts; `after` says whether the family is told
    // again (Nothing to stop a running instrument).
    InterruptOutcome Interrupt(AfterInterrupt after);

    // "Finish Setup": the family's write, a pause, and a short read of what was asked for.
    // The request flags stay as they were; the caller clears them.
    SequenceResult FinishSetup(SequenceResult* write = nullptr);
    // "Erase Memory": erases the logger memory and reads the (empty) file table back.
    SequenceResult EraseMemory();
    // "Direct Reading": interrupts and starts the instrument; data lines follow.
    RunResult Run();
    // "Change Baud Rate": moves the instrument and the port to `rate`; true when the
    // instrument answered at the new rate.
    bool ChangeBaud(int rate);

    // Empties the channel store, as a new connection does.
    void ResetStore();

private:
    bool OpenPort(std::string& error);
    InterruptOutcome InterruptNow(AfterInterrupt after);

    ProtocolEngine& engine_;
};

} // namespace halvane
