/*
 * Resolves a recipe to a preset configuration, applies the overrides and creates an instrument of
 * the matching family with its logger files. BuildInstrument settles the preset first, then the
 * family, and then checks the software code against that family, since each step relies on the one
 * before. A recipe that cannot be met gives nullopt and a text in `error`.
 */
#include "sim/instrument_factory.h"

#include "sim/family_a_config.h"
#include "sim/family_a_instrument.h"
#include "sim/family_b_config.h"
#include "sim/family_b_instrument.h"

#include "core/instrument_config.h"

#include <fmt/format.h>

namespace halvane::sim {

namespace {

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    for (const auto& n : names) {
        if (n == name) {
            return true;
        }
    }
    return false;
}

// Family A is searched first, so a name found in both lists would count as family A.
std::optional<char> FamilyOfPreset(const std::string& name) {
    if (Contains(FamilyAPresetNames(), name)) {
        return 'A';
    }
    if (Contains(FamilyBPresetNames(), name)) {
        return 'B';
    }
    return std::nullopt;
}

// Positions count from 1, so the first name goes to file 1. With two files and three names the
// third rename fails and the recipe is refused. Files are emptied by position, so the new names do
// not matter there.
bool ChangeLoggerFiles(LoggerMemory& memory, const InstrumentRecipe& recipe, std::string& error) {
    for (std::size_t i = 0; i < recipe.loggerFileNames.size(); ++i) {
        if (!memory.Rename(static_cast<long long>(i) + 1, recipe.loggerFileNames[i])) {
            error = fmt::format("there is no logger file {} to rename", i + 1);
            return false;
        }
    }
    for (const int position : recipe.emptyLoggerFiles) {
        if (!memory.DropContent(position)) {
            error = fmt::format("there is no logger file {} to empty", position);
            return false;
        }
    }
    return true;
}

// The recipe's changes to a preset: software code, revision, non-standard settings.
template <typename Config> void ApplyRecipe(const InstrumentRecipe& recipe, Config& config) {
    if (recipe.code) {
        config.softwareCode = *recipe.code;
    }
    if (recipe.revision) {
        config.revision = *recipe.revision;
    }
    // The type of the settings picks the overload, so each family needs its own MakeNonStandard.
    if (recipe.nonStandard) {
        MakeNonStandard(config.settings);
    }
}

// Makes the instrument with the recipe's logger files into `built`; false (with `error`)
// when a logger file the recipe names is not there.
template <typename Instrument, typename Config>
bool MakeInstrument(const Config& config, const InstrumentOptions& options, const InstrumentRecipe& recipe,
                    BuiltInstrument& built, std::string& error) {
    // Uses built.family and the final baud rate, so the caller has to set both first.
    built.description = fmt::format("family {} {} {}{} at {} baud", built.family, config.instrumentName,
                                    config.softwareCode, config.revision, options.link.baudRate);
    auto instrument = std::make_unique<Instrument>(config, options, recipe.loggerFiles);
    if (!ChangeLoggerFiles(instrument->Memory(), recipe, error)) {
        return false;
    }
    // Handed over only after the logger files are changed; on failure the local pointer destroys
    // the instrument.
    built.instrument = std::move(instrument);
    return true;
}

} // namespace

std::vector<std::string> AllPresetNames() {
    auto names = FamilyAPresetNames();
    for (auto& n : FamilyBPresetNames()) {
        names.push_back(n);
    }
    return names;
}

std::optional<BuiltInstrument> BuildInstrument(const InstrumentRecipe& recipe, std::string& error) {
    std::optional<std::string> preset = recipe.preset;
    // A code that is also a preset name selects that preset. Otherwise family B with code
    // "3816630" would be a sound-velocity probe that merely reports the CTD's code.
    if (!preset && recipe.code && FamilyOfPreset(*recipe.code)) {
        preset = recipe.code;
    }
    std::optional<char> family = recipe.family;
    if (preset) {
        const auto presetFamily = FamilyOfPreset(*preset);
        if (!presetFamily) {
            error = fmt::format("unknown preset \"{}\"", *preset);
            return std::nullopt;
        }
        // A family given along with a preset must agree with it; it does not override the preset.
        if (family && *family != *presetFamily) {
            error = fmt::format("preset \"{}\" is a family-{} instrument", *preset, *presetFamily);
            return std::nullopt;
        }
        family = presetFamily;
    }
    if (!family) {
        // With neither a family nor a preset the result is family A, whose default preset below is
        // "ctd".
        family = 'A';
    }
    if (*family != 'A' && *family != 'B') {
        error = "the family is A or B";
        return std::nullopt;
    }
    // The PC tells the dialect from the software code alone, so an instrument reporting a
    // code of the other family would be spoken to in a dialect it does not understand.
    if (recipe.code && IsFamilyACode(*recipe.code) != (*family == 'A')) {
        error = fmt::format("software code {} is a {} code, but the instrument is family {}; the PC "
                            "would read it in the other family's commands",
                            *recipe.code, IsFamilyACode(*recipe.code) ? "family-A" : "Vesk-series", *family);
        if (*recipe.code == "3816530" && *family == 'A') {
            error += " (a family-A CTD sampling at 16 Hz is --preset ctd16)";
        }
        return std::nullopt;
    }

    // A copy, because the recipe is const and the line settings are changed below.
    InstrumentOptions options = recipe.options;
    BuiltInstrument built;
    built.family = *family;
    if (*family == 'A') {
        FamilyAConfig config = *FamilyAPreset(preset.value_or("ctd"));
        ApplyRecipe(recipe, config);
        config.startingFileRecords = recipe.loggerFileRecords;
        // The rate in recipe.options is overwritten here: it comes from recipe.baudRate or else
        // from the family's default.
        options.link.baudRate = recipe.baudRate.value_or(19200);
        if (!MakeInstrument<FamilyAInstrument>(config, options, recipe, built, error)) {
            return std::nullopt;
        }
    } else {
        // The dereference relies on FamilyBPreset accepting each name that FamilyBPresetNames
        // lists, so the two have to be changed together.
        FamilyBConfig config = *FamilyBPreset(preset.value_or("vesk-svp"));
        ApplyRecipe(recipe, config);
        // The latency set next has a floor of 100 ms: the default of 20 becomes 100, while 250
        // stays 250.
        options.link.baudRate = recipe.baudRate.value_or(115200);
        // The Vesk interpreter is slower to answer than the family-A one.
        options.link.replyLatencyMs = std::max<std::int64_t>(options.link.replyLatencyMs, 100);
        if (!MakeInstrument<FamilyBInstrument>(config, options, recipe, built, error)) {
            return std::nullopt;
        }
    }
    return built;
}

} // namespace halvane::sim
