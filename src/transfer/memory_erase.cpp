#include "transfer/memory_erase.h"

namespace halvane {

int EraseProgressIntervalMs(std::int64_t memoryUsed) {
    if (memoryUsed < 1) {
        return 40;
    }
    return static_cast<int>(memoryUsed / 18300 + 40);
}

EraseResult EraseInstrumentMemory(ProtocolEngine& engine, EraseProgress* progress) {
    ProtocolContext& ctx = engine.Context();
    TInstrumentConfig& config = ctx.Config();
    EraseResult result;
    result.confirmed =
        ctx.ui.Ask("Erase Memory", "This will erase all data from instrument, Do you wish to continue ?",
                   Buttons::YesNo) == Answer::Yes &&
        ctx.ui.Ask("Erase Memory", "Memory erase final confirmation", Buttons::YesNo) == Answer::Yes;
    if (result.confirmed) {
        if (progress != nullptr) {
            progress->OnEraseStarted(EraseProgressIntervalMs(config.MemoryUsed));
        }
        config.ClearWriteRequests();
        config.CommsTypeChosen = 0;
        config.EraseMemory = 1;
        ctx.LinkState().ReadScope = 1;
        result.write = engine.WriteConfig();
        config.RestoreDefaults = 0;
        if (progress != nullptr) {
            progress->OnEraseFinished();
        }
    }
    ctx.LinkState().ReadScope = 1;
    result.read = engine.ReadConfig();
    config.EraseMemory = 0;
    return result;
}

} // namespace halvane
