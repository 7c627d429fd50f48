/*
 * Asks twice, sends a configuration write that carries the erase request, and reads the
 * configuration back. The questions and the progress interval are worked out from the figures in
 * the shared configuration before the write, so they describe the state read last.
 */
#include "transfer/memory_erase.h"

namespace halvane {

// With 1830000 bytes in use the interval is 1830000 / 18300 + 40 = 140 ms.
int EraseProgressIntervalMs(std::int64_t memoryUsed) {
    if (memoryUsed < 1) {
        return 40;
    }
    return static_cast<int>(memoryUsed / 18300 + 40);
}

namespace {

std::string WhatIsLost(const TInstrumentConfig& config) {
    const int files = config.FileCount;
    return std::to_string(files) + (files == 1 ? " file (" : " files (") + std::to_string(config.MemoryUsed) +
           " bytes)";
}

} // namespace

std::string EraseQuestion(const TInstrumentConfig& config) {
    if (config.FileCount <= 0) {
        return "Erase the instrument's memory (it lists no files; " + std::to_string(config.MemoryUsed) +
               " bytes in use)?";
    }
    return "Erase all " + WhatIsLost(config) + " from the instrument's memory?";
}

std::string EraseFinalQuestion(const TInstrumentConfig& config) {
    if (config.FileCount <= 0) {
        return "Whatever the memory holds cannot be recovered once erased. Erase it now?";
    }
    return "The " + WhatIsLost(config) + " cannot be recovered once erased. Erase them now?";
}

EraseResult EraseInstrumentMemory(ProtocolEngine& engine, EraseProgress* progress) {
    ProtocolContext& ctx = engine.Context();
    TInstrumentConfig& config = ctx.Config();
    EraseResult result;
    // The second question is asked only after a Yes to the first.
    result.confirmed =
        ctx.ui.Ask("Erase Memory", EraseQuestion(config), Buttons::YesNoDefaultNo) == Answer::Yes &&
        ctx.ui.Ask("Erase Memory", EraseFinalQuestion(config), Buttons::YesNoDefaultNo) == Answer::Yes;
    if (result.confirmed) {
        if (progress != nullptr) {
            progress->OnEraseStarted(EraseProgressIntervalMs(config.MemoryUsed));
        }
        // Pending requests are cleared before the erase request is set; the other way round could
        // clear the erase request as well.
        config.ClearWriteRequests();
        config.CommsTypeChosen = 0;
        config.EraseMemory = 1;
        result.write = engine.WriteConfig();
        config.RestoreDefaults = 0;
        if (progress != nullptr) {
            progress->OnEraseFinished();
        }
    }
    result.read = engine.ShortReadConfig();
    // Reset on the declined path too, so a later write does not carry the erase request.
    config.EraseMemory = 0;
    return result;
}

} // namespace halvane
