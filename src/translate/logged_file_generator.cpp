/*
 * Builds a logged binary file and its accompanying header text from a description, and makes
 * synthetic records to fill it. GenerateLoggedFile writes the binary header, passes the records to
 * one LoggedRecordWriter, trims the end and adds the text. The writer counts records to place the
 * gaps between bursts, so each file needs its own writer and its records in file order. Synthetic
 * values start as physical quantities, become raw numbers in RawForPhysical and get their byte
 * form in PutRawValue.
 */
#include "translate/logged_file_generator.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

namespace halvane {
namespace {

void PutU8(std::string& out, std::uint8_t v) {
    out.push_back(static_cast<char>(v));
}
// High byte first, as the format requires: 258 is written as 1, 2.
void PutU16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v >> 8));
    out.push_back(static_cast<char>(v & 0xFF));
}
void PutU32(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>((v >> shift) & 0xFF));
    }
}
void PutI32(std::string& out, std::int32_t v) {
    PutU32(out, static_cast<std::uint32_t>(v));
}
void PutF32(std::string& out, float v) {
    PutU32(out, std::bit_cast<std::uint32_t>(v));
}
// Fills a field of fixed width: longer text is cut and shorter text is padded with zero bytes.
// Text that fills the field has no terminating zero.
void PutText(std::string& out, const std::string& text, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) {
        PutU8(out, i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
    }
}
void PutStamp(std::string& out, const TimeStampBytes& stamp) {
    for (std::uint8_t b : stamp) {
        PutU8(out, b);
    }
}

// The header tables have kMaxModules slots whatever the number of modules, so empty slots are
// written from an all-zero module. It is static because the function returns a reference to it.
const GeneratedModule& ModuleAt(const LoggedFileDescription& desc, int slot) {
    static const GeneratedModule unused{0, {}, std::uint8_t{0}, 0, {0, 0, 0}, {0, 0, 0}, 0};
    return slot < static_cast<int>(desc.modules.size()) ? desc.modules[slot] : unused;
}

// An explicit declared count wins over the real one, so a header can disagree with the parameters
// that follow from the description.
std::uint8_t DeclaredParameters(const GeneratedModule& m) {
    return m.declaredParameters ? *m.declaredParameters : static_cast<std::uint8_t>(m.parameters.size());
}

// Integer types round to the nearest whole number and keep their two's complement bits: -2 as a
// 16-bit value becomes FF FE. The value must already fit its type; RawForPhysical sees to that for
// integer types. A type without bytes writes nothing.
void PutRawValue(std::string& out, double value, long long calType) {
    switch (ValueBytesForCalType(calType)) {
    case 2:
        PutU16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::llround(value))));
        break;
    case 4:
        if (calType == 6) {
            PutF32(out, static_cast<float>(value));
        } else {
            PutI32(out, static_cast<std::int32_t>(std::llround(value)));
        }
        break;
    default:
        break;
    }
}

// The state must not be zero, because shifts and XORs of zero stay zero and the sequence would
// never leave it.
std::uint32_t NextRandom(std::uint32_t& state) {
    // xorshift32: small, deterministic and good enough for noise.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

double Noise(std::uint32_t& state, double amplitude) {
    // The remainder runs from 0 to 2000, which maps to -1 to +1 in steps of 0.001. With amplitude
    // 0.5 a remainder of 1500 gives 0.25.
    return amplitude * ((NextRandom(state) % 2001) / 1000.0 - 1.0);
}

} // namespace

// Flattens the modules in slot order. Record values, standard deviations and the per-channel lines
// of the header text all follow this order.
std::vector<GeneratedChannel> LoggedFileDescription::Channels() const {
    std::vector<GeneratedChannel> all;
    for (const GeneratedModule& m : modules) {
        all.insert(all.end(), m.parameters.begin(), m.parameters.end());
    }
    return all;
}

bool LoggedFileDescription::SdOutput() const {
    return RecordsCarryStandardDeviations(sampleMode, averageMode, sdSelected);
}

// Without averaging or with a moving average each sample of the burst gives a record; a fixed
// average leaves one per burst. An unknown mode gives 0, which makes the writer leave out gaps.
int LoggedFileDescription::RecordsPerBurst() const {
    switch (averageMode) {
    case static_cast<unsigned>(AverageMode::None):
    case static_cast<unsigned>(AverageMode::Moving):
        return samplePeriod;
    case static_cast<unsigned>(AverageMode::Fixed):
        return 1;
    default:
        return 0;
    }
}

