#pragma once
// The layout rules of a logged binary file uploaded from a family-A instrument and of
// the texts the translation makes from its fields. All multi-byte numbers in the file are
// big-endian.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/date_time.h"

namespace halvane {

inline constexpr int kMaxModules = 20;
inline constexpr int kMaxParametersPerModule = 3;
inline constexpr int kMaxLoggedChannels = kMaxModules * kMaxParametersPerModule;
// Header size of the basic layout: no gain-control block and a 16-bit sample rate.
inline constexpr std::int64_t kBasicHeaderSize = 426;
inline constexpr int kDefaultLinesPerFile = 16360;
// A raw value at or below this marks "no data".
inline constexpr double kNoDataLimit = -32766.0;
inline constexpr const char* kNoDataText = "0.000";

enum class SampleMode : int { Hold = 0, Single = 1, Cont = 2, Trip = 3, Burst = 4 };
enum class AverageMode : int { None = 0, Fixed = 1, Moving = 2 };

// Records carry a standard deviation after each value: averaged bursts with SD selected.
bool RecordsCarryStandardDeviations(unsigned sampleMode, unsigned averageMode, unsigned sdSelected);

// "NONE", "FIXED", "MOVING"; other numbers as they are.
std::string AverageModeName(unsigned value);
// "HOLD", "SINGLE", "CONT", "TRIP", "BURST"; other numbers as they are.
std::string SampleModeName(unsigned value);

// The gain-control block follows the offsets for these software codes and revisions.
bool HasGainControlBlock(std::string_view softwareCode, std::string_view revision);
// The sample rate is an IEEE single (instead of an unsigned 16-bit number).
bool HasSingleSampleRate(std::string_view softwareCode, std::string_view revision);

// Bytes a value of this calibration type occupies in a record: 1 and 4 are signed 16-bit,
// 2 and 5 signed 32-bit, 6 an IEEE single; any other type has no bytes.
int ValueBytesForCalType(long long calType);

using TimeStampBytes = std::array<std::uint8_t, 6>;

// Day, month, year within the century, hour, minute, second as DD/MM/20YY hh:mm:ss.
// Each byte shows as two digits; a byte above 99 keeps its first two digits.
std::string TimeStampText(const TimeStampBytes& bytes);
// The same text appended to `out`, for the time stamp of every record.
void AppendTimeStampText(const TimeStampBytes& bytes, std::string& out);

// The date and time a header time stamp stands for, or nullopt when it is missing (day
// 99 or year 00) or does not form a valid date and time (a byte above 99, day 0, month 13).
std::optional<DateTime> TimeStampDateTime(const TimeStampBytes& bytes);

// Which of parameters 1..3 use the user calibration: bits 0..2 of the byte; a byte above
// 7 means none.
std::array<bool, 3> SecondaryCalFlags(unsigned byte);

// y = c0*x^5 + c1*x^4 + c2*x^3 + c3*x^2 + c4*x + c5.
struct CalibrationPolynomial {
    std::array<double, 6> c{0, 0, 0, 0, 1, 0};
    double Apply(double x) const;
};

// A user calibration line: empty for none (identity), otherwise seven ";"-separated
// fields of which the first is ignored and the other six are c0..c5. nullopt when the
// line has fewer fields or a coefficient is not a number.
std::optional<CalibrationPolynomial> ParseUserCalibration(std::string_view line);

} // namespace halvane
