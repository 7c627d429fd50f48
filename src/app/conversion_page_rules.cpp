/*
 * Checks what the conversion page holds before anything is converted. ReadConversionPage passes
 * the numeric texts through ReadNumericField and yields a complete set of values or none.
 * NonDataFileProblem looks at the start of the chosen file and words a refusal for the page and
 * for the command line; RefuseNonDataFile passes on the page's wording only. FieldStatesFor tells
 * the page which fields a survey format uses.
 */
#include "app/conversion_page_rules.h"

#include <cerrno>
#include <cstdio>

#include "acquisition/file_io.h"
#include "core/number_format.h"
#include "core/open_file.h"

namespace halvane::app {

std::optional<double> ReadNumericField(std::string_view text, const NumericFieldRule& rule,
                                       std::string& message) {
    const auto value = ParseNumber(text);
    // Decimals are counted in the text because the parsed value no longer shows them: "1.50"
    // counts as two and is refused where the rule allows one. Counting stops at the first
    // character that is not a digit.
    int decimals = 0;
    if (const auto point = text.find('.'); point != std::string_view::npos) {
        for (const char ch : text.substr(point + 1)) {
            if (ch < '0' || ch > '9') {
                break;
            }
            ++decimals;
        }
    }
    const bool tooManyDecimals = decimals > rule.decimals;
    // The test for a missing value comes first, so the range tests never dereference an empty
    // optional. Both limits are themselves accepted.
    if (!value || tooManyDecimals || *value < rule.minimum || *value > rule.maximum) {
        message = std::string(rule.label) + ": '" + std::string(text) + "' is not a number from " +
                  FormatGeneral(rule.minimum) + " to " + FormatGeneral(rule.maximum) + " with at most " +
                  std::to_string(rule.decimals) + (rule.decimals == 1 ? " decimal" : " decimals");
        return std::nullopt;
    }
    return value;
}

FormatFieldStates FieldStatesFor(SurveyFormat format) {
    FormatFieldStates s;
    s.vesselAndLocation = format == SurveyFormat::ResonSvp;
    s.message = format == SurveyFormat::ResonSvp || format == SurveyFormat::Hypack;
    s.latitudeAndLongitude = format == SurveyFormat::Neptune;
    s.messageText = SurveyFormatMessage(format);
    return s;
}

// Down shares the default branch, so a value outside the enumeration also reads "DOWN".
std::string CastDirectionName(CastDirection cast) {
    switch (cast) {
    case CastDirection::Up:
        return "UP";
    case CastDirection::All:
        return "ALL";
    default:
        return "DOWN";
    }
}

// Fields are checked in turn and the first refusal returns, so `message` describes one field even
// when several are wrong. The result is filled only after all three have passed.
std::optional<StoredConversion> ReadConversionPage(const ConversionPageValues& values, std::string& message) {
    const auto castStart = ReadNumericField(values.castStart, kCastStartField, message);
    if (!castStart) {
        return std::nullopt;
    }
    const auto latitude = ReadNumericField(values.latitude, kLatitudeField, message);
    if (!latitude) {
        return std::nullopt;
    }
    const auto longitude = ReadNumericField(values.longitude, kLongitudeField, message);
    if (!longitude) {
        return std::nullopt;
    }
    StoredConversion stored;
    stored.format = values.format;
    stored.options.cast = values.cast;
    stored.options.castStart = *castStart;
    stored.options.vessel = values.vessel;
    stored.options.location = values.location;
    stored.options.message = values.message;
    stored.options.longitude = *longitude;
    stored.latitude = *latitude;
    return stored;
}

std::optional<NonDataFile> NonDataFileProblem(const std::filesystem::path& file) {
    // Opened as the conversion opens it: a FIFO or a device is refused, never waited on.
    const UniqueFile in = OpenFile(file, "rb");
    if (!in) {
        const std::string text = FileErrorText("Cannot convert", file, errno);
        return NonDataFile{text, text};
    }
    char block[4096];
    const std::size_t got = std::fread(block, 1, sizeof block, in.get());
    // The error check must precede the test for an empty file, since a failed first read can also
    // give 0 bytes.
    if (std::ferror(in.get())) {
        const std::string text = FileErrorText("Cannot read", file, errno);
        return NonDataFile{text, text};
    }
    const std::string quoted = "\"" + PathText(file) + "\": ";
    if (got == 0) {
        return NonDataFile{PathText(file.filename()) +
                               " is empty: it is not a data file and was not converted",
                           quoted + "the file is empty"};
    }
    // Only the first block, at most 4096 bytes, is judged, so binary bytes further on go unnoticed
    // here.
    for (std::size_t i = 0; i < got; ++i) {
        // Without the unsigned cast, bytes from 0x80 up could turn negative where char is signed
        // and be refused as control characters. As it stands, accented letters in any encoding
        // pass, while a zero byte does not.
        const auto byte = static_cast<unsigned char>(block[i]);
        if (byte < 0x20 && byte != '\t' && byte != '\r' && byte != '\n') {
            const std::string why =
                "is not a data file (a translated or recorded text file): it was not converted";
            return NonDataFile{PathText(file.filename()) + " " + why,
                               quoted + "not a data file: it holds binary bytes, not text lines"};
        }
    }
    return std::nullopt;
}

std::optional<std::string> RefuseNonDataFile(const std::filesystem::path& file) {
    if (auto problem = NonDataFileProblem(file)) {
        return std::move(problem->pageText);
    }
    return std::nullopt;
}

std::string DataSavedText(std::string_view folderText) {
    return "Data Saved in " + std::string(folderText);
}

} // namespace halvane::app
