/*
 * Turns the binary header of a logged file, joined with the lines of its HDR file, into a filled
 * LoggedFileHeader and the text header of the translation. ReadLoggedHeader clears the header and
 * runs one HeaderWalk, whose Run takes the binary fields in stored order and draws HDR lines
 * through HdrLineReader at the points where they are needed. The order is essential, because
 * neither input is ever repositioned: module and parameter counts decide how many HDR lines
 * follow, and the software code and revision decide which binary fields exist. A binary file that
 * ends early is not an error, while a stop request or an unusable value ends the walk with its own
 * status.
 */
#include "translate/logged_header_reader.h"

#include <cerrno>
#include <system_error>

#include "core/number_format.h"
#include "translate/translate_questions.h"

namespace halvane {
namespace {

constexpr int kHdrIdentityLines = 13;
// These three positions count from 1, like the loop in Run that compares against them. The other
// identity lines are read and dropped, only to bring the HDR file to its first calibration line.
constexpr int kHdrModelLine = 5;
constexpr int kHdrCodeLine = 8;
constexpr int kHdrRevisionLine = 11;
constexpr const char* kCrLf = "\r\n";
constexpr std::size_t kHdrReadChunk = 16u << 10;

// Walks the fields; once the binary file has ended every further field is skipped and
// writes no line.
class HeaderWalk {
public:
    // Everything is held by reference, so the four objects must outlive the walk, and results
    // appear in the caller's header while the walk is still running.
    HeaderWalk(BinaryInput& binary, HdrLineReader& hdr, HeaderReadContext& context, LoggedFileHeader& header)
        : bin_(binary), hdr_(hdr), ctx_(context), h_(header) {}

    HeaderReadResult Run();

private:
    // False when the walk must stop (abort requested).
    bool CheckAbort() {
        if (ctx_.stop.Requested()) {
            aborted_ = true;
            return false;
        }
        return true;
    }
    // True when a field can be read: no abort and the file has not ended.
    bool Available() { return !ended_ && !bin_.AtEnd(); }
    // Reads one field with `read` while the file lasts; false when an abort was asked for
    // first and the walk must stop.
    template <typename ReadField> bool Field(ReadField read) {
        if (!CheckAbort()) {
            return false;
        }
        // A skipped field still counts as success. The chains of calls in Run therefore carry on
        // past the end of the file, leaving the remaining targets at their defaults, and stop only
        // for an abort.
        if (Available()) {
            read();
        }
        return true;
    }
    void Line(const std::string& label, const std::string& value) {
        h_.text += label;
        h_.text += value;
        h_.text += kCrLf;
    }
    // Passes a read value through and latches ended_ when the read failed. The latch is needed
    // besides AtEnd: if two bytes remain where four are wanted, a later two-byte field must not be
    // filled from that remainder.
    template <typename T> std::optional<T> Got(std::optional<T> v) {
        if (!v) {
            ended_ = true;
        }
        return v;
    }
    // Reads one byte for each module slot, fitted or not, because the next field starts after the
    // last slot. It is all or nothing: a short read gives no array, so callers never see a
    // half-filled one.
    std::optional<std::array<std::uint8_t, kMaxModules>> ReadSlotBytes() {
        std::array<std::uint8_t, kMaxModules> bytes{};
        if (!bin_.ReadBytes(bytes.data(), bytes.size())) {
            ended_ = true;
            return std::nullopt;
        }
        return bytes;
    }
    std::optional<std::string> ReadText(std::size_t width) {
        std::string bytes(width, '\0');
        if (!bin_.ReadBytes(reinterpret_cast<std::uint8_t*>(bytes.data()), width)) {
            ended_ = true;
            return std::nullopt;
        }
        std::string text;
        // Zero and 255 bytes are dropped wherever they stand, not just at the end. "FILE0001"
        // padded to 12 bytes comes back as 8 characters, and a field of padding alone comes back
        // empty, which Run replaces with a fixed text.
        for (char c : bytes) {
            const auto b = static_cast<unsigned char>(c);
            if (b != 0 && b != 255) {
                text += c;
            }
        }
        return text;
    }
    std::optional<TimeStampBytes> ReadStamp() {
        TimeStampBytes stamp{};
        if (!bin_.ReadBytes(stamp.data(), stamp.size())) {
            ended_ = true;
            return std::nullopt;
        }
        return stamp;
    }

