#pragma once
// Settings every simulated instrument shares: its line, its faults, its random seed and
// the reading of its clock at model time 0.

#include "core/date_time.h"

#include <cstdint>
#include <optional>

namespace halvane::sim {

struct LinkOptions {
    int baudRate = 19200;
    // Time from the end of a command line to the first byte of the reply.
    std::int64_t replyLatencyMs = 20;
    // An idle instrument falls asleep after this long without a command (0: never).
    // A sleeping instrument loses the byte that wakes it and whatever arrives while
    // it wakes up, which is why the PC interrupts and keeps the link alive.
    std::int64_t sleepAfterIdleMs = 300000;
    std::int64_t wakeUpMs = 50;
    // Characters closer together than this are lost (0: the instrument keeps up with
    // any pace). Slow command interpreters need the PC to pace what it sends.
    std::int64_t minCharGapMs = 0;
};

struct FaultOptions {
    bool silent = false;                    // never answers anything
    std::optional<int> silentAfterCommands; // answers this many command lines, then nothing
    // Falls silent this long after it was told to run (a cable cut mid-deployment).
    std::optional<std::int64_t> silentAfterRunMs;
    double errorRate = 0.0;  // a valid command is answered "ERROR"
    double dropRate = 0.0;   // each byte sent is lost
    double garbleRate = 0.0; // each byte sent is replaced by another
    // Lost and damaged bytes begin once this many command lines were answered cleanly.
    int damageAfterCommands = 0;
    // On the first bytes from the PC the instrument reports a new power source and
    // answers nothing else until it has initialised.
    bool powerOnMessage = false;
    std::int64_t initialisingMs = 120000;
};

// 2 June 2025 09:00:00: where an instrument's clock starts unless told otherwise.
DateTime DefaultClockStart();

struct InstrumentOptions {
    LinkOptions link;
    FaultOptions faults;
    std::uint64_t seed = 1;
    // Instrument clock at model time 0.
    DateTime clockAtStart = DefaultClockStart();
};

} // namespace halvane::sim
