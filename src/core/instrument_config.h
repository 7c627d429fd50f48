#pragma once
// Everything the program knows about the connected instrument and everything the operator
// has asked to change on it. Text fields hold instrument texts exactly as received (after
// trimming), because several are sent back unchanged by the write sequences.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/date_time.h"

namespace halvane {

// One file of the instrument's logger memory. Each field keeps at most 60 characters.
struct FileTableEntry {
    static constexpr std::size_t kMaxFieldLength = 60;
    std::string FileName;
    std::string SiteInfo;
    std::string FileDate;
    std::string FileTime;
    std::string FileSize; // decimal text

    // Sets field 1..5 (name, site, date, time, size), cut to 60 characters.
    void SetField(int field, std::string_view text);
};

inline constexpr std::size_t kMaxFileTableEntries = 65535;

// Bits of InstrumentErrors.
enum InstrumentErrorBit : std::int32_t {
    kErrorTooOld = 1,
    kErrorBadUserCalibration = 2,
    kErrorCorruptFileTable = 4,
    kErrorInstrumentTime = 8,
    kErrorAlarmTime = 16,
    kErrorUnknown = 32,
    kErrorMemoryBatteryFlat = 64,
};

// The error page texts of the set bits, in bit order.
std::vector<std::string> InstrumentErrorTexts(std::int32_t errors);

// The two instrument families: family A, the "KORVA or RUNDA Series" ("#nnn" commands),
// and the compact family B, the "Vesk Series" ("$" commands beside some "#" ones).
enum class InstrumentFamily : std::int32_t { KorvaRunda = 0, Vesk = 1 };

// The number a report or file shows for the family: 1 for the compact family, 0 otherwise.
constexpr std::int32_t FamilyNumber(InstrumentFamily family) {
    return static_cast<std::int32_t>(family);
}
constexpr InstrumentFamily FamilyFromCompact(bool compact) {
    return compact ? InstrumentFamily::Vesk : InstrumentFamily::KorvaRunda;
}

struct TInstrumentConfig {
    // Identity and family
    InstrumentFamily CompactFamily = InstrumentFamily::Vesk;
    std::string SoftwareCode;
    std::string SoftwareRevision;
    std::string SoftwareSubRevision;
    std::string LoggerVersion;
    std::string SerialNo = "0";
    std::string InstrumentName;
    std::string ModuleSerialNumbers;
    std::int32_t DirectReadingOnly = 0;
    std::string CalibrationDay;
    std::string CalibrationMonth;
    std::string CalibrationYear;
    std::int32_t CompactDisplayMask = 1;

    // Link settings
    int ComPort = 1;
    int BaudRate = 19200;
    std::string CommsMode = "RS232";
    int LinkSettleDelayMs = 100;
    std::string FskMode = "OFF";
    std::string Rs485Mode;
    std::string Rs422Mode;
    std::string Rs485Option;
    std::string AddressMode = "OFF";

    // Sampling regime
    std::string SamplingMode = "CONT";
    std::string SampleRate = "1";
    std::string BurstSamples = "1";
    std::string BurstIntervalMinutes = "60";
    std::string AverageMode = "NONE";
    std::string SamplingRegimeTail = "1";
    double ProfileStart = 0.1;
    double ProfileInterval = 0.5;
    std::string TripParameter;
    std::string ConditionalSampling;

    // Tare, labels, units and calibration
    std::string PressureTare = "0";
    std::string TareSettings;
    std::string TareMode = "1";
    std::string FactoryLabels;
    std::string UserLabels;
    std::vector<std::string> ChannelUserCal;
    std::int32_t ImperialUnits = 0;
    std::int32_t DepthOutput = 0;
    std::string PressureUnit = "dBar";
    double LocalLatitude = 50.432;

    // Output format and option switches
    std::string OutputFormat;
    std::string IdentOption = "OFF";
    std::string StringSeparator = "\t";
    std::string OperatingMode;
    std::string SdLoggingOption;
    std::string SdOutputOption;
    std::string SalinityParameters;
    std::int32_t EmHeadDirection = 0;
    std::string EmPolarOption;
    std::string StartupMode = "ON";
    std::string LoggerHeader;
    std::string HeaderInfo = "ON";
    std::string PressureFitted = "Not Fitted";
    std::string TemperatureFitted = "Not Fitted";

    // Site, clock and delayed start
    std::string SiteInfo;
    std::string ClockText;
    DateTime InstrumentClock = 0;
    std::int64_t ClockOffsetMs = 0;
    std::string DelayStartText;
    DateTime DelayStartTime = 0;
    std::int32_t DelayStartEnabled = 0;
    int WarmUpSeconds = 10;

    // Memory, files and supply
    std::int64_t MemoryUsed = 1;
    std::int64_t MemoryTotal = 512226304;
    std::int64_t MemoryFree = 512226303;
    std::vector<FileTableEntry> FileTable; // at most kMaxFileTableEntries
    int FileCount = 0;
    std::string PsuVolts = "12.34";
    std::string LithiumVolts;

    // Status found while reading
    std::int32_t InstrumentErrors = 0;
    std::int32_t RestoreDefaults = 0;
    std::int32_t CommsModeMismatch = 0;
    std::int32_t CommsTypeChosen = 0;

    // Write requests
    std::int32_t SetSamplingRegime = 0;
    std::int32_t SetClock = 0;
    std::int32_t SetDelayStart = 0;
    std::int32_t EraseMemory = 0;
    std::int32_t SetUserLabels = 0;
    std::int32_t SetSiteInfo = 0;
    std::int32_t SetPressureTare = 0;
    std::int32_t ZeroPressureTare = 0;
    std::int32_t SetLatitude = 0;

    // Sets or clears the eight request flags a full read enables.
    void SetFullReadRequests(bool on);
    // Clears every write request flag.
    void ClearWriteRequests();
    // Empties the file table (FileCount 0).
    void ClearFileTable();
    // A link over FSK or RS485 waits longer for everything.
    bool IsSlowLink() const;
};

// Rules decided by the software code (whole-string comparisons unless noted).
bool IsFamilyACode(std::string_view code); // contains "3815"
bool IsDirectReadingOnlyCode(std::string_view code);
bool IsTooOld(std::string_view code, std::string_view revision);
bool HasOutputFormat(std::string_view code);
bool UsesShortTareCommands(std::string_view code);
bool RestoresRs485CommsMode(std::string_view code);
bool IsVeskTideGauge(std::string_view loggerVersion); // substring test
bool IsVeskSoundVelocityCode(std::string_view code);
bool IsVeskCtdCode(std::string_view code);

// The burst interval is held in minutes but the instrument counts seconds (integer
// arithmetic both ways); a text that is no number gives nullopt.
std::string BurstIntervalSecondsText(std::string_view minutesText);
std::string BurstIntervalMinutesText(std::string_view secondsText);

} // namespace halvane