bool LoggedFileDescription::BurstGapsPresent() const {
    // Compares how long a burst lasts with the time between burst starts. 80 samples at a rate of
    // 8 last 10 seconds, so an interval of 10 has no gap and an interval of 60 has one.
    return sampleMode == static_cast<unsigned>(SampleMode::Burst) &&
           samplePeriod / sampleRate != sampleInterval;
}

// The fields have no tags, so their order and widths are the format. The basic layout comes to 426
// bytes, matching kBasicHeaderSize; the gain-control block adds 40 and a single-precision rate
// adds 2.
std::string LoggedHeaderBytes(const LoggedFileDescription& desc) {
    std::string out;
    PutI32(out, desc.previousLocation);
    PutI32(out, desc.previousBytes);
    if (desc.fileNameBytes) {
        // Given bytes are written unchanged, without the padding or cutting that PutText applies
        // to a name.
        for (std::uint8_t b : *desc.fileNameBytes) {
            PutU8(out, b);
        }
    } else {
        PutText(out, desc.fileName, 12);
    }
    PutText(out, desc.siteInfo, 60);
    PutF32(out, desc.serialNo);
    PutU16(out, desc.declaredModuleCount ? *desc.declaredModuleCount
                                         : static_cast<std::uint16_t>(desc.modules.size()));
    // Each table runs over all slots before the next begins: all addresses, then all parameter
    // counts, and so on. Merging these loops would interleave the fields and change the layout.
    for (int slot = 0; slot < kMaxModules; ++slot) {
        PutU8(out, ModuleAt(desc, slot).address);
    }
    for (int slot = 0; slot < kMaxModules; ++slot) {
        PutU8(out, DeclaredParameters(ModuleAt(desc, slot)));
    }
    for (int slot = 0; slot < kMaxModules; ++slot) {
        PutU8(out, ModuleAt(desc, slot).secondaryCal);
    }
    for (int slot = 0; slot < kMaxModules; ++slot) {
        for (std::uint16_t g : ModuleAt(desc, slot).gain) {
            PutU16(out, g);
        }
    }
    for (int slot = 0; slot < kMaxModules; ++slot) {
        for (std::int16_t o : ModuleAt(desc, slot).offset) {
            PutU16(out, static_cast<std::uint16_t>(o));
        }
    }
    if (desc.HasGainControl()) {
        for (int slot = 0; slot < kMaxModules; ++slot) {
            PutU16(out, ModuleAt(desc, slot).gainControl);
        }
    }
    PutU16(out, desc.sdSelected);
    PutU16(out, desc.averageMode);
    PutU16(out, desc.movingAverageLength);
    PutU16(out, desc.sampleMode);
    PutU16(out, desc.sampleInterval);
    if (desc.HasSingleRate()) {
        PutF32(out, static_cast<float>(desc.sampleRate));
    } else {
        PutU16(out, static_cast<std::uint16_t>(std::llround(desc.sampleRate)));
    }
    PutU16(out, desc.samplePeriod);
    PutF32(out, desc.tare);
    PutStamp(out, desc.tareTimeStamp);
    PutF32(out, desc.density);
    PutF32(out, desc.gravity);
    PutStamp(out, desc.timeStamp);
    PutU16(out, desc.psuMillivolts);
    return out;
}

// Writes titled sections separated by blank lines, with CR LF line ends. The last four sections
// have one line per channel in channel order.
std::string HdrFileText(const LoggedFileDescription& desc) {
    std::string out;
    auto line = [&out](const std::string& text) {
        out += text;
        out += "\r\n";
    };
    const auto channels = desc.Channels();
    line("File Number");
    line(std::to_string(desc.fileNumber));
    line("");
    line("Model Name");
    line(desc.modelName);
    line("");
    line("Software Version");
    line(desc.softwareCode);
    line("");
    line("Software Release");
    line(desc.softwareRevision);
    line("");
    line("User Calibrations");
    for (const auto& c : channels) {
        // An empty calibration still produces its line; leaving it out would shift the lines of
        // the channels after it.
        line(c.userCalibration);
    }
    line("");
    line("Module Text");
    for (const auto& c : channels) {
        line(c.name);
    }
    line("");
    line("Units");
    for (const auto& c : channels) {
        line(c.unit);
    }
    line("");
    line("Cal Type");
    for (const auto& c : channels) {
        line(std::to_string(c.calType));
    }
    return out;
}

LoggedRecordWriter::LoggedRecordWriter(const LoggedFileDescription& desc)
    : desc_(desc), channels_(desc.Channels()) {}

