/*
 * Turns the column line of a family-A file into channels, then splits data lines into a stamp and
 * values. DefineFamilyAColumns comes first: the HasSD flags it returns tell StoreFamilyAValues and
 * FamilyAValuesExtent how many fields to take per slot. Those two walks have to consume the same
 * fields in the same order, or a line shortened to the extent would lose values. The flags are
 * indexed from slot 0, so they match the store's channels only if the store had none before.
 */
#include "acquisition/family_a_format.h"

#include <algorithm>

#include "acquisition/text_fields.h"

namespace halvane {
namespace {

std::string_view TitleOf(std::string_view rest) {
    return TextBefore(rest, std::string_view(&kTab, 1));
}

// Family-A files carry their calculated columns as values; only the measured roles
// point at them.
void DefineColumn(ChannelStore& store, std::string_view name, std::string_view unit) {
    // Defining a channel may point these five roles at the new column, so their indexes are saved
    // here and put back afterwards.
    const int salinity = store.SalinityIndex;
    const int density = store.DensityIndex;
    const int calcSoundVelocity = store.CalcSoundVelocityIndex;
    const int speed = store.SpeedIndex;
    const int direction = store.DirectionIndex;
    store.DefineChannel(name, unit);
    store.SalinityIndex = salinity;
    store.DensityIndex = density;
    store.CalcSoundVelocityIndex = calcSoundVelocity;
    store.SpeedIndex = speed;
    store.DirectionIndex = direction;
}

} // namespace

FamilyAColumns DefineFamilyAColumns(std::string_view columnLine, ChannelStore& store,
                                    TInstrumentConfig& config) {
    FamilyAColumns columns;
    std::string_view rest = columnLine;
    SkipField(rest); // "Date / Time"
    int slot = 0;
    // Only a title followed by a TAB counts; text behind the last TAB defines no channel.
    while (Contains(rest, kTab)) {
        if (TitleOf(rest) == "SD") {
            SkipField(rest);
            if (!Contains(rest, kTab)) {
                break; // the last column was a standard deviation: no further channel
            }
        }
        if (Contains(TitleOf(rest), "Calc.")) {
            // slot is still the number this column is about to get: a "Calc." title arriving at
            // slot 4 records 3, and a later one overwrites it.
            columns.LastCalcMark = slot - 1;
        }
        if (rest.front() == kTab) {
            // A column without a title names no channel.
            rest.remove_prefix(1);
            columns.EmptyTitleSkipped = true;
            continue;
        }
        // Tested before the slot is used, which keeps HasSD[slot] inside its array.
        if (slot >= MaxChannels) {
            columns.TooManyColumns = true;
            break;
        }
        const std::string_view title = TakeField(rest);
        const std::string_view name = TextBefore(title, ";");
        const std::string_view unit = TextAfter(title, ";");
        DefineColumn(store, name, unit);
        // Only looks at the following title; the next round of the loop steps over it.
        columns.HasSD[slot] = TitleOf(rest) == "SD";
        if (slot == 0) {
            if (columns.HasSD[slot]) {
                config.SamplingMode = "BURST";
                config.AverageMode = "FIXED";
            } else {
                config.SamplingMode = "CONT";
            }
        }
        ++slot;
    }
    return columns;
}

std::optional<FamilyALineStart> SplitFamilyALine(std::string_view line) {
    const auto blank = line.find(' ');
    if (blank == std::string_view::npos) {
        return std::nullopt;
    }
    const auto date = ParseDate(line.substr(0, blank));
    if (!date) {
        return std::nullopt;
    }
    std::string_view rest = line.substr(blank + 1);
    const auto tab = rest.find(kTab);
    if (tab == std::string_view::npos) {
        return std::nullopt;
    }
    const auto time = ParseTime(rest.substr(0, tab));
    if (!time) {
        return std::nullopt;
    }
    return FamilyALineStart{*date, *time, rest.substr(tab + 1)};
}

std::optional<FamilyALineStart> FamilyALineSplitter::Split(std::string_view line) {
    // A line that starts with the same stamp splits at the same blank and TAB.
    if (!lastStamp_.empty() && line.starts_with(lastStamp_)) {
        return FamilyALineStart{lastDate_, lastTime_, line.substr(lastStamp_.size())};
    }
    const auto start = SplitFamilyALine(line);
    if (start) {
        // The stamp is the line without its values, TAB included, so a match covers the complete
        // time field and a longer time cannot pass for a shorter one. It is copied because the
        // line is only a view. A line that fails to split leaves the earlier stamp in force.
        lastStamp_.assign(line.substr(0, line.size() - start->Values.size()));
        lastDate_ = start->Date;
        lastTime_ = start->Time;
    }
    return start;
}

void StoreFamilyAValues(std::string_view values, const FamilyAColumns& columns, bool burst,
                        ChannelStore& store) {
    const int channels = std::min(store.ChannelCount(), MaxChannels);
    for (int slot = 0; slot < channels; ++slot) {
        store.SetStagingValue(slot, TakeField(values));
        // The deviation field is taken even outside burst mode; otherwise the next slot would read
        // it as its value.
        const std::string_view sd = columns.HasSD[slot] ? TakeField(values) : std::string_view("0.000");
        if (burst) {
            store.SetStagingSD(slot, sd);
        }
    }
}

// With two channels, the first having an SD column, "1.5", "0.1", "7" (each followed by a TAB) and
// a final "x" give 11 - 1 = 10 bytes.
std::size_t FamilyAValuesExtent(std::string_view values, const FamilyAColumns& columns, int channels) {
    std::string_view rest = values;
    for (int slot = 0; slot < channels && slot < MaxChannels; ++slot) {
        TakeField(rest);
        if (columns.HasSD[slot]) {
            TakeField(rest);
        }
    }
    return values.size() - rest.size();
}

} // namespace halvane