    // Three values (one per parameter) for every module slot, read with `read`; the fitted
    // modules' values are listed on the line `label`.
    template <typename T>
    void ModuleTable(const char* label, std::optional<T> (BinaryInput::*read)(),
                     std::array<std::array<T, 3>, kMaxModules>& table) {
        std::string text;
        // Unfitted slots are read too, to keep the position right for the next field. With two
        // fitted modules the line lists 2 x 3 = 6 values. If the file ends midway, the values
        // already stored stay in the table but no line is written.
        for (int m = 0; m < kMaxModules && !ended_; ++m) {
            for (int k = 0; k < 3 && !ended_; ++k) {
                if (auto v = Got((bin_.*read)())) {
                    table[m][k] = *v;
                    if (m < h_.moduleCount) {
                        text += std::to_string(*v) + ";";
                    }
                }
            }
        }
        if (!ended_) {
            Line(label, text);
        }
    }

    bool ReadHdrLists(HeaderReadResult& result);
    void Finish();
    bool AskStartTime(HeaderReadResult& result);

    BinaryInput& bin_;
    HdrLineReader& hdr_;
    HeaderReadContext& ctx_;
    LoggedFileHeader& h_;
    // Once set, this stays set for the rest of the walk. It stops the binary fields only; HDR
    // lines are still read.
    bool ended_ = false;
    bool aborted_ = false;
    // ReadHdrLists fills these lines and parses them into polynomials, and Run then copies them
    // unchanged into the text header.
    std::vector<std::string> calLines_;
    // The slot tables below wait here until Finish, since they come after the channel list has
    // been built or are needed only there. They start at zero, so a file that ends before them
    // gives zero gains, offsets and flags.
    std::array<std::uint8_t, kMaxModules> addresses_{};
    std::array<std::uint8_t, kMaxModules> secondary_{};
    std::array<std::array<std::uint16_t, 3>, kMaxModules> gains_{};
    std::array<std::array<std::int16_t, 3>, kMaxModules> offsets_{};
};

HeaderReadResult Failed(std::string message) {
    return {HeaderReadStatus::Failed, std::move(message)};
}

// Each value is followed by a semicolon, the last one included: bytes 10 and 49 with two modules
// give "10;49;".
std::string SlotList(const std::array<std::uint8_t, kMaxModules>& bytes, int modules) {
    std::string text;
    for (int m = 0; m < modules; ++m) {
        text += std::to_string(bytes[m]) + ";";
    }
    return text;
}

// Reads one whole number per line (the calibration types).
std::optional<long long> ParseWholeNumber(const std::string& line) {
    return ParseInteger(line);
}

// Each binary field follows one pattern: check for a stop, then read and write its line if the
// file still has data. Failures return at once and leave the header partly filled, so its contents
// are complete only with the Complete status.
HeaderReadResult HeaderWalk::Run() {
    HeaderReadResult result;
    auto abortResult = [] { return HeaderReadResult{HeaderReadStatus::Aborted, "Translation cancelled"}; };

    // Previous file location and size.
    if (!CheckAbort()) {
        return abortResult();
    }
    if (Available()) {
        if (auto v = Got(bin_.ReadI32())) {
            Line("Previous File Location :\t", std::to_string(*v));
        }
    }
    if (!CheckAbort()) {
        return abortResult();
    }
    if (Available()) {
        if (auto v = Got(bin_.ReadI32())) {
            Line("No of Bytes Stored in Previous File :\t", std::to_string(*v));
        }
    }

    // HDR identity lines: model, software code and revision.
    for (int line = 1; line <= kHdrIdentityLines; ++line) {
        // These lines are consumed even if the binary file has already ended. The code and
        // revision must be known before the gain control and sample rate fields, whose layout
        // depends on them.
        std::string text = hdr_.NextLine();
        if (line == kHdrModelLine) {
            h_.modelName = std::move(text);
        } else if (line == kHdrCodeLine) {
            h_.softwareCode = std::move(text);
        } else if (line == kHdrRevisionLine) {
            h_.softwareRevision = std::move(text);
        }
    }
    if (Available()) {
        Line("Model Name :\t", h_.modelName);
    }

    if (!CheckAbort()) {
        return abortResult();
    }
    if (Available()) {
        if (auto text = ReadText(12)) {
            Line("File Name :\t", text->empty() ? "UNKNOWN" : *text);
        }
    }
    if (!CheckAbort()) {
        return abortResult();
    }
    if (Available()) {
        if (auto text = ReadText(60)) {
            Line("Site Information :\t", text->empty() ? "No Site Information" : *text);
        }
    }
    if (!CheckAbort()) {
        return abortResult();
    }
    if (Available()) {
        if (auto v = Got(bin_.ReadF32())) {
            std::string serial = FormatGeneral(*v);
            // Keeps the whole part only, so a text of "1719.5" becomes "1719". Without a point,
            // find returns npos and substr keeps the whole text.
            serial = serial.substr(0, serial.find('.'));
            Line("Serial No. :\t", serial);
        }
    }
    if (!CheckAbort()) {
        return abortResult();
    }
    if (Available()) {
        if (auto v = Got(bin_.ReadU16())) {
            // This limit protects every later loop that runs to moduleCount and indexes arrays of
            // kMaxModules entries. If the field is missing, the count stays 0 and those loops do
            // nothing.
            if (*v > kMaxModules) {
                return Failed("The file declares " + std::to_string(*v) + " modules; at most " +
                              std::to_string(kMaxModules) + " can be fitted");
            }
            h_.moduleCount = *v;
            Line("No. of Modules Connected :\t", std::to_string(*v));
        }
    }
    if (!CheckAbort()) {
        return abortResult();
    }
    if (Available()) {
        if (auto bytes = ReadSlotBytes()) {
            Line("Fitted Address List :\t", SlotList(*bytes, h_.moduleCount));
            addresses_ = *bytes;
        }
    }
    if (!CheckAbort()) {
        return abortResult();
    }
    if (Available()) {
        if (auto bytes = ReadSlotBytes()) {
            // Only fitted slots are checked, yet the whole array is stored. Later code must
            // therefore stop at moduleCount and not trust the parameter counts beyond it.
            for (int m = 0; m < h_.moduleCount; ++m) {
                if ((*bytes)[m] > kMaxParametersPerModule) {
                    return Failed("Module " + std::to_string(m + 1) + " declares " +
                                  std::to_string((*bytes)[m]) + " parameters; at most " +
                                  std::to_string(kMaxParametersPerModule) + " are possible");
                }
            }
            h_.parameters = *bytes;
            Line("Parameters for each module :\t", SlotList(*bytes, h_.moduleCount));
        }
    }
    // Must come after the module and parameter counts, which set the length of the lists. It also
    // runs when the binary file ended earlier, so the channels are still built although the lines
    // below are left out.
    if (!ReadHdrLists(result)) {
        return result;
    }
    if (Available()) {
        h_.text += "User Calibrations :";
        h_.text += kCrLf;
        for (const std::string& line : calLines_) {
            h_.text += line;
            h_.text += kCrLf;
        }
    }

    if (!CheckAbort()) {
        return abortResult();
    }
    if (Available()) {
        if (auto bytes = ReadSlotBytes()) {
            secondary_ = *bytes;
            std::string text;
            for (int m = 0; m < h_.moduleCount; ++m) {
                // Lists every flag the byte yields, not just those of parameters the module
                // declares.
                for (bool flag : SecondaryCalFlags(secondary_[m])) {
                    text += flag ? "1;" : "0;";
                }
            }
            Line("Secondary Cal Used :\t", text);
        }
    }
    if (!CheckAbort()) {
        return abortResult();
    }
    if (Available()) {
        ModuleTable("Gain :\t", &BinaryInput::ReadU16, gains_);
    }
    if (!CheckAbort()) {
        return abortResult();
    }
    if (Available()) {
        ModuleTable("Offset :\t", &BinaryInput::ReadI16, offsets_);
    }
    if (!CheckAbort()) {
        return abortResult();
    }
    if (Available()) {
        std::string text;
        // Without this block no bytes are consumed, but the line is still written with an empty
        // value, so the text header keeps the same lines for either layout.
        if (HasGainControlBlock(h_.softwareCode, h_.softwareRevision)) {
            for (int m = 0; m < kMaxModules && !ended_; ++m) {
                if (auto v = Got(bin_.ReadU16()); v && m < h_.moduleCount) {
                    text += std::to_string(*v) + ";";
                }
            }
        }
        if (!ended_) {
            Line("Gain Control Settings :\t", text);
        }
    }

    // The helpers below return false only for an abort. When the file has ended they leave the
    // target untouched and write no line.
    auto u16Field = [&](const char* label, unsigned& target) {
        return Field([&] {
            if (auto v = Got(bin_.ReadU16())) {
                target = *v;
                Line(label, std::to_string(*v));
            }
        });
    };
    auto namedField = [&](const char* label, unsigned& target, std::string (*name)(unsigned)) {
        return Field([&] {
            if (auto v = Got(bin_.ReadU16())) {
                target = *v;
                Line(label, name(*v));
            }
        });
    };
    // A null textOut marks a value that is shown but not kept, as with density and gravity.
    auto singleField = [&](const char* label, std::string* textOut) {
        return Field([&] {
            if (auto v = Got(bin_.ReadF32())) {
                const std::string text = FormatFixed(*v, 7, 3);
                if (textOut) {
                    *textOut = text;
                }
                Line(label, text);
            }
        });
    };
    auto stampField = [&](const char* label, std::optional<TimeStampBytes>* out) {
        return Field([&] {
            if (auto stamp = ReadStamp()) {
                if (out) {
                    *out = stamp;
                }
                Line(label, TimeStampText(*stamp));
            }
        });
    };

    unsigned movingAverageLength = 0;
    // The operands run from left to right, which is the order of the fields in the file.
    // Rearranging them would assign bytes to the wrong fields. The moving average length is only
    // listed, not stored in the header.
    if (!u16Field("SD Selected Flag :\t", h_.sdSelected) ||
        !namedField("Average Mode :\t", h_.averageMode, AverageModeName) ||
        !u16Field("Moving Average Length :\t", movingAverageLength) ||
        !namedField("Sample Mode :\t", h_.sampleMode, SampleModeName) ||
        !u16Field("Sample Interval :\t", h_.sampleInterval)) {
        return abortResult();
    }
    if (!CheckAbort()) {
        return abortResult();
    }
    if (Available()) {
        if (HasSingleSampleRate(h_.softwareCode, h_.softwareRevision)) {
            if (auto v = Got(bin_.ReadF32())) {
                h_.sampleRateText = FormatFixed(*v, 2, 1);
            }
        } else if (auto v = Got(bin_.ReadU16())) {
            h_.sampleRateText = std::to_string(*v);
        }
        if (!ended_) {
            // Record times follow the rate as shown, not the stored single.
            h_.sampleRate = ParseNumber(h_.sampleRateText);
            Line("Sample Rate :\t", h_.sampleRateText);
        }
    }
    std::optional<TimeStampBytes> startStamp;
    if (!u16Field("Sample Period :\t", h_.samplePeriod) || !singleField("Tare Setting :\t", &h_.tareText) ||
        !stampField("Tare Time Stamp :\t", nullptr) || !singleField("Density :\t", nullptr) ||
        !singleField("Gravity :\t", nullptr) || !stampField("Time Stamp :\t", &startStamp)) {
        return abortResult();
    }
    // Like the sample rate, the tare is taken from its formatted text, so calculations use the
    // number the reader of the header sees.
    h_.tare = ParseNumber(h_.tareText);
    // Without a stamp, because the file ended first, startTime stays 0 and nobody is asked. With
    // an unusable stamp the operator's answer sets startTime, while the text header keeps the
    // stamp as stored.
    if (startStamp) {
        if (auto start = TimeStampDateTime(*startStamp)) {
            h_.startTime = *start;
        } else if (!AskStartTime(result)) {
            return result;
        }
    }
    if (!CheckAbort()) {
        return abortResult();
    }
    if (Available()) {
        if (auto v = Got(bin_.ReadU16())) {
            // Integer division drops the remainder: a stored 12340 is listed as "12".
            Line("External PSU Voltage :\t", std::to_string(*v / 1000));
        }
    }
    if (aborted_) {
        return abortResult();
    }
    Finish();
    return result;
}

void HeaderWalk::Finish() {
    // Completes the channels that ReadHdrLists created before the gains, offsets and secondary
    // flags had been read.
    for (LoggedChannel& ch : h_.channels) {
        ch.gain = gains_[ch.module][ch.parameter];
        ch.offset = offsets_[ch.module][ch.parameter];
        ch.secondaryCal = SecondaryCalFlags(secondary_[ch.module])[ch.parameter];
    }
    for (int m = 0; m < h_.moduleCount; ++m) {
        // Later slots override earlier ones: addresses 49 then 10 leave address49Fitted false, 10
        // then 49 leave it true. Other addresses change nothing.
        if (addresses_[m] == 10) {
            h_.conductivityModuleFitted = true;
            h_.address49Fitted = false;
        } else if (addresses_[m] == 49) {
            h_.conductivityModuleFitted = true;
            h_.address49Fitted = true;
        }
    }
}

bool HeaderWalk::ReadHdrLists(HeaderReadResult& result) {
    int total = 0;
    for (int m = 0; m < h_.moduleCount; ++m) {
        total += h_.parameters[m];
    }
    calLines_.clear();
    for (int c = 0; c < total; ++c) {
        calLines_.push_back(hdr_.NextLine());
    }
    auto skip2 = [this] {
        hdr_.NextLine();
        hdr_.NextLine();
    };
    std::vector<std::string> names, units, types;
    skip2();
    for (int c = 0; c < total; ++c) {
        names.push_back(hdr_.NextLine());
    }
    skip2();
    for (int c = 0; c < total; ++c) {
        units.push_back(hdr_.NextLine());
    }
    skip2();
    for (int c = 0; c < total; ++c) {
        types.push_back(hdr_.NextLine());
    }

    h_.channels.clear();
    // The running index c ties the flat HDR lists to module and parameter. With 3, 2 and 1
    // parameters, c = 4 is the second parameter of the second module, stored as module 1,
    // parameter 1.
    int c = 0;
    for (int m = 0; m < h_.moduleCount; ++m) {
        for (int k = 0; k < h_.parameters[m]; ++k, ++c) {
            LoggedChannel ch;
            ch.name = names[c];
            ch.unit = units[c];
            const auto type = ParseWholeNumber(types[c]);
            if (!type) {
                result = Failed("The HDR file has no valid calibration type for channel " +
                                std::to_string(c + 1) + " (\"" + types[c] + "\")");
                return false;
            }
            ch.calType = *type;
            ch.valueBytes = ValueBytesForCalType(*type);
            const auto poly = ParseUserCalibration(calLines_[c]);
            if (!poly) {
                result = Failed("The HDR file's user calibration of channel " + std::to_string(c + 1) +
                                " does not have six coefficients (\"" + calLines_[c] + "\")");
                return false;
            }
            ch.polynomial = *poly;
            ch.module = m;
            ch.parameter = k;
            h_.channels.push_back(std::move(ch));
        }
    }
    return true;
}

// Offers the current time as the default answer. The busy state is lifted while the question is
// open and restored before the answer is parsed, so it is back even when the answer is rejected
// and the read fails.
bool HeaderWalk::AskStartTime(HeaderReadResult& result) {
    const std::string prefilled = FormatDateTime(ctx_.clock.Now());
    ctx_.questions.SetBusy(false);
    const std::string answer = ctx_.questions.AskStartTime(prefilled);
    ctx_.questions.SetBusy(true);
    const auto start = ParseDateTime(answer);
    if (!start) {
        result = Failed("\"" + answer + "\" is not a date and time (dd/MM/yyyy HH:mm:ss)");
        return false;
    }
    h_.startTime = *start;
    return true;
}

} // namespace

bool HdrLineReader::Open(const std::filesystem::path& path, std::string& error) {
    // The line reader works on the raw handle owned by file_, so it has to go before that file is
    // replaced. After a failed open there is no reader, and NextLine returns empty lines.
    lines_.reset();
    file_ = OpenFile(path, "rb");
    if (!file_) {
        error = FileErrorText("Cannot open", path, errno);
        return false;
    }
    // HDR files are a few lines; the buffer grows only for a long line.
    lines_.emplace(file_.get(), LineReader::kDefaultMaxLineLength, kHdrReadChunk);
    return true;
}

std::string HdrLineReader::NextLine() {
    std::string_view line;
    if (!lines_ || !lines_->Next(line)) {
        return {};
    }
    // Returns an owned copy, so lines collected in lists do not depend on the reader's buffer.
    return std::string(line);
}

// Depends on three fields read by the walk, so ask only after the header has been read.
bool LoggedFileHeader::SdOutput() const {
    return RecordsCarryStandardDeviations(sampleMode, averageMode, sdSelected);
}

HeaderReadResult ReadLoggedHeader(BinaryInput& binary, HdrLineReader& hdr, HeaderReadContext& context,
                                  LoggedFileHeader& header) {
    // Clears what an earlier read left behind. Both inputs must stand at their beginning, and the
    // binary input is left after the last field read.
    header = LoggedFileHeader{};
    HeaderWalk walk(binary, hdr, context, header);
    return walk.Run();
}

} // namespace halvane