void LoggedRecordWriter::Append(const LoggedRecord& record, std::string& out) {
    if (desc_.sampleMode == static_cast<unsigned>(SampleMode::Burst)) {
        const int perBurst = desc_.RecordsPerBurst();
        // The gap goes in front of the record that starts a new burst, so neither the first record
        // nor the end of the file gets one. With 3 records per burst it precedes records 4 and 7.
        // The test for a positive `perBurst` must come first, as it protects the remainder from a
        // zero divisor.
        if (perBurst > 0 && written_ > 0 && written_ % perBurst == 0 && desc_.BurstGapsPresent()) {
            PutU8(out, desc_.burstGap[0]);
            PutU8(out, desc_.burstGap[1]);
        }
    }
    if (desc_.sampleMode == static_cast<unsigned>(SampleMode::Trip)) {
        // A record without its own stamp takes the one from the header, which keeps the record
        // length constant.
        PutStamp(out, record.tripTimeStamp ? *record.tripTimeStamp : desc_.timeStamp);
    }
    const bool sd = desc_.SdOutput();
    for (std::size_t c = 0; c < channels_.size(); ++c) {
        // Missing values are written as zero, so a short list does not shift the channels and
        // records behind it.
        const double value = c < record.values.size() ? record.values[c] : 0.0;
        PutRawValue(out, value, channels_[c].calType);
        if (sd) {
            // The deviation is a 4-byte single whatever the type of its value, so a 16-bit channel
            // takes 6 bytes here.
            PutF32(out, c < record.sds.size() ? record.sds[c] : 0.0f);
        }
    }
    ++written_;
}

GeneratedLoggedFile GenerateLoggedFile(const LoggedFileDescription& desc,
                                       const std::vector<LoggedRecord>& records, std::size_t cutBytes) {
    GeneratedLoggedFile file;
    file.binary = LoggedHeaderBytes(desc);
    LoggedRecordWriter writer(desc);
    for (const LoggedRecord& r : records) {
        writer.Append(r, file.binary);
    }
    // Cuts bytes from the end, so the file can stop in the middle of a record or even of the
    // header. The minimum keeps the unsigned subtraction from wrapping; a cut larger than the file
    // leaves it empty.
    file.binary.resize(file.binary.size() - std::min(cutBytes, file.binary.size()));
    file.hdr = HdrFileText(desc);
    return file;
}

// Applies raw = physical * gain + offset: 12.345 with gain 1000 and offset 0 gives 12345. Type 6
// keeps its fraction, the other types are rounded and limited to their range.
double RawForPhysical(double physical, std::uint16_t gain, std::int16_t offset, long long calType) {
    const double raw = physical * gain + offset;
    if (calType == 6) {
        return raw;
    }
    if (ValueBytesForCalType(calType) == 2) {
        // The lower limit stays above kNoDataLimit (-32766), so a strongly negative value is not
        // taken for "no data".
        return std::clamp(std::round(raw), -32765.0, 32767.0);
    }
    return std::clamp(std::round(raw), -2147483647.0, 2147483647.0);
}

