#pragma once
// Drives an instrument model on a virtual clock the way the PC would: sends bytes at
// the PC's line speed, jumps from event to event and collects what the instrument says.

#include "sim/instrument_model.h"
#include "sim/instrument_options.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace halvane::sim::testing {

// Default instrument options with the line at `baud`.
inline InstrumentOptions AtBaud(int baud) {
    InstrumentOptions o;
    o.link.baudRate = baud;
    return o;
}

class ModelHarness {
public:
    ModelHarness(InstrumentModel& model, int pcBaud) : model_(model), pcBaud_(pcBaud) {}

    std::int64_t Now() const { return now_; }
    void SetPcBaud(int baud) { pcBaud_ = baud; }

    void Send(std::string_view bytes) { model_.Receive(bytes, pcBaud_, now_); }
    // One character at a time with `gapMs` after each, collecting output meanwhile.
    std::string SendPaced(std::string_view bytes, std::int64_t gapMs);

    // Runs the clock for `ms`, returning everything the instrument sent meanwhile.
    std::string RunFor(std::int64_t ms);
    // Runs until the output holds `marker` or `limitMs` passes; returns the output.
    std::string RunUntil(std::string_view marker, std::int64_t limitMs);

    // Sends `command` with CR LF and returns the reply as the PC's reply matcher sees
    // it: the text between the first line break and the ">" prompt, trimmed. Returns
    // "<no reply>" when no prompt comes within 20 s.
    std::string Ask(std::string_view command, std::int64_t gapMs = 0);

    // The bare interrupt: "#", 200 ms, CR LF; returns the output of the next second.
    std::string Interrupt();

private:
    InstrumentModel& model_;
    int pcBaud_;
    std::int64_t now_ = 0;
};

} // namespace halvane::sim::testing
