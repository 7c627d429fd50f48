#pragma once
// Conversion of a sound-velocity instrument's data file into the formats survey software
// reads: Reson SVP ("log"), Simplified Reson ("svp"), Neptune ("asvp") and Hypack ("vel").

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/date_time.h"
#include "core/instrument_config.h"
#include "core/ui.h"
#include "translate/survey_input.h"

namespace halvane {

class TranslateQuestions;

enum class SurveyFormat { ResonSvp, SimplifiedReson, Neptune, Hypack };
enum class CastDirection { Down, Up, All };

// "log", "svp", "asvp", "vel".
std::string SurveyFormatExtension(SurveyFormat format);
// The text the page puts into "Message" when the format is chosen, if any.
std::optional<std::string> SurveyFormatMessage(SurveyFormat format);

// Which records of a cast are written. The reference depth starts at the cast start.
// DOWN: deeper than the reference (which follows). UP: shallower than the reference and
// deeper than the cast start (the reference follows); until the way up begins the
// reference follows the bottom. ALL: every record.
class CastSelection {
public:
    CastSelection(CastDirection direction, double castStart)
        : direction_(direction), castStart_(castStart), reference_(castStart) {}
    bool Accept(double depth);

private:
    CastDirection direction_;
    double castStart_;
    double reference_;
};

struct ConversionOptions {
    CastDirection cast = CastDirection::Down;
    double castStart = 0.5;
    std::string vessel = "LOMMEN P559";
    std::string location = "5504N 1522.7E";
    std::string message = "DANEX 99 SERIAL 1719 TIME 1230B";
    double longitude = 3.684;
    // Where to write instead of beside the input (with the format's extension).
    std::optional<std::filesystem::path> output;
    // Month names of the Reson SVP date ("dd mmm yy").
    std::array<std::string, 12> monthAbbreviations{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
};

struct ConvertEnvironment {
    StatusSink& status;
    TranslateQuestions& questions;
    const Clock& clock;
    // LocalLatitude is the Neptune latitude (a compact file replaces it with its own);
    // CompactFamily is set from the file.
    TInstrumentConfig& config;
    std::filesystem::path dataFolder;
};

enum class ConversionOutcome { Completed, Cancelled, Failed };

struct ConversionResult {
    ConversionOutcome outcome = ConversionOutcome::Failed;
    std::string message;
    std::filesystem::path output;
    std::int64_t records = 0;
    std::int64_t invalidLines = 0;
    bool soundVelocityInstrument = false;
    bool headerValid = true;
};

// Converts `input` into `options.output` or the input's name with the format's
// extension. Fails without creating or replacing anything when the input is not a
// regular file, cannot be read or holds no record to write (empty, not a data file, not
// from a sound-velocity instrument, no readable data line, no record in the chosen
// cast); `message` then names the file and says why. The output is written under a
// temporary name and renamed into place when whole.
ConversionResult ConvertSurveyFile(SurveyFormat format, const std::filesystem::path& input,
                                   const ConversionOptions& options, ConvertEnvironment& environment);
// The same conversion of a file's content held in memory into `output`, with no file and
// no question (for tests and fuzzing). `options.output` is not used.
ConversionResult ConvertSurveyText(SurveyFormat format, std::string_view text,
                                   const ConversionOptions& options, ConvertEnvironment& environment,
                                   std::string& output);
ConversionResult ConvertToResonSvp(const std::filesystem::path& input, const ConversionOptions& options,
                                   ConvertEnvironment& environment);
ConversionResult ConvertToSimplifiedReson(const std::filesystem::path& input,
                                          const ConversionOptions& options, ConvertEnvironment& environment);
ConversionResult ConvertToNeptune(const std::filesystem::path& input, const ConversionOptions& options,
                                  ConvertEnvironment& environment);
ConversionResult ConvertToHypack(const std::filesystem::path& input, const ConversionOptions& options,
                                 ConvertEnvironment& environment);

// Line texts (without CR LF).
std::string ResonDateText(DateTime value, const std::array<std::string, 12>& months);
// "hh:nn:ss:zz": milliseconds with at least two digits.
std::string ResonTimeText(DateTime value);
std::string ResonDataLine(const SurveyRecord& record, double supplyVolts);
std::string SimplifiedResonLine(const SurveyRecord& record);
std::string NeptuneLine(const SurveyRecord& record);
std::string HypackLine(const SurveyRecord& record);
// Year, month, day, hour and minute run together: "202612131030".
std::string NeptuneTimeText(DateTime value);

} // namespace halvane
