#pragma once
// What the scroll and last-data windows show: their columns, their rows and the sample
// rows the scroll window keeps. The windows only put these texts on the screen.

#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "core/channel_store.h"
#include "core/instrument_config.h"

namespace halvane::app {

// Burst sampling with fixed averaging sends a standard deviation beside every reading.
bool ShowsStandardDeviation(const TInstrumentConfig& config);
// A Vesk instrument sampling by trip sends no date and time.
bool ShowsDateAndTime(const TInstrumentConfig& config);

// The chosen slots of a window's channel mask, ascending.
std::vector<int> ChosenSlots(std::uint32_t mask);

// "PRESSURE;DBAR": the column header, series title and last-data row name of a channel.
std::string ChannelTitle(const ChannelStore& store, int slot);

struct TableLayout {
    bool DateAndTime = true;
    bool StandardDeviation = false;
    std::vector<int> Slots; // ascending
};

TableLayout ScrollLayout(const TInstrumentConfig& config, std::uint32_t mask);
std::vector<std::string> ScrollHeaders(const ChannelStore& store, const TableLayout& layout);
// The scroll row of sample `sample`: date, time, then each reading (and its SD), the
// stored texts unchanged.
std::vector<std::string> ScrollRow(const ChannelStore& store, int sample, const TableLayout& layout);

// The sample rows of a scroll window, newest first. After a reset the table holds one
// empty row that the first sample fills; every later sample is inserted on top, and the
// oldest row goes once 1439 rows are held. `Cell` is the text type the rows keep (a
// window keeps the texts it draws).
template <typename Cell> class BasicScrollRows {
public:
    static constexpr int kMaxRows = SampleCapacity - 1;

    enum class Change { FilledFirstRow, Inserted, InsertedAndDroppedOldest };

    void Reset() {
        rows_.clear();
        rows_.emplace_back();
        firstDataUpdate_ = true;
    }
    Change Write(std::vector<Cell> row) {
        if (firstDataUpdate_) {
            firstDataUpdate_ = false;
            rows_.front() = std::move(row);
            return Change::FilledFirstRow;
        }
        rows_.push_front(std::move(row));
        if (RowCount() > kMaxRows) {
            rows_.pop_back();
            return Change::InsertedAndDroppedOldest;
        }
        return Change::Inserted;
    }
    int RowCount() const { return static_cast<int>(rows_.size()); }
    // An empty row reads as no cells.
    const std::vector<Cell>& Row(int row) const { return rows_[static_cast<std::size_t>(row)]; }
    bool FirstDataUpdate() const { return firstDataUpdate_; }
    // True when the next Write drops the oldest row; a table model removes it first.
    bool NextWriteDropsOldest() const { return !firstDataUpdate_ && RowCount() >= kMaxRows; }
    void DropOldest() { rows_.pop_back(); }

private:
    std::deque<std::vector<Cell>> rows_{1};
    bool firstDataUpdate_ = true;
};

using ScrollRows = BasicScrollRows<std::string>;

// "Parameter", "Date", "Time", "Reading" and, with SD shown, "SD".
std::vector<std::string> LastDataHeaders(bool standardDeviation);
// Columns 1 to 3 (4) of a last-data row: the newest sample's date, time, reading (SD);
// empty texts while the store holds no sample.
std::vector<std::string> LastDataValues(const ChannelStore& store, int slot, bool standardDeviation);

} // namespace halvane::app
