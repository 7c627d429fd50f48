#pragma once
// The family-A (KORVA / RUNDA) data file, as the recorder and the translator write it:
// header lines up to "External PSU Voltage", a column line ("Date / Time", then per
// channel name ";" unit, each followed by "SD" when the file carries standard
// deviations), then data lines: date, blank, time, TAB, then each value (and standard
// deviation) followed by TAB.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/channel_store.h"
#include "core/date_time.h"
#include "core/instrument_config.h"

namespace halvane {

inline constexpr const char* kFamilyAHeaderEnd = "External PSU Voltage";
inline constexpr const char* kFamilyAFirstLineMark = "Previous";
// LastCalcMark when no column title contains "Calc.".
inline constexpr int kNoCalcMark = MaxChannels;

struct FamilyAColumns {
    // One less than the slot of the last column whose title contains "Calc.". With the
    // translator's layout (calculated columns last, without SD) the slots below
    // LastCalcMark - 1 are exactly those with an SD column.
    int LastCalcMark = kNoCalcMark;
    // Which channel columns are followed by an "SD" column. The recorder writes one after
    // every channel, the calculated ones included, so the column line itself decides.
    std::array<bool, MaxChannels> HasSD{};
    bool TooManyColumns = false;    // columns beyond the 30th were ignored
    bool EmptyTitleSkipped = false; // a column without a title was left out
};

// Defines a channel per column of the column line and sets SamplingMode ("BURST" with
// "FIXED" averaging when the first channel is followed by an "SD" column, else "CONT").
// Only the measured roles (PRESSURE, TEMPERATURE, SOUND VELOCITY, CONDUCTIVITY, HEADING,
// EM X, EM Y) get role indexes: the file's calculated columns are read like the others.
FamilyAColumns DefineFamilyAColumns(std::string_view columnLine, ChannelStore& store,
                                    TInstrumentConfig& config);

struct FamilyALineStart {
    DateTime Date = 0;
    DateTime Time = 0;
    std::string_view Values; // the fields after the date and time
};

// Reads the date (before the first blank) and the time (before the following TAB) of a
// data line; nullopt when either does not convert.
std::optional<FamilyALineStart> SplitFamilyALine(std::string_view line);

// SplitFamilyALine for the lines of one file in turn. Lines written several times a
// second repeat the date and time of the line before; those are not read again.
class FamilyALineSplitter {
public:
    std::optional<FamilyALineStart> Split(std::string_view line);

private:
    std::string lastStamp_; // the date, blank, time and TAB of the last line read
    DateTime lastDate_ = 0;
    DateTime lastTime_ = 0;
};

// Stores the fields of a data line into the staging row: each channel's text unchanged,
// then its standard deviation where the column line has one ("0.000" for the others),
// kept in "BURST" mode only. A missing field reads as an empty text.
void StoreFamilyAValues(std::string_view values, const FamilyAColumns& columns, bool burst,
                        ChannelStore& store);

// How many bytes of `values` StoreFamilyAValues reads; the rest of the line may be
// dropped without changing what it stores.
std::size_t FamilyAValuesExtent(std::string_view values, const FamilyAColumns& columns, int channels);

} // namespace halvane