LoggedRecord SyntheticCastRecord(const LoggedFileDescription& desc, long long index, long long count,
                                 std::uint32_t& randomState) {
    constexpr double kMaxDepth = 120.0;
    // Runs from 0 for the first record to 1 for the last; a single record uses 0 instead of
    // dividing by zero.
    const double phase = count > 1 ? static_cast<double>(index) / static_cast<double>(count - 1) : 0.0;
    // Half a sine wave goes down and comes up again: about 0.3 at both ends and 120.3 in the
    // middle, as for index 50 of 101.
    const double depth = kMaxDepth * std::sin(std::numbers::pi * phase) + 0.3;
    const double temperature = 15.0 - 9.0 * depth / kMaxDepth + Noise(randomState, 0.01);
    const double conductivity = 42.0 - 6.0 * depth / kMaxDepth + Noise(randomState, 0.01);
    LoggedRecord record;
    if (desc.sampleMode == static_cast<unsigned>(SampleMode::Trip)) {
        TimeStampBytes stamp = desc.timeStamp;
        // Each index adds one second: a start at 10:20:50 with index 15 reaches 65 seconds and
        // gives 10:21:05.
        const long long seconds = stamp[5] + index;
        stamp[5] = static_cast<std::uint8_t>(seconds % 60);
        stamp[4] = static_cast<std::uint8_t>((stamp[4] + seconds / 60) % 60);
        record.tripTimeStamp = stamp;
    }
    for (const GeneratedModule& m : desc.modules) {
        for (std::size_t k = 0; k < m.parameters.size(); ++k) {
            const GeneratedChannel& c = m.parameters[k];
            // Value for channels whose name is not matched below. The random draw happens for
            // every channel, so moving or removing it changes all later noise for the same seed.
            double physical = 5.0 + Noise(randomState, 0.5);
            if (c.name == "PRESSURE") {
                physical = depth + Noise(randomState, 0.005);
            } else if (c.name == "TEMPERATURE") {
                physical = temperature;
            } else if (c.name == "CONDUCTIVITY") {
                physical = conductivity;
            } else if (c.name == "SOUND VELOCITY") {
                // Built from the same temperature and depth as the other channels, so the profiles
                // agree with each other. At 15 degrees near the surface it is about 1520.
                physical = 1490.0 + 2.0 * temperature + 0.016 * depth + Noise(randomState, 0.02);
            } else if (c.name == "EM X") {
                physical = 0.4 * std::sin(6.0 * phase) + Noise(randomState, 0.01);
            } else if (c.name == "EM Y") {
                physical = 0.3 * std::cos(4.0 * phase) + Noise(randomState, 0.01);
            } else if (c.name == "HEADING") {
                physical = 180.0 + 90.0 * std::sin(2.0 * phase);
            }
            // A module stores three gains and offsets; parameters beyond the third use 1 and 0,
            // which leaves the physical value unscaled.
            const std::uint16_t gain = k < 3 ? m.gain[k] : 1;
            const std::int16_t offset = k < 3 ? m.offset[k] : 0;
            record.values.push_back(RawForPhysical(physical, gain, offset, c.calType));
            // Filled in every mode; the writer uses them only when SdOutput() holds.
            record.sds.push_back(static_cast<float>(std::fabs(Noise(randomState, 0.01))));
        }
    }
    return record;
}

std::vector<LoggedRecord> SyntheticCastRecords(const LoggedFileDescription& desc, int count, unsigned seed) {
    // Replaces a zero seed, which would stop the generator. One state runs through all records, so
    // the same description, count and seed repeat the same data.
    std::uint32_t state = seed == 0 ? 1u : seed;
    std::vector<LoggedRecord> records;
    // A negative count must not reach the unsigned conversion, where it would become a huge size;
    // it gives an empty list.
    records.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        records.push_back(SyntheticCastRecord(desc, i, count, state));
    }
    return records;
}

// Mixes all three value forms: three 32-bit integers, two 16-bit integers and one single, 20 bytes
// per record in Cont mode.
LoggedFileDescription SixChannelCtdDescription() {
    LoggedFileDescription desc;
    desc.modelName = "KORVA CTD";
    GeneratedModule ctd;
    ctd.address = 10;
    ctd.parameters = {
        {"CONDUCTIVITY", "MS/CM", 2, ""}, {"TEMPERATURE", "C", 2, ""}, {"PRESSURE", "DBAR", 2, ""}};
    // A conductivity near 42 becomes about 42000, beyond a signed 16-bit number, hence type 2 for
    // these channels.
    ctd.gain = {1000, 1000, 1000};
    GeneratedModule svp;
    svp.address = 12;
    svp.parameters = {{"SOUND VELOCITY", "M/SEC", 1, ""}};
    svp.gain = {20, 1, 1};
    GeneratedModule extra;
    extra.address = 30;
    extra.parameters = {{"OXYGEN", "%", 1, ""}, {"TURBIDITY", "FTU", 6, ""}};
    extra.gain = {100, 1, 1};
    desc.modules = {ctd, svp, extra};
    desc.sampleMode = static_cast<std::uint16_t>(SampleMode::Cont);
    desc.sampleRate = 8;
    return desc;
}

LoggedFileDescription SoundVelocityProbeDescription() {
    LoggedFileDescription desc;
    GeneratedModule m;
    m.address = 12;
    m.parameters = {
        {"SOUND VELOCITY", "M/SEC", 1, ""}, {"PRESSURE", "DBAR", 1, ""}, {"TEMPERATURE", "C", 1, ""}};
    // Chosen to suit 16-bit values: a sound velocity of 1520 becomes 15200 and a pressure of 120.3
    // becomes 12030. A gain of 100 on the velocity would run into the limit of 32767.
    m.gain = {10, 100, 100};
    desc.modules = {m};
    desc.modelName = "KORVA SVP";
    return desc;
}

} // namespace halvane
