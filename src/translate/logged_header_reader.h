#pragma once
// Reads the header of a logged binary file together with its HDR file, in the order the
// two interleave, and builds the text header of the translation.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "acquisition/line_reader.h"
#include "core/date_time.h"
#include "core/open_file.h"
#include "core/stop_token.h"
#include "translate/binary_input.h"
#include "translate/logged_file_format.h"

namespace halvane {

class TranslateQuestions;

// Lines of the HDR file, each cut at the line reader's limit; past its end every line is
// empty. Only a regular file is opened.
class HdrLineReader {
public:
    bool Open(const std::filesystem::path& path, std::string& error);
    std::string NextLine();

private:
    UniqueFile file_;
    std::optional<LineReader> lines_;
};

struct LoggedChannel {
    std::string name;
    std::string unit;
    long long calType = 0;
    int valueBytes = 0;
    int module = 0;    // slot 0..19
    int parameter = 0; // 0..2
    bool secondaryCal = false;
    CalibrationPolynomial polynomial;
    std::uint16_t gain = 0;
    std::int16_t offset = 0;
};

struct LoggedFileHeader {
    std::string modelName;
    std::string softwareCode;
    std::string softwareRevision;
    int moduleCount = 0;
    std::array<std::uint8_t, kMaxModules> parameters{};
    std::vector<LoggedChannel> channels;

    unsigned sdSelected = 0;
    unsigned averageMode = 0;
    unsigned sampleMode = 0;
    unsigned sampleInterval = 0;
    unsigned samplePeriod = 0;
    // The rate as the header shows it, and that text read back (nullopt: not a number).
    std::string sampleRateText;
    std::optional<double> sampleRate;
    std::string tareText;
    std::optional<double> tare;
    DateTime startTime = 0;
    // Module flags from the fitted addresses: 10 is a conductivity module, 49 as well.
    bool conductivityModuleFitted = false;
    bool address49Fitted = false;

    // The text header without its column-title line, lines ending in CR LF.
    std::string text;

    bool SdOutput() const;
    int ChannelCount() const { return static_cast<int>(channels.size()); }
};

enum class HeaderReadStatus { Complete, Aborted, Failed };

struct HeaderReadResult {
    HeaderReadStatus status = HeaderReadStatus::Complete;
    std::string message;
};

struct HeaderReadContext {
    TranslateQuestions& questions;
    const Clock& clock;
    // The operator's stop; found asked before a field, the read ends.
    const StopToken& stop;
};

// Reads every header field that the binary file holds (a file that ends inside its
// header simply has fewer fields and lines) and every HDR list. Fails on a module or
// parameter count the layout cannot hold and on an HDR list that does not parse.
HeaderReadResult ReadLoggedHeader(BinaryInput& binary, HdrLineReader& hdr, HeaderReadContext& context,
                                  LoggedFileHeader& header);

} // namespace halvane
