/*
 * Keeps a table of up to 30 channels and a ring of 1440 sample rows that callers address from the
 * oldest sample. A writer fills the staging row through the SetStaging methods and CommitSample
 * counts it; readers go through Physical, which adds head_ to the row and wraps. Texts, their
 * parsed numbers, SDs, dates and times are parallel arrays under the same physical row, so they
 * have to move together. One table of role names drives every operation on the role indexes.
 * rowsWritten_ tells Empty how many rows need clearing.
 */
#include "core/channel_store.h"

#include <algorithm>
#include <cmath>

#include "core/number_format.h"

namespace halvane {
namespace {

// The getters return references, so their "nothing there" answer has to be an object that outlives
// the call.
const std::string kEmpty;
const double kNotANumber = std::nan("");

// The channel names that give a channel a role, with the index of that role.
struct Role {
    std::string_view name;
    // A pointer to member lets one loop over kRoles set, copy, reset or export all the role
    // indexes.
    int ChannelStore::*index;
};
// Names match exactly, including case. The order matters as well: Table and DefineTable pass the
// indexes by position, so both must see the same sequence.
constexpr Role kRoles[] = {
    {"PRESSURE", &ChannelStore::PressureIndex},
    {"TEMPERATURE", &ChannelStore::TemperatureIndex},
    {"SOUND VELOCITY", &ChannelStore::SoundVelocityIndex},
    {"CONDUCTIVITY", &ChannelStore::ConductivityIndex},
    {"HEADING", &ChannelStore::HeadingIndex},
    {"EM X", &ChannelStore::EmXIndex},
    {"EM Y", &ChannelStore::EmYIndex},
    {"Calc. SALINITY", &ChannelStore::SalinityIndex},
    {"Calc. DENSITY", &ChannelStore::DensityIndex},
    {"Calc. SOUND VELOCITY", &ChannelStore::CalcSoundVelocityIndex},
    {"Calc. SPEED", &ChannelStore::SpeedIndex},
    {"Calc. DIRECTION", &ChannelStore::DirectionIndex},
};

} // namespace

// The per-channel arrays get all 30 entries at once, so setters can index any valid slot. The
// grids get 1440 empty rows, whose cells are made on first write. names_ starts empty, and its
// size is the channel count.
ChannelStore::ChannelStore()
    : units_(MaxChannels), formats_(MaxChannels, kDefaultChannelFormat), userCals_(MaxChannels),
      moduleAddresses_(MaxChannels, 0), subIndexes_(MaxChannels, 0), calTypes_(MaxChannels, 0),
      values_(SampleCapacity), numbers_(SampleCapacity), sds_(SampleCapacity), dates_(SampleCapacity, 0.0),
      times_(SampleCapacity, 0.0) {}

// Checked against the channels in use, since names_ holds only those; the other getters accept all
// 30 slots.
const std::string& ChannelStore::ChannelName(int slot) const {
    return slot >= 0 && slot < ChannelCount() ? names_[slot] : kEmpty;
}

// When two channels share a role name, the one set last keeps the index.
bool ChannelStore::SetRoleIndexFor(std::string_view name, int slot) {
    for (const Role& role : kRoles) {
        if (role.name == name) {
            this->*role.index = slot;
            return true;
        }
    }
    return false;
}

void ChannelStore::CopyRoleIndexesFrom(const ChannelStore& other) {
    for (const Role& role : kRoles) {
        this->*role.index = other.*role.index;
    }
}

void ChannelStore::ResetRoleIndexes() {
    for (const Role& role : kRoles) {
        this->*role.index = NoChannel;
    }
}

// The new slot is the count before the name is added. Format and user calibration are not touched
// here, so the slot keeps what it already had, by default "##0.000" and an empty text.
int ChannelStore::DefineChannel(std::string_view name, std::string_view unit, int moduleAddress,
                                unsigned calType, int subIndex) {
    if (ChannelCount() >= MaxChannels) {
        return NoChannel;
    }
    const int slot = ChannelCount();
    names_.emplace_back(name);
    units_[slot] = unit;
    moduleAddresses_[slot] = moduleAddress;
    calTypes_[slot] = calType;
    subIndexes_[slot] = subIndex;
    SetRoleIndexFor(name, slot);
    return slot;
}

const std::string& ChannelStore::ChannelUnit(int slot) const {
    return IsChannelSlot(slot) ? units_[slot] : kEmpty;
}
const std::string& ChannelStore::ChannelFormat(int slot) const {
    return IsChannelSlot(slot) ? formats_[slot] : kEmpty;
}
const std::string& ChannelStore::ChannelUserCal(int slot) const {
    return IsChannelSlot(slot) ? userCals_[slot] : kEmpty;
}
int ChannelStore::ChannelModuleAddress(int slot) const {
    return IsChannelSlot(slot) ? moduleAddresses_[slot] : 0;
}
unsigned ChannelStore::ChannelCalType(int slot) const {
    return IsChannelSlot(slot) ? calTypes_[slot] : 0;
}
int ChannelStore::ChannelSubIndex(int slot) const {
    return IsChannelSlot(slot) ? subIndexes_[slot] : 0;
}

void ChannelStore::SetChannelUnit(int slot, std::string_view unit) {
    if (IsChannelSlot(slot)) {
        units_[slot] = unit;
    }
}
void ChannelStore::SetChannelFormat(int slot, std::string_view format) {
    if (IsChannelSlot(slot)) {
        formats_[slot] = format;
    }
}
void ChannelStore::SetChannelUserCal(int slot, std::string_view text) {
    if (IsChannelSlot(slot)) {
        userCals_[slot] = text;
    }
}
void ChannelStore::SetChannelModuleAddress(int slot, int address) {
    if (IsChannelSlot(slot)) {
        moduleAddresses_[slot] = address;
    }
}
void ChannelStore::SetChannelCalType(int slot, unsigned calType) {
    if (IsChannelSlot(slot)) {
        calTypes_[slot] = calType;
    }
}
void ChannelStore::SetChannelSubIndex(int slot, int subIndex) {
    if (IsChannelSlot(slot)) {
        subIndexes_[slot] = subIndex;
    }
}

// Accepts any row of the ring, not only those up to the staging row. With head_ at 5, row 1438 is
// physical row 1443 % 1440 = 3. A row is made with all 30 cells at once, so it never grows
// afterwards.
std::string* ChannelStore::Cell(Grid& grid, int slot, int row) {
    if (!IsChannelSlot(slot) || row < 0 || row >= SampleCapacity) {
        return nullptr;
    }
    std::vector<std::string>& cells = grid[static_cast<std::size_t>(Physical(row))];
    if (cells.empty()) {
        cells.assign(MaxChannels, kZeroValue);
    }
    return &cells[static_cast<std::size_t>(slot)];
}

// Reading must not create a row, so one that was never made answers with the shared "0.000".
const std::string* ChannelStore::Cell(const Grid& grid, int slot, int row) const {
    if (!IsChannelSlot(slot) || row < 0 || row >= SampleCapacity) {
        return nullptr;
    }
    const std::vector<std::string>& cells = grid[static_cast<std::size_t>(Physical(row))];
    return cells.empty() ? &kZeroValue : &cells[static_cast<std::size_t>(slot)];
}

const std::string& ChannelStore::Value(int slot, int row) const {
    const std::string* cell = Cell(values_, slot, row);
    return cell ? *cell : kEmpty;
}

const std::string& ChannelStore::SD(int slot, int row) const {
    const std::string* cell = Cell(sds_, slot, row);
    return cell ? *cell : kEmpty;
}

double ChannelStore::Number(int slot, int row) const {
    if (!IsChannelSlot(slot) || row < 0 || row >= SampleCapacity) {
        return kNotANumber;
    }
    const std::vector<double>& numbers = numbers_[static_cast<std::size_t>(Physical(row))];
    // 0.0 agrees with the "0.000" that Value gives for a row that has not been made.
    return numbers.empty() ? 0.0 : numbers[static_cast<std::size_t>(slot)];
}

DateTime ChannelStore::SampleDate(int row) const {
    return row >= 0 && row < SampleCapacity ? dates_[Physical(row)] : 0.0;
}

DateTime ChannelStore::SampleTime(int row) const {
    return row >= 0 && row < SampleCapacity ? times_[Physical(row)] : 0.0;
}

void ChannelStore::SetStagingValue(int slot, std::string_view text) {
    if (std::string* cell = Cell(values_, slot, count_)) {
        cell->assign(text);
        std::vector<double>& numbers = numbers_[static_cast<std::size_t>(Physical(count_))];
        // Tested apart from the text cells: CommitSample can leave a row whose texts exist while
        // its numbers are empty.
        if (numbers.empty()) {
            numbers.assign(MaxChannels, 0.0);
        }
        // Text that does not parse is stored as NaN, so Number can tell it from a real zero.
        numbers[static_cast<std::size_t>(slot)] = ParseNumber(text).value_or(kNotANumber);
        // A physical row number plus one, because Empty walks physical rows: a write to physical
        // row 0 makes it 1.
        rowsWritten_ = std::max(rowsWritten_, Physical(count_) + 1);
    }
}

void ChannelStore::SetStagingSD(int slot, std::string_view text) {
    if (std::string* cell = Cell(sds_, slot, count_)) {
        cell->assign(text);
        rowsWritten_ = std::max(rowsWritten_, Physical(count_) + 1);
    }
}

// rowsWritten_ is left alone, because Empty refills all dates and times in any case.
void ChannelStore::SetStagingTimestamp(DateTime date, DateTime time) {
    dates_[Physical(count_)] = date;
    times_[Physical(count_)] = time;
}

void ChannelStore::CommitSample() {
    // count_ stops at 1439, which leaves one row of the 1440 for staging.
    if (count_ < SampleCapacity - 1) {
        ++count_;
        return;
    }
    // Full: the oldest row becomes the new staging row.
    head_ = (head_ + 1) % SampleCapacity;
    // Once the ring turns, any physical row may hold data, so Empty has to clear them all.
    rowsWritten_ = SampleCapacity;
    // Worked out after head_ has moved. On the first turn head_ becomes 1, so the newest sample is
    // (1 + 1438) % 1440 = 1439 and staging is 1440 % 1440 = 0, the row of the sample just dropped.
    const auto newest = static_cast<std::size_t>(Physical(count_ - 1));
    const auto staging = static_cast<std::size_t>(Physical(count_));
    CopyRow(values_, newest, staging);
    CopyRow(sds_, newest, staging);
    numbers_[staging] = numbers_[newest];
    dates_[Physical(count_)] = dates_[Physical(count_ - 1)];
    times_[Physical(count_)] = times_[Physical(count_ - 1)];
}

void ChannelStore::ResetRow(std::vector<std::string>& cells) {
    for (std::string& cell : cells) {
        cell.assign(kZeroValue);
    }
}

// Rows are made on first write and then keep their cells, so texts handed out by
// Value() stay where they are.
void ChannelStore::CopyRow(Grid& grid, std::size_t from, std::size_t to) {
    // A source row that was never made stands for all "0.000", so the target is reset. If the
    // target was not made either, the reset does nothing and it stays unmade.
    if (grid[from].empty()) {
        ResetRow(grid[to]);
    } else if (grid[to].empty()) {
        grid[to] = grid[from];
    } else {
        std::copy(grid[from].begin(), grid[from].end(), grid[to].begin());
    }
}

// Rows already made are kept and overwritten, not freed. After three samples with nothing staged
// since, only three rows are reset, while dates and times are refilled for all 1440.
void ChannelStore::Empty(DateTime today, DateTime timeOfDay) {
    count_ = 0;
    head_ = 0;
    names_.clear();
    std::fill(units_.begin(), units_.end(), std::string());
    std::fill(formats_.begin(), formats_.end(), std::string(kDefaultChannelFormat));
    std::fill(userCals_.begin(), userCals_.end(), std::string());
    std::fill(moduleAddresses_.begin(), moduleAddresses_.end(), 0);
    std::fill(subIndexes_.begin(), subIndexes_.end(), 0);
    std::fill(calTypes_.begin(), calTypes_.end(), 0u);
    // Only rows written since the last emptying can hold anything but "0.000", so a
    // store that held a few samples empties in proportion to them.
    for (int row = 0; row < rowsWritten_; ++row) {
        ResetRow(values_[static_cast<std::size_t>(row)]);
        ResetRow(sds_[static_cast<std::size_t>(row)]);
        std::vector<double>& numbers = numbers_[static_cast<std::size_t>(row)];
        std::fill(numbers.begin(), numbers.end(), 0.0);
    }
    rowsWritten_ = 0;
    std::fill(dates_.begin(), dates_.end(), today);
    std::fill(times_.begin(), times_.end(), timeOfDay);
    ResetRoleIndexes();
}

ChannelTable ChannelStore::Table() const {
    ChannelTable table;
    for (int slot = 0; slot < ChannelCount(); ++slot) {
        table.Channels.push_back({names_[slot], units_[slot], formats_[slot], userCals_[slot],
                                  moduleAddresses_[slot], calTypes_[slot], subIndexes_[slot]});
    }
    // Stored in kRoles order, which DefineTable relies on to put each index back where it came
    // from.
    for (const Role& role : kRoles) {
        table.RoleIndexes.push_back(this->*role.index);
    }
    table.ConductivityModuleFitted = ConductivityModuleFitted;
    table.Address49Fitted = Address49Fitted;
    table.MeasuredChannelCount = MeasuredChannelCount;
    return table;
}

// The saved role indexes are slot numbers from the old store, so they fit only if the channels
// land in the same slots, as they do when none are in use. A channel beyond the 30th gets
// NoChannel, which the setters ignore.
void ChannelStore::DefineTable(const ChannelTable& table) {
    for (const ChannelTable::Channel& channel : table.Channels) {
        const int slot = DefineChannel(channel.Name, channel.Unit, channel.ModuleAddress, channel.CalType,
                                       channel.SubIndex);
        SetChannelFormat(slot, channel.Format);
        SetChannelUserCal(slot, channel.UserCal);
    }
    std::size_t i = 0;
    // Runs after the channels are defined, because DefineChannel sets role indexes by name and the
    // saved ones must win. If the saved list is shorter, the remaining roles keep what
    // DefineChannel gave them.
    for (const Role& role : kRoles) {
        if (i < table.RoleIndexes.size()) {
            this->*role.index = table.RoleIndexes[i];
        }
        ++i;
    }
    ConductivityModuleFitted = table.ConductivityModuleFitted;
    Address49Fitted = table.Address49Fitted;
    MeasuredChannelCount = table.MeasuredChannelCount;
}

} // namespace halvane
