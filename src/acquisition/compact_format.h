#pragma once
// The compact-series (Vesk) data file: nine header lines ("Now: ", "Battery Level: ",
// name ": S/N ", "Site info: ", "Calibrated: ", "Latitude: ", "Mode: ", "Tare: ",
// "Pressure units: "), then one sample per line, values separated by TAB, optionally
// after a clock field; a line holding ">" ends the data. Shared by the file reader and
// the recorder's file-mode copy.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/channel_store.h"
#include "core/date_time.h"
#include "core/instrument_config.h"

namespace halvane {

inline constexpr int kCompactHeaderLines = 9;

// The value of a header line: the text after its first ":" and the one character (a
// blank) after that.
std::string_view CompactHeaderValue(std::string_view line);

// Reads header line `number` (1 to 9) into the configuration. Line 1 gives the start
// time of the first sample through `startTime`. False when the line's value cannot be
// read (a date-time, latitude or profile interval that is not one); the fields of the
// line are then left as they were.
bool ReadCompactHeaderLine(int number, std::string_view line, TInstrumentConfig& config,
                           std::optional<DateTime>& startTime);

// Defines the channels that the instrument named in `config.InstrumentName` delivers
// ("VeskTide", "VeskSVP", "VeskCTD"), sets CompactDisplayMask and MeasuredChannelCount.
// An unknown name defines nothing.
void DefineCompactChannels(ChannelStore& store, TInstrumentConfig& config);

// Milliseconds from one sample to the next: the burst period that BurstSamples selects
// in "BURST" mode (0 for an unknown selection), otherwise 1000 / SampleRate rounded.
// nullopt when SampleRate is no positive number.
std::optional<std::int64_t> CompactSampleStepMs(const TInstrumentConfig& config);

// Number of values a data line gives: three measured values (followed by the derived
// channels) when conductivity is present, otherwise one per channel.
int CompactValuesPerLine(const ChannelStore& store);

// The data line as the instruments write it, plain decimal numbers ("-12.345") each
// followed by a TAB, checked in one pass: true when the line has no clock field and no
// end marker, does not start with a TAB, and its first `wanted` fields read as numbers;
// `used` is then the length of those fields with their TABs. False says nothing about
// the line: it is read field by field instead (CompactFieldCursor).
bool IsPlainCompactLine(std::string_view line, int wanted, std::size_t& used);

// A plain data line found by TakePlainCompactLines: where it starts in the text and its
// length without the line end.
struct PlainCompactLine {
    std::uint32_t Start = 0;
    std::uint32_t Length = 0;
};

// The plain data lines at the start of `text`: lines of up to 63 characters that
// IsPlainCompactLine takes and of which every field, not only the wanted ones, is such a
// number. They are found in the same sweep as their line ends, so that a file of such
// lines needs no second look at each one; being short, they are kept whole, so how much
// of them the wanted fields take is not worked out. Stops at the first line that is not
// one, that does not end within `text` (a CR at its end may be half of a CR LF), or when
// `found` is full. Returns the number of lines found; `consumed` is their length with
// their line ends. A line it stops at may still be plain: IsPlainCompactLine decides.
std::size_t TakePlainCompactLines(std::string_view text, int wanted, std::span<PlainCompactLine> found,
                                  std::size_t& consumed);

// The fields of a compact data line. A line with ":" has a clock field, dropped up to
// its first TAB; a leading TAB is dropped; the last field gets a TAB when it has none.
// `Next` returns the fields one by one; false when no TAB-ended field is left (the
// missing field reads as an empty text).
class CompactFieldCursor {
public:
    explicit CompactFieldCursor(std::string_view line);
    // Fields that were already normalised (`Remaining()` of an earlier cursor).
    CompactFieldCursor(std::string_view body, bool lastTabAppended)
        : rest_(body), appendedTab_(lastTabAppended) {}

    bool Next(std::string_view& field);
    // What is left after the fields taken; `AppendedTabPending()` says whether a TAB
    // belongs after it.
    std::string_view Remaining() const { return rest_; }
    bool AppendedTabPending() const { return appendedTab_; }

private:
    std::string_view rest_;
    bool appendedTab_ = false;
};

} // namespace halvane
