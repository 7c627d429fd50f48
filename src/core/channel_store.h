#pragma once
// The one store of channels and samples. Channels live in 30 slots; samples are rows of
// display-ready value texts. Row 0 is always the oldest sample and row SampleCount() the
// staging row that a writer fills before counting it. At most 1439 samples are kept: a
// new sample then pushes the oldest out. Rows are kept in a ring so that this costs the
// same as any other append.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/date_time.h"

namespace halvane {

inline constexpr int MaxChannels = 30;
inline constexpr int SampleCapacity = 1440;
// A slot number that names no channel.
inline constexpr int NoChannel = MaxChannels;
inline constexpr const char* kDefaultChannelFormat = "##0.000";

inline bool IsChannelSlot(int slot) {
    return slot >= 0 && slot < MaxChannels;
}

// The channel set of a store without its samples: what an instrument's configuration read
// defined, kept so that it can be put back into an emptied store.
struct ChannelTable {
    struct Channel {
        std::string Name;
        std::string Unit;
        std::string Format;
        std::string UserCal;
        int ModuleAddress = 0;
        unsigned CalType = 0;
        int SubIndex = 0;
    };
    std::vector<Channel> Channels;
    // The twelve role indexes in the store's order (PressureIndex first).
    std::vector<int> RoleIndexes;
    std::int32_t ConductivityModuleFitted = 0;
    std::int32_t Address49Fitted = 0;
    std::int32_t MeasuredChannelCount = 0;
};

class ChannelStore {
public:
    ChannelStore();

    // --- channel table --------------------------------------------------------------
    // Names of the channels in use, in slot order (measured first, then calculated).
    const std::vector<std::string>& ChannelNames() const { return names_; }
    int ChannelCount() const { return static_cast<int>(names_.size()); }
    const std::string& ChannelName(int slot) const;

    // Appends a channel and returns its slot; sets the matching role index and, for
    // "CONDUCTIVITY" or module 49, the module flags are left to the caller (readers
    // differ). Returns NoChannel, defining nothing, when all 30 slots are in use.
    int DefineChannel(std::string_view name, std::string_view unit = {}, int moduleAddress = 0,
                      unsigned calType = 0, int subIndex = 0);

    const std::string& ChannelUnit(int slot) const;
    const std::string& ChannelFormat(int slot) const;
    const std::string& ChannelUserCal(int slot) const;
    int ChannelModuleAddress(int slot) const;
    unsigned ChannelCalType(int slot) const;
    int ChannelSubIndex(int slot) const;
    // Setters ignore slots outside 0..29.
    void SetChannelUnit(int slot, std::string_view unit);
    void SetChannelFormat(int slot, std::string_view format);
    void SetChannelUserCal(int slot, std::string_view text);
    void SetChannelModuleAddress(int slot, int address);
    void SetChannelCalType(int slot, unsigned calType);
    void SetChannelSubIndex(int slot, int subIndex);

    // --- role indexes (NoChannel = absent) ----------------------------------------------
    int PressureIndex = NoChannel;
    int TemperatureIndex = NoChannel;
    int SoundVelocityIndex = NoChannel;
    int ConductivityIndex = NoChannel;
    int HeadingIndex = NoChannel;
    int EmXIndex = NoChannel;
    int EmYIndex = NoChannel;
    int SalinityIndex = NoChannel;
    int DensityIndex = NoChannel;
    int CalcSoundVelocityIndex = NoChannel;
    int SpeedIndex = NoChannel;
    int DirectionIndex = NoChannel;

    void ResetRoleIndexes();
    // Sets the role index that `name` stands for to `slot`; false when the name has none.
    bool SetRoleIndexFor(std::string_view name, int slot);
    // Takes every role index over from `other`.
    void CopyRoleIndexesFrom(const ChannelStore& other);
    // True when derived channels apply to a row (conductivity or current components).
    bool HasDerivedInputs() const { return ConductivityIndex < MaxChannels || EmXIndex < MaxChannels; }

    // --- module flags and counts ------------------------------------------------------
    std::int32_t ConductivityModuleFitted = 0;
    std::int32_t Address49Fitted = 0;
    std::int32_t MeasuredChannelCount = 0;

    // --- display bookkeeping ----------------------------------------------------------
    std::vector<std::uint32_t> WindowChannelMasks;
    int NextScreenNumber = 0;

    // --- samples ----------------------------------------------------------------------
    int SampleCount() const { return count_; }

    // Rows are numbered from the oldest sample (0) to the staging row (SampleCount()).
    // Reads outside the store give an empty text and a zero date.
    const std::string& Value(int slot, int row) const;
    const std::string& SD(int slot, int row) const;
    // The number of Value(slot, row), read once when the text was written, so that the
    // windows that draw values never read the texts again. NaN when the text is not a
    // number, and for reads outside the store.
    double Number(int slot, int row) const;
    DateTime SampleDate(int row) const;
    DateTime SampleTime(int row) const;

    // The staging row, filled by one writer before CommitSample().
    int StagingRow() const { return count_; }
    const std::string& StagingValue(int slot) const { return Value(slot, count_); }
    double StagingNumber(int slot) const { return Number(slot, count_); }
    // Keeps the text and the number it reads as.
    void SetStagingValue(int slot, std::string_view text);
    void SetStagingSD(int slot, std::string_view text);
    void SetStagingTimestamp(DateTime date, DateTime time);

    // Counts the staging row. With the store full, the oldest sample falls out and the
    // new one becomes row SampleCount()-1; the new staging row starts as a copy of it,
    // as it would after shifting every row down by one.
    void CommitSample();

    // Empties the store: no channels, every format "##0.000", units, user calibrations,
    // module data cleared, every value and SD "0.000", dates `today` (midnight) and
    // times `timeOfDay`. Role indexes are reset too, so a configuration without a
    // channel never inherits the slot an earlier one gave it. Masks and screen numbers
    // are left as they are.
    void Empty(DateTime today, DateTime timeOfDay);

    // The channel set as it is now, and putting one back: the channels are defined again
    // after the ones in use (normally none, in an emptied store), and the role indexes,
    // module flags and measured-channel count are taken over as they were.
    ChannelTable Table() const;
    void DefineTable(const ChannelTable& table);

private:
    // Rows of cells, one per physical row; a row is made (all "0.000") when first
    // written, so a store costs little until it holds samples.
    using Grid = std::vector<std::vector<std::string>>;
    // The numbers of the value texts, row for row beside `values_` (made with it).
    using NumberGrid = std::vector<std::vector<double>>;
    static inline const std::string kZeroValue = "0.000";

    int Physical(int row) const { return (head_ + row) % SampleCapacity; }
    std::string* Cell(Grid& grid, int slot, int row);
    const std::string* Cell(const Grid& grid, int slot, int row) const;
    static void ResetRow(std::vector<std::string>& cells);
    static void CopyRow(Grid& grid, std::size_t from, std::size_t to);

    std::vector<std::string> names_;
    std::vector<std::string> units_, formats_, userCals_;
    std::vector<int> moduleAddresses_, subIndexes_;
    std::vector<unsigned> calTypes_;
    Grid values_;
    NumberGrid numbers_;
    Grid sds_;
    std::vector<DateTime> dates_;
    std::vector<DateTime> times_;
    int head_ = 0;
    int count_ = 0;
    // Physical rows from 0 whose values or SDs may differ from "0.000" (written since the
    // store was last emptied).
    int rowsWritten_ = 0;
};

} // namespace halvane
