#pragma once
// Builds logged binary files and their HDR files from a plain description, in every
// layout the translation reads. Used by the tests, the benchmarks and the simulator, so
// fixtures are made, not stored.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "translate/logged_file_format.h"

namespace halvane {

struct GeneratedChannel {
    std::string name = "PRESSURE";
    std::string unit = "DBAR";
    long long calType = 1;
    // The HDR user calibration line: empty, or "name;c0;c1;c2;c3;c4;c5".
    std::string userCalibration;
};

struct GeneratedModule {
    std::uint8_t address = 10;
    std::vector<GeneratedChannel> parameters;
    // Written instead of parameters.size() when set (for absurd counts).
    std::optional<std::uint8_t> declaredParameters;
    std::uint8_t secondaryCal = 0;
    std::array<std::uint16_t, 3> gain{1, 1, 1};
    std::array<std::int16_t, 3> offset{0, 0, 0};
    std::uint16_t gainControl = 0;
};

struct LoggedFileDescription {
    std::int32_t previousLocation = 0;
    std::int32_t previousBytes = 0;
    // HDR identity.
    int fileNumber = 0;
    std::string modelName = "KORVA CTD";
    std::string softwareCode = "3815520";
    std::string softwareRevision = "E";
    // Header texts, padded with zero bytes (cut to 12 and 60 bytes). When raw bytes are
    // given they are written instead.
    std::string fileName = "FILE0001";
    std::optional<std::array<std::uint8_t, 12>> fileNameBytes;
    std::string siteInfo = "HARBOUR MOUTH";
    float serialNo = 1719.0f;
    std::vector<GeneratedModule> modules;
    // Written instead of modules.size() when set.
    std::optional<std::uint16_t> declaredModuleCount;
    std::uint16_t sdSelected = 0;
    std::uint16_t averageMode = 0;
    std::uint16_t movingAverageLength = 1;
    std::uint16_t sampleMode = 2;
    std::uint16_t sampleInterval = 60;
    // Written as a 16-bit number or as a single, as the layout decides.
    double sampleRate = 8;
    std::uint16_t samplePeriod = 1;
    float tare = 0;
    TimeStampBytes tareTimeStamp{1, 12, 26, 9, 0, 0};
    float density = 1025.0f;
    float gravity = 9.81f;
    TimeStampBytes timeStamp{13, 12, 26, 10, 30, 5};
    std::uint16_t psuMillivolts = 12340;
    // Bytes written in each burst gap.
    std::array<std::uint8_t, 2> burstGap{0xAA, 0x55};

    bool HasGainControl() const { return HasGainControlBlock(softwareCode, softwareRevision); }
    bool HasSingleRate() const { return HasSingleSampleRate(softwareCode, softwareRevision); }
    // Channels in record order (module by module).
    std::vector<GeneratedChannel> Channels() const;
    bool SdOutput() const;
    // Records in one burst: the period with NONE or MOVING averaging, one with FIXED.
    int RecordsPerBurst() const;
    bool BurstGapsPresent() const;
};

// One logged record. `values` are raw values in channel order: integers for 16- and
// 32-bit types (kept to their width), the single for type 6; channels whose type has no
// bytes take no value. `sds` are written after each value when SD output is on.
struct LoggedRecord {
    std::optional<TimeStampBytes> tripTimeStamp;
    std::vector<double> values;
    std::vector<float> sds;
};

struct GeneratedLoggedFile {
    std::string binary;
    std::string hdr;
};

// The binary header alone.
std::string LoggedHeaderBytes(const LoggedFileDescription& desc);
// The HDR text file, lines ending in CR LF.
std::string HdrFileText(const LoggedFileDescription& desc);

// Appends records one by one, inserting the burst gaps where the layout has them.
class LoggedRecordWriter {
public:
    explicit LoggedRecordWriter(const LoggedFileDescription& desc);
    void Append(const LoggedRecord& record, std::string& out);

private:
    LoggedFileDescription desc_;
    std::vector<GeneratedChannel> channels_;
    long long written_ = 0;
};

// Header, then the records; the last `cutBytes` bytes are dropped (a truncated ending).
GeneratedLoggedFile GenerateLoggedFile(const LoggedFileDescription& desc,
                                       const std::vector<LoggedRecord>& records, std::size_t cutBytes = 0);

// Raw value that reads back as `physical` through the channel's gain and offset.
double RawForPhysical(double physical, std::uint16_t gain, std::int16_t offset, long long calType);

// Plausible records of a down-and-up cast (pressure, temperature, conductivity, sound
// velocity, current components and anything else), for demos and benchmarks.
// Deterministic for a given seed.
std::vector<LoggedRecord> SyntheticCastRecords(const LoggedFileDescription& desc, int count,
                                               unsigned seed = 1);
// One record of such a cast, sample `index` of `count`.
LoggedRecord SyntheticCastRecord(const LoggedFileDescription& desc, long long index, long long count,
                                 std::uint32_t& randomState);

// A CTD with six channels (conductivity, temperature, pressure, sound velocity, oxygen,
// turbidity) on three modules, in CONT mode at 8 samples per second.
LoggedFileDescription SixChannelCtdDescription();

// A sound-velocity probe: sound velocity, pressure and temperature on one module.
LoggedFileDescription SoundVelocityProbeDescription();

} // namespace halvane
