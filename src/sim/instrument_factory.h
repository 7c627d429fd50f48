#pragma once
// Builds a simulated instrument from a family, a preset name and overrides, as the
// simulator's command line and the tests ask for them.

#include "sim/instrument_options.h"
#include "sim/simulated_instrument.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace halvane::sim {

struct InstrumentRecipe {
    std::optional<char> family;          // 'A' or 'B'; taken from the preset when absent
    std::optional<std::string> preset;   // a name of FamilyAPresetNames() or FamilyBPresetNames()
    std::optional<std::string> code;     // software code (picks the preset of that code if there is one)
    std::optional<std::string> revision; // software revision letter
    std::optional<int> baudRate;         // 19200 for family A, 115200 for family B
    int loggerFiles = 2;
    // Records in each of them (family A; 0: sizes that grow with the position).
    int loggerFileRecords = 0;
    // Names given to logger files 1, 2, ... in place of their own, and positions of files
    // that hold no data: file tables with awkward entries for tests.
    std::vector<std::string> loggerFileNames;
    std::vector<int> emptyLoggerFiles;
    bool nonStandard = false; // option switches the PC will want to restore
    InstrumentOptions options;
};

struct BuiltInstrument {
    std::unique_ptr<SimulatedInstrument> instrument;
    char family = 'A';
    std::string description;
};

// nullopt with `error` set when the recipe names no such instrument.
std::optional<BuiltInstrument> BuildInstrument(const InstrumentRecipe& recipe, std::string& error);

std::vector<std::string> AllPresetNames();

} // namespace halvane::sim
