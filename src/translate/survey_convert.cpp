#include "translate/survey_convert.h"

#include <fstream>
#include <vector>

#include "core/number_format.h"
#include "translate/output_choice.h"
#include "translate/output_names.h"
#include "translate/text_output_file.h"
#include "translate/translate_questions.h"

namespace halvane {
namespace {

constexpr const char* kInvalidDataFormat = "Invalid Data Format";
constexpr const char* kCrLf = "\r\n";

class BusyScope {
public:
    explicit BusyScope(TranslateQuestions& q) : q_(q) { q_.SetBusy(true); }
    ~BusyScope() { q_.SetBusy(false); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    TranslateQuestions& q_;
};

// Whether the header values this format uses are all there.
bool HeaderServes(SurveyFormat format, const SurveyHeader& h) {
    if (!h.complete) {
        return false;
    }
    switch (format) {
    case SurveyFormat::ResonSvp:
        return h.startTime && h.supplyVolts;
    case SurveyFormat::Neptune:
        return h.startTime && h.serialNo && h.siteText && (h.kind == SurveyInputKind::FamilyA || h.latitude);
    default:
        return true;
    }
}

SurveyFields FieldsFor(SurveyFormat format, SurveyInputKind kind) {
    SurveyFields f;
    f.temperature = format == SurveyFormat::ResonSvp;
    // Compact lines carry no time; those formats use the file's start time.
    f.time = kind == SurveyInputKind::FamilyA &&
             (format == SurveyFormat::ResonSvp || format == SurveyFormat::Neptune);
    return f;
}

ConversionResult Failed(ConversionResult r, StatusSink& status, std::string message) {
    r.outcome = ConversionOutcome::Failed;
    r.message = std::move(message);
    status.SetStatus(0, r.message);
    return r;
}

} // namespace

std::string SurveyFormatExtension(SurveyFormat format) {
    switch (format) {
    case SurveyFormat::ResonSvp:
        return "log";
    case SurveyFormat::SimplifiedReson:
        return "svp";
    case SurveyFormat::Neptune:
        return "asvp";
    case SurveyFormat::Hypack:
        return "vel";
    }
    return "log";
}

std::optional<std::string> SurveyFormatMessage(SurveyFormat format) {
    switch (format) {
    case SurveyFormat::Neptune:
        return "SoundVelocity 1.00";
    case SurveyFormat::Hypack:
        return "FTP NEW 2";
    default:
        return std::nullopt;
    }
}

bool CastSelection::Accept(double depth) {
    switch (direction_) {
    case CastDirection::Down:
        if (depth > reference_) {
            reference_ = depth;
            return true;
        }
        return false;
    case CastDirection::Up:
        if (depth < reference_ && depth > castStart_) {
            reference_ = depth;
            return true;
        }
        if (depth > reference_) {
            reference_ = depth;
        }
        return false;
    case CastDirection::All:
        return true;
    }
    return true;
}

std::string ResonDateText(DateTime value, const std::array<std::string, 12>& months) {
    const CivilDateTime c = DecodeDateTime(value);
    return FormatDateTimePattern(value, "dd") + " " + months[static_cast<std::size_t>(c.month - 1)] + " " +
           FormatDateTimePattern(value, "yy");
}

std::string ResonTimeText(DateTime value) {
    const CivilDateTime c = DecodeDateTime(value);
    std::string ms = std::to_string(c.millisecond);
    if (ms.size() < 2) {
        ms.insert(ms.begin(), '0');
    }
    return FormatDateTimePattern(value, "hh:nn:ss") + ":" + ms;
}

std::string ResonDataLine(const SurveyRecord& r, double supplyVolts) {
    return FormatPicture(r.depth, "000.00") + " " + FormatPicture(r.soundVelocity, "0000.00") + " " +
           FormatPicture(r.temperature, "00.00") + " " + FormatPicture(r.soundVelocity * 10, "00000") +
           FormatPicture(r.depth * 10, "00000") + FormatPicture(r.temperature * 10, "000") +
           FormatPicture(supplyVolts * 10, "00") + "0000";
}

std::string SimplifiedResonLine(const SurveyRecord& r) {
    return FormatPicture(r.depth, "0000") + " " + FormatPicture(r.soundVelocity, "0000");
}

std::string NeptuneLine(const SurveyRecord& r) {
    return FormatPicture(r.depth, "###0.000") + " " + FormatPicture(r.soundVelocity, "###0.000");
}

std::string HypackLine(const SurveyRecord& r) {
    return FormatPicture(r.depth, "###0.0") + " " + FormatPicture(r.soundVelocity, "###0.0");
}

std::string NeptuneTimeText(DateTime value) {
    return FormatDateTimePattern(value, "yyyyMMddhhnn");
}

ConversionResult ConvertSurveyFile(SurveyFormat format, const std::filesystem::path& input,
                                   const ConversionOptions& options, ConvertEnvironment& env) {
    ConversionResult r;
    r.output = ReplaceExtensionAfterFirstDot(input, SurveyFormatExtension(format));
    std::string error;
    const OutputChoice choice = ChooseOutputName(r.output, env.dataFolder, env.questions, error);
    if (choice == OutputChoice::Failed) {
        return Failed(r, env.status, error);
    }
    if (choice == OutputChoice::Cancelled) {
        r.outcome = ConversionOutcome::Cancelled;
        r.message = "Conversion of " + input.filename().string() + " cancelled";
        return r;
    }
    BusyScope busy(env.questions);

    std::ifstream in(input, std::ios::binary);
    if (!in) {
        return Failed(r, env.status, "Cannot open " + input.string());
    }
    TextOutputFile out;
    if (!out.Create(r.output)) {
        return Failed(r, env.status, out.Error());
    }
    auto write = [&out](const std::string& line) { return out.Write(line + kCrLf); };

    SurveyLineReader lines(in);
    const SurveyHeader header = ReadSurveyHeader(lines);
    env.config.CompactFamily = header.kind == SurveyInputKind::Compact ? 1 : 0;
    r.soundVelocityInstrument = header.soundVelocityInstrument;
    r.headerValid = HeaderServes(format, header);
    if (!r.headerValid) {
        env.status.SetStatus(0, kInvalidDataFormat);
    }
    if (format == SurveyFormat::Neptune && header.kind == SurveyInputKind::Compact && header.latitude) {
        env.config.LocalLatitude = *header.latitude;
    }
    const DateTime start = header.startTime.value_or(0);
    const double volts = header.supplyVolts.value_or(0);

    bool ok = true;
    if (format == SurveyFormat::ResonSvp) {
        ok = write("Date . . . . . : " + ResonDateText(start, options.monthAbbreviations)) &&
             write("Vessel . . . . : " + options.vessel) && write("Location . . . : " + options.location) &&
             write("Message. . . . : " + options.message);
    } else if (format == SurveyFormat::Hypack) {
        ok = write(options.message);
    }

    std::vector<std::string> neptuneLines;
    std::optional<DateTime> lastTime;
    if (ok && header.soundVelocityInstrument) {
        CastSelection selection(options.cast, options.castStart);
        const SurveyFields fields = FieldsFor(format, header.kind);
        std::string line;
        SurveyRecord record;
        while (ok && lines.Next(line)) {
            const SurveyLineStatus status = ParseSurveyLine(line, header.kind, fields, record);
            if (status == SurveyLineStatus::EndOfData) {
                break;
            }
            if (status == SurveyLineStatus::Invalid) {
                env.status.SetStatus(0, kInvalidDataFormat);
                ++r.invalidLines;
                continue;
            }
            if (!selection.Accept(record.depth)) {
                continue;
            }
            const DateTime time = record.time.value_or(start);
            switch (format) {
            case SurveyFormat::ResonSvp:
                ok = write(ResonTimeText(time)) && write(ResonDataLine(record, volts));
                break;
            case SurveyFormat::SimplifiedReson:
                ok = write(SimplifiedResonLine(record));
                break;
            case SurveyFormat::Neptune:
                neptuneLines.push_back(NeptuneLine(record));
                lastTime = time;
                break;
            case SurveyFormat::Hypack:
                ok = write(HypackLine(record));
                break;
            }
            ++r.records;
            env.questions.LetMessagesRun();
        }
    }
    if (ok && format == SurveyFormat::Neptune && header.soundVelocityInstrument) {
        // With no record time (compact lines carry none, or nothing was written) the
        // header shows the start time rather than the zero date.
        const std::string head =
            "( SoundVelocity 1.00 " + header.serialNo.value_or("") + " " + NeptuneTimeText(env.clock.Now()) +
            " " + FormatGeneral(env.config.LocalLatitude) + " " + FormatGeneral(options.longitude) +
            " 1000 " + NeptuneTimeText(start) + " " + NeptuneTimeText(lastTime.value_or(start)) + " " +
            header.siteText.value_or("") + " P " + std::to_string(neptuneLines.size()) + " )";
        ok = write(head);
        for (std::size_t i = 0; ok && i < neptuneLines.size(); ++i) {
            ok = write(neptuneLines[i]);
        }
    }
    if (!ok || !out.Close()) {
        return Failed(r, env.status, out.Error());
    }
    r.outcome = ConversionOutcome::Completed;
    return r;
}

ConversionResult ConvertToResonSvp(const std::filesystem::path& input, const ConversionOptions& options,
                                   ConvertEnvironment& environment) {
    return ConvertSurveyFile(SurveyFormat::ResonSvp, input, options, environment);
}
ConversionResult ConvertToSimplifiedReson(const std::filesystem::path& input,
                                          const ConversionOptions& options, ConvertEnvironment& environment) {
    return ConvertSurveyFile(SurveyFormat::SimplifiedReson, input, options, environment);
}
ConversionResult ConvertToNeptune(const std::filesystem::path& input, const ConversionOptions& options,
                                  ConvertEnvironment& environment) {
    return ConvertSurveyFile(SurveyFormat::Neptune, input, options, environment);
}
ConversionResult ConvertToHypack(const std::filesystem::path& input, const ConversionOptions& options,
                                 ConvertEnvironment& environment) {
    return ConvertSurveyFile(SurveyFormat::Hypack, input, options, environment);
}

} // namespace halvane
