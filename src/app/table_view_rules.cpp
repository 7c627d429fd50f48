/*
 * Decides the columns and texts of the scroll and last-data windows from the configuration, the
 * channel mask and the stored samples. ScrollLayout makes these choices once, and ScrollHeaders
 * and ScrollRow both follow the resulting layout. Headers and rows therefore match only when they
 * are built from the same layout.
 */
#include "app/table_view_rules.h"

#include "app/display_opening.h"

namespace halvane::app {

bool ShowsStandardDeviation(const TInstrumentConfig& config) {
    return config.SamplingMode == "BURST" && config.AverageMode == "FIXED";
}

bool ShowsDateAndTime(const TInstrumentConfig& config) {
    return !(config.CompactFamily == InstrumentFamily::Vesk && config.SamplingMode == "TRIP");
}

std::vector<int> ChosenSlots(std::uint32_t mask) {
    std::vector<int> slots;
    for (int slot = 0; slot < kChannelSlots; ++slot) {
        // Bit n of the mask stands for slot n, so a mask of 11 (binary 1011) gives slots 0, 1 and
        // 3. Bits from kChannelSlots upwards are ignored.
        if ((mask >> slot) & 1U) {
            slots.push_back(slot);
        }
    }
    return slots;
}

std::string ChannelTitle(const ChannelStore& store, int slot) {
    return store.ChannelName(slot) + ";" + store.ChannelUnit(slot);
}

TableLayout ScrollLayout(const TInstrumentConfig& config, std::uint32_t mask) {
    return {ShowsDateAndTime(config), ShowsStandardDeviation(config), ChosenSlots(mask)};
}

std::vector<std::string> ScrollHeaders(const ChannelStore& store, const TableLayout& layout) {
    std::vector<std::string> headers;
    if (layout.DateAndTime) {
        headers = {"Date", "Time"};
    }
    for (int slot : layout.Slots) {
        headers.push_back(ChannelTitle(store, slot));
        // The SD column follows its own reading directly; ScrollRow has to keep the same order.
        if (layout.StandardDeviation) {
            headers.emplace_back("SD");
        }
    }
    return headers;
}

std::vector<std::string> ScrollRow(const ChannelStore& store, int sample, const TableLayout& layout) {
    std::vector<std::string> row;
    // Room for the widest row: three slots with SD, date and time make 3 * 2 + 2 = 8 texts.
    row.reserve(layout.Slots.size() * 2 + 2);
    if (layout.DateAndTime) {
        row.push_back(FormatDate(store.SampleDate(sample)));
        row.push_back(FormatTime(store.SampleTime(sample)));
    }
    for (int slot : layout.Slots) {
        row.push_back(store.Value(slot, sample));
        if (layout.StandardDeviation) {
            row.push_back(store.SD(slot, sample));
        }
    }
    return row;
}

std::vector<std::string> LastDataHeaders(bool standardDeviation) {
    std::vector<std::string> headers{"Parameter", "Date", "Time", "Reading"};
    if (standardDeviation) {
        headers.emplace_back("SD");
    }
    return headers;
}

std::vector<std::string> LastDataValues(const ChannelStore& store, int slot, bool standardDeviation) {
    // Samples are numbered from 0, so an empty store gives -1 here and must not reach the lookups
    // below.
    const int newest = store.SampleCount() - 1;
    if (newest < 0) {
        // As many empty texts as a filled row would have, one fewer than LastDataHeaders gives
        // because the "Parameter" column is not part of these values.
        return std::vector<std::string>(standardDeviation ? 4 : 3);
    }
    std::vector<std::string> values{FormatDate(store.SampleDate(newest)),
                                    FormatTime(store.SampleTime(newest)), store.Value(slot, newest)};
    if (standardDeviation) {
        values.push_back(store.SD(slot, newest));
    }
    return values;
}

} // namespace halvane::app
