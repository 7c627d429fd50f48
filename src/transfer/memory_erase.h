#pragma once
// "Erase Memory": two confirmations, the family's write with only the erase request set,
// then a short read that refreshes the memory figures and the file table.

#include <cstdint>
#include <string>

#include "protocol/protocol_engine.h"

namespace halvane {

// The window moves its progress bar while the instrument erases.
class EraseProgress {
public:
    virtual ~EraseProgress() = default;
    // Step the bar every `tickIntervalMs` from now on.
    virtual void OnEraseStarted(int /*tickIntervalMs*/) {}
    // The write is over: the bar goes to 100.
    virtual void OnEraseFinished() {}
};

// 40 ms when nothing is in use, otherwise MemoryUsed / 18300 + 40 ms.
int EraseProgressIntervalMs(std::int64_t memoryUsed);

struct EraseResult {
    bool confirmed = false; // both questions answered Yes
    SequenceResult write;   // empty unless confirmed
    SequenceResult read;    // the short read that follows in every case

    // The erase command went out and was acknowledged.
    bool Erased() const { return confirmed && write.ran && write.completed && write.skippedSteps.empty(); }
};

// The two confirmations, naming what will be lost: the files of the file table read last
// and the bytes in use.
std::string EraseQuestion(const TInstrumentConfig& config);
std::string EraseFinalQuestion(const TInstrumentConfig& config);

// Asks both questions through the engine's Ui (Yes/No, No the default: Yes loses data),
// erases when both are Yes, and reads the memory figures and file table back in any case.
EraseResult EraseInstrumentMemory(ProtocolEngine& engine, EraseProgress* progress = nullptr);

} // namespace halvane
