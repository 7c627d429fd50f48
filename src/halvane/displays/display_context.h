#pragma once
// What a display window reads and changes: the store it shows, the instrument it came
// from, the main window's flags and mask table, and the program's one chart scale dialog.

#include <filesystem>

#include "app/main_window_state.h"
#include "core/channel_store.h"
#include "core/instrument_config.h"

namespace halvane::gui {

class TChartScaleDlg;

struct DisplayContext {
    const ChannelStore& Store;
    const TInstrumentConfig& Config;
    app::MainWindowState& State;
    // Shared by every graph and profile window; MakeDisplayFactories makes one when none
    // is given.
    TChartScaleDlg* ScaleDialog = nullptr;
    // Where "colsizes.ini" lives (the program's Setup folder).
    std::filesystem::path SetupFolder;
    // Where "Save Chart" starts (the program's Data folder).
    std::filesystem::path DataFolder;
};

} // namespace halvane::gui
