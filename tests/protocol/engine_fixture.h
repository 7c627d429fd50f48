/*
 * Runs the real engine and session against canned replies, with no port and no real waiting. A
 * test builds an EngineFixture, loads replies with a script helper or its own Answer calls, and
 * only then starts a read, since the fixture scripts nothing itself. Commands go from session to
 * engine to ModelLink, which keeps them for Sent(); what the engine stores ends up in state, and
 * data lines in data.
 */
#pragma once
// An engine on the virtual clock, talking to a scripted instrument through the
// in-process link.

#include <string>
#include <vector>

#include "protocol/instrument_session.h"
#include "protocol/protocol_engine.h"
#include "protocol/virtual_clock.h"
#include "scripted_instrument.h"
#include "support/model_link.h"
#include "support/recording_ui.h"

namespace halvane::test {

class CollectingDataHandler final : public DataLineHandler {
public:
    void OnDataLine(const std::string& line) override { lines.push_back(line); }
    std::vector<std::string> lines;
};

// Scripted replies of a KORVA CTD logger whose settings are all standard.
inline void ScriptFamilyACtd(ScriptedInstrument& i) {
    i.Answer("#032", "3815720K1");
    // The leading numbers 11, 14 and 49 come back in the #023 commands and in the #070 and #096
    // replies, so change them together.
    i.Answer("#062", "11;PAA;1;3;x\r\n14;THT;1;2;x\r\n49;COND;1;5;x");
    i.Answer("#004", "CONT;1;1;3600;NONE;1");
    i.Answer("#006", "OFF");
    i.Answer("#010", "0.000XYZ;1");
    i.Answer("#014", "OSTREVAN");
    i.Answer("#017", "OFF");
    i.Answer("#019", "PAA;DBAR; ;THT;C; ;COND;MS/CM; ;");
    i.Answer("#021", "PAA; ; ;THT;F; ;COND; ; ;");
    i.Answer("#023;11;1", "11;1;15;0;0;0;0;1;0");
    // THT is C in #019 but F in #021, hence 1.8 and 32 where the other two end in 1 and 0: 10 C
    // gives 10 x 1.8 + 32 = 50 F.
    i.Answer("#023;14;1", "14;1;15;0;0;0;0;1.8;32");
    i.Answer("#023;49;1", "49;1;15;0;0;0;0;1;0");
    i.Answer("#027", "[\t]");
    i.Answer("#030", "0.1;0.5");
    i.Answer("#034", "12345");
    i.Answer("#042", "BOTH");
    i.Answer("#044", "ON");
    i.Answer("#053", "05/03/2027 14:07:19");
    i.Answer("#055", "06/03/2027 08:00:00;1");
    i.Answer("#058", "1024 USED TOTAL 512226304 BYTES");
    i.Answer("#061", "North Sea");
    i.Answer("#066", "TARE");
    i.Answer("#070", "11;1;ABS;INCREASE");
    i.Answer("#072", "1;60;OFF;10;1");
    i.Answer("#073", "PSU;12.6");
    i.Answer("#079", "LITHIUM= 3.05V");
    i.Answer("#090", "KORVA CTD");
    i.Answer("#096", "OFF;49;1;20;2;20;1");
    i.Answer("#120", "ON");
    i.Answer("#134", "1");
    i.Answer("#047", "FILE001.DAT\tNorth Sea\t05/03/2027 10:00:00\t2048\r\n"
                     "FILE002.DAT\tNorth Sea\t05/03/2027 11:00:00\t4096");
}

// Scripted replies of a Vesk sound-velocity logger with pressure and temperature.
inline void ScriptVeskSvp(ScriptedInstrument& i) {
    // This code differs from the one #032 gives, so a test can tell which reply a stored value
    // came from.
    i.Answer("$CODE", "VESK LOGGER 3816500A");
    i.Answer("#032", "3816510B2");
    i.Answer("#084", "1");
    i.Answer("#094", "ON");
    i.Answer("#004", "HDR");
    i.Answer("#008", "ON");
    i.Answer("#010", "0.000");
    i.Answer("#012", "1");
    i.Answer("#017", "50.5");
    i.Answer("#019", "dBar unit");
    i.Answer("#021", "0.5");
    i.Answer("#027", "[\t]");
    i.Answer("#029", "Run:M4");
    i.Answer("#034", "54321");
    i.Answer("#038", "Harbour");
    i.Answer("#040", "M4");
    i.Answer("#092", "ON");
    i.Answer("#136", "P123 T456");
    i.Answer("#138", "05;03;2026");
    i.Answer("$OCLK", "05/03/2027 14:07:09");
    i.Answer("$VOLT", "V\tBAT= 12.1");
    i.Answer("$FREE", "Memory Used 2048 of 512226304 bytes");
    i.Answer("$DIR", "Directory\r\n1)\tF1.DAT\t05/03/2027 10:00:00\t[2048] bytes)\r\n"
                     "2)\tF2.DAT\t05/03/2027 11:00:00\t[4096] bytes)");
}

struct EngineFixture {
    // The argument sets the instrument's rate alone; store and link stay at 19200.
    // EngineFixture(9600) therefore starts with the two ends at different rates.
    explicit EngineFixture(int instrumentBaud = 19200) : instrument(instrumentBaud) {
        state.Config.BaudRate = 19200;
        link.SetBaudRate(19200);
        link.Open();
        engine.SetDataLineHandler(&data);
    }

    // The full read the comms wizard runs, with a fresh store.
    ConnectResult Communicate() { return session.Communicate(); }

    std::vector<std::string> Sent() const { return link.WrittenCommands(); }

    // Declaration order matters: the engine is built from the members above it and the session
    // from the engine, and destruction runs the other way.
    VirtualClock clock;
    ScriptedInstrument instrument;
    ModelLink link{clock, instrument};
    InstrumentState state;
    RecordingUi ui;
    CollectingDataHandler data;
    StopToken stop; // the operator's stop, as the operations own it
    // One clock takes three places, so timers, waits and the time of day advance together.
    ProtocolEngine engine{state, clock, clock, link, ui, clock, stop};
    InstrumentSession session{engine};
};

} // namespace halvane::test
