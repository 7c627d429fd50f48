/*
 * Turns a sound-velocity instrument's data file, or the same text held in memory, into one of four
 * survey text formats. One SurveyConversion goes over the input twice: Scan reads the header and
 * counts the records the cast selection lets through, then Write rewinds and emits those records
 * as lines. Write uses the header, start time and last record time that Scan left in the object,
 * and the latitude in the configuration, so Scan has to come first. Between the passes a file
 * conversion checks that there is something to write and settles the output name; the output then
 * goes through a temporary file.
 */
#include "translate/survey_convert.h"

#include <cerrno>
#include <functional>
#include <string_view>

#include "acquisition/line_reader.h"
#include "core/file_operations.h"
#include "core/names_beside.h"
#include "core/number_format.h"
#include "core/open_file.h"
#include "translate/output_choice.h"
#include "translate/output_names.h"
#include "translate/text_output_file.h"
#include "translate/translate_questions.h"

namespace halvane {
namespace {

constexpr const char* kInvalidDataFormat = "Invalid Data Format";
constexpr const char* kCrLf = "\r\n";

// Ties the busy state to a block, so that an early return clears it as well. Copying is deleted
// because the destructor of a copy would clear the state while the first object is still in use.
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
    // A false result does not stop the conversion. Scan reports it and sets headerValid, and Write
    // puts fallbacks in place of missing values, such as an empty serial number or 0 volts.
    if (!h.complete) {
        return false;
    }
    switch (format) {
    case SurveyFormat::ResonSvp:
        return h.startTime && h.supplyVolts;
    case SurveyFormat::Neptune:
        // The family A reader never fills in a latitude, so for that kind the configured one is
        // used and none is demanded here. A compact header has to bring its own.
        return h.startTime && h.serialNo && h.siteText && (h.kind == SurveyInputKind::FamilyA || h.latitude);
    default:
        return true;
    }
}

SurveyFields FieldsFor(SurveyFormat format, SurveyInputKind kind) {
    SurveyFields f;
    // ParseSurveyLine converts the optional columns only when they are asked for here. An
    // unreadable temperature therefore makes a line invalid for Reson SVP but not for Hypack.
    f.temperature = format == SurveyFormat::ResonSvp;
    // Compact lines carry no time; those formats use the file's start time.
    f.time = kind == SurveyInputKind::FamilyA &&
             (format == SurveyFormat::ResonSvp || format == SurveyFormat::Neptune);
    return f;
}

ConversionResult Failed(ConversionResult r, StatusSink& status, std::string message) {
    // The result is taken by value, so the counts and flags gathered so far reach the caller
    // together with the failure. The status text is read from r.message because the parameter has
    // been moved from by then.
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
        // The strict comparison drops repeated depths and short rises. With a cast start of 0.5,
        // the depths 0.5, 1, 1, 0.8, 2 leave only 1 and 2.
        if (depth > reference_) {
            reference_ = depth;
            return true;
        }
        return false;
    case CastDirection::Up:
        // With a cast start of 0.5, the depths 1, 10, 8, 9, 7 go like this: 1 and 10 only move the
        // reference, 8 is written and becomes the reference, 9 moves it without being written, and
        // 7 is written. A depth equal to the reference is not written and changes nothing.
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
    // Months count from 1 and the array from 0, so March (3) takes element 2. The names come from
    // the caller, which keeps the date independent of the system's language.
    return FormatDateTimePattern(value, "dd") + " " + months[static_cast<std::size_t>(c.month - 1)] + " " +
           FormatDateTimePattern(value, "yy");
}

std::string ResonTimeText(DateTime value) {
    const CivilDateTime c = DecodeDateTime(value);
    std::string ms = std::to_string(c.millisecond);
    // Only a single digit is padded: 7 becomes "07", while 45 and 123 stay as they are, so this
    // field is two or three characters wide.
    if (ms.size() < 2) {
        ms.insert(ms.begin(), '0');
    }
    return FormatDateTimePattern(value, "hh:nn:ss") + ":" + ms;
}

std::string ResonDataLine(const SurveyRecord& r, double supplyVolts) {
    // The line carries its values twice. The first group has depth, sound velocity and temperature
    // separated by spaces; the second runs velocity, depth, temperature and supply voltage
    // together in tenths, so a velocity of 1482.5 is passed on as 14825. The order of the first
    // two differs between the groups, and without separators a reader can only go by position.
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

namespace {

// One conversion over the lines of its input: a scan that reads the header, counts the
// records the cast selection writes and reports the lines that do not parse, then (only
// when there is something to write) a second pass that writes. The scan decides before
// anything is created or replaced, and gives Neptune its record count for the header
// without keeping the records in memory.
class SurveyConversion {
public:
    SurveyConversion(SurveyFormat format, const ConversionOptions& options, ConvertEnvironment& env,
                     LineReader& lines)
        : format_(format), options_(options), env_(env), lines_(lines) {}

    // False when reading failed (the reader's error code tells why).
    bool Scan(ConversionResult& r) {
        header_ = ReadSurveyHeader(lines_);
        // Taken before any data line is read: zero here means that not even a first header line
        // came, which NothingToWrite reports as an empty file.
        linesRead_ = lines_.LineNumber();
        env_.config.CompactFamily = FamilyFromCompact(header_.kind == SurveyInputKind::Compact);
        r.soundVelocityInstrument = header_.soundVelocityInstrument;
        r.headerValid = HeaderServes(format_, header_);
        if (!r.headerValid) {
            env_.status.SetStatus(0, kInvalidDataFormat);
        }
        if (format_ == SurveyFormat::Neptune && header_.kind == SurveyInputKind::Compact &&
            header_.latitude) {
            // This changes the caller's configuration, not a copy. Write prints the latitude from
            // there, so one statement serves both the file's own value and the configured one.
            env_.config.LocalLatitude = *header_.latitude;
        }
        // Stands in for the time of records that carry none, so it has to be set before
        // ForEachRecord runs. Without a readable start time it is 0.
        start_ = header_.startTime.value_or(0);
        ForEachRecord(
            [&](const SurveyRecord&, DateTime time) {
                ++r.records;
                // Ends up as the time of the last record the cast selection accepted, not of the
                // last line in the file. Neptune's header needs it before the first record is
                // written, which is why the scan collects it.
                lastTime_ = time;
                return true;
            },
            &r.invalidLines);
        return !lines_.Failed();
    }

    // Why a scan found nothing to write; empty when it found records.
    std::string NothingToWrite(const ConversionResult& r) const {
        if (r.records > 0) {
            return {};
        }
        // The tests go from the broadest cause to the narrowest, and their order matters. An empty
        // file also has an incomplete header, and a file from another instrument also has no
        // parsed records, so a later test placed first would give a misleading reason.
        if (linesRead_ == 0) {
            return "the file is empty";
        }
        if (!header_.complete) {
            return "not a data file: it ends before its first data line";
        }
        if (!header_.soundVelocityInstrument) {
            return "not from a sound-velocity instrument; there is nothing to convert";
        }
        if (parsed_ == 0) {
            return r.invalidLines == 0
                       ? std::string("no data lines after the header")
                       : "none of its " + std::to_string(r.invalidLines) + " data lines can be read";
        }
        // Reached when lines did parse but the cast selection refused them all, for instance a
        // Down cast whose depths never exceed the cast start.
        return "none of its " + std::to_string(parsed_) + " records lies in the chosen cast";
    }

    // Writes the header and the records found by Scan; false when `write` or reading
    // failed.
    bool Write(const std::function<bool(std::string_view)>& write, std::int64_t records) {
        // The scan left the reader at the end of the data. After the rewind the header is read
        // again only to move past it; its result is dropped because header_ still holds the values
        // from the scan.
        if (!lines_.Rewind()) {
            return false;
        }
        std::string buffer;
        // Collects lines and hands them on once 65536 bytes or more are waiting. It reports
        // success for a line that is merely buffered, so a write error can surface many lines
        // later, or only at the last write at the end of this method.
        const auto line = [&](const std::string& text) {
            buffer += text;
            buffer += kCrLf;
            if (buffer.size() < kWriteChunk) {
                return true;
            }
            const bool ok = write(buffer);
            buffer.clear();
            return ok;
        };
        ReadSurveyHeader(lines_);
        bool ok = true;
        if (format_ == SurveyFormat::ResonSvp) {
            ok = line("Date . . . . . : " + ResonDateText(start_, options_.monthAbbreviations)) &&
                 line("Vessel . . . . : " + options_.vessel) &&
                 line("Location . . . : " + options_.location) &&
                 line("Message. . . . : " + options_.message);
        } else if (format_ == SurveyFormat::Hypack) {
            ok = line(options_.message);
        } else if (format_ == SurveyFormat::Neptune) {
            // With no record time (compact lines carry none) the header shows the start
            // time rather than the zero date.
            ok = line("( SoundVelocity 1.00 " + header_.serialNo.value_or("") + " " +
                      NeptuneTimeText(env_.clock.Now()) + " " + FormatGeneral(env_.config.LocalLatitude) +
                      " " + FormatGeneral(options_.longitude) + " 1000 " + NeptuneTimeText(start_) + " " +
                      NeptuneTimeText(lastTime_.value_or(start_)) + " " + header_.siteText.value_or("") +
                      " P " + std::to_string(records) + " )");
        }
        std::int64_t written = 0;
        ok = ok && ForEachRecord(
                       [&](const SurveyRecord& record, DateTime time) {
                           // Neptune's header promised this many records.
                           if (format_ == SurveyFormat::Neptune && written == records) {
                               // Returning true skips the surplus record but lets the loop go on;
                               // false would be taken as a failed write.
                               return true;
                           }
                           ++written;
                           env_.questions.LetMessagesRun();
                           switch (format_) {
                           case SurveyFormat::ResonSvp:
                               // Each record takes two lines in this format, its time and then its
                               // values. Compact records have no time of their own, so all of them
                               // show the start time.
                               return line(ResonTimeText(time)) &&
                                      line(ResonDataLine(record, header_.supplyVolts.value_or(0)));
                           case SurveyFormat::SimplifiedReson:
                               return line(SimplifiedResonLine(record));
                           case SurveyFormat::Neptune:
                               return line(NeptuneLine(record));
                           case SurveyFormat::Hypack:
                               return line(HypackLine(record));
                           }
                           return true;
                       },
                       nullptr);
        // Whatever is left below the chunk size goes out here. A read error ends the record loop
        // just as the end of the file does, so it has to be asked for separately before the output
        // can count as whole.
        return ok && !lines_.Failed() && (buffer.empty() || write(buffer));
    }

private:
    static constexpr std::size_t kWriteChunk = 64u << 10;

    // Calls `record` for each record the cast selection writes, until it returns false
    // (then false). Lines that do not parse are counted in `invalid` when it is given,
    // with "Invalid Data Format" in status panel 0.
    template <typename OnRecord> bool ForEachRecord(OnRecord record, std::int64_t* invalid) {
        // No line is read in this case and parsed_ keeps its initial 0. The result is true because
        // this is not a read or write failure; NothingToWrite explains it.
        if (!header_.soundVelocityInstrument) {
            return true;
        }
        // The selection remembers a reference depth, so each pass starts with a fresh one. Reusing
        // it would make the second pass choose other records than the ones that were counted.
        CastSelection selection(options_.cast, options_.castStart);
        const SurveyFields fields = FieldsFor(format_, header_.kind);
        std::string_view text;
        SurveyRecord parsed;
        parsed_ = 0;
        while (lines_.Next(text)) {
            SurveyLineStatus status = ParseSurveyLine(text, header_.kind, fields, parsed);
            if (status == SurveyLineStatus::EndOfData) {
                break;
            }
            // A cut line may still parse, but with a number that lost its last digits, so it is
            // refused whatever the parser said. The end-of-data mark is tested first and counts
            // even in a cut line.
            if (lines_.Truncated()) {
                status = SurveyLineStatus::Invalid;
            }
            if (status == SurveyLineStatus::Invalid) {
                if (invalid) {
                    env_.status.SetStatus(0, kInvalidDataFormat);
                    ++*invalid;
                }
                continue;
            }
            ++parsed_;
            // Accept comes first because it must see each parsed depth to move its reference.
            // Invalid lines never get this far and leave the reference alone.
            if (selection.Accept(parsed.depth) && !record(parsed, parsed.time.value_or(start_))) {
                return false;
            }
        }
        return true;
    }

    SurveyFormat format_;
    const ConversionOptions& options_;
    ConvertEnvironment& env_;
    LineReader& lines_;
    SurveyHeader header_;
    std::int64_t linesRead_ = 0;
    std::int64_t parsed_ = 0;
    DateTime start_ = 0;
    std::optional<DateTime> lastTime_;
};

// A name beside the output for writing it, never the input itself.
std::filesystem::path TemporaryOutputName(const std::filesystem::path& output,
                                          const std::filesystem::path& input) {
    for (int n = 0;; ++n) {
        const std::filesystem::path candidate =
            NameBeside(output, n == 0 ? std::string(".part") : "." + std::to_string(n) + ".part");
        std::error_code ec;
        // A candidate that does not exist yet gives false with an error code, and so is taken at
        // once. Only a candidate that is the input file itself, by path or by link, moves the
        // search on to ".1.part" and further.
        if (!std::filesystem::equivalent(candidate, input, ec)) {
            return candidate;
        }
    }
}

// What a conversion to `output` cut short by a kill or a failure left behind goes before
// anything else is decided.
void RemoveStaleTemporary(const std::filesystem::path& output, const std::filesystem::path& input) {
    std::error_code ec;
    const std::filesystem::path stale = TemporaryOutputName(output, input);
    // Only a regular file is removed, so a directory of that name stays. Errors are ignored here;
    // if the name is still in the way, creating the temporary file reports it.
    if (std::filesystem::is_regular_file(stale, ec)) {
        std::filesystem::remove(stale, ec);
    }
}

} // namespace

ConversionResult ConvertSurveyFile(SurveyFormat format, const std::filesystem::path& input,
                                   const ConversionOptions& options, ConvertEnvironment& env) {
    ConversionResult r;
    r.output = options.output ? *options.output
                              : ReplaceExtensionAfterFirstDot(input, SurveyFormatExtension(format));
    RemoveStaleTemporary(r.output, input);
    UniqueFile in = OpenFile(input, "rb");
    if (!in) {
        return Failed(r, env.status, FileErrorText("Cannot open", input, errno));
    }
    LineReader lines(in.get());
    SurveyConversion conversion(format, options, env, lines);
    {
        // The inner block ends the busy state before the output name is settled, as that step may
        // put a question to the operator.
        BusyScope busy(env.questions);
        if (!conversion.Scan(r)) {
            return Failed(r, env.status, FileErrorText("Cannot read", input, lines.ErrorCode()));
        }
    }
    if (const std::string nothing = conversion.NothingToWrite(r); !nothing.empty()) {
        // Nothing is created, and an existing output stays as it is.
        return Failed(r, env.status, "\"" + PathText(input) + "\": " + nothing);
    }

    std::string error;
    const OutputChoice choice = ChooseOutputName(r.output, env.dataFolder, env.questions, {input}, error);
    if (choice == OutputChoice::Failed) {
        return Failed(r, env.status, error);
    }
    if (choice == OutputChoice::Cancelled) {
        r.outcome = ConversionOutcome::Cancelled;
        r.message = "Conversion of " + PathText(input.filename()) + " cancelled";
        return r;
    }
    BusyScope busy(env.questions);
    // Written under a temporary name and renamed when whole, so a failure or a kill
    // never leaves a half-made output under the real name.
    const std::filesystem::path temporary = TemporaryOutputName(r.output, input);
    TextOutputFile out;
    if (!out.Create(temporary)) {
        return Failed(r, env.status, out.Error());
    }
    const std::int64_t records = r.records;
    const bool written = conversion.Write([&out](std::string_view text) { return out.Write(text); }, records);
    std::string failure;
    if (!written) {
        failure = lines.Failed() ? FileErrorText("Cannot read", input, lines.ErrorCode()) : out.Error();
    }
    // Close is called even after a failed write, and before the rename. Its own error is kept only
    // if nothing failed earlier, so the message names the first cause.
    if (!out.Close() && failure.empty()) {
        failure = out.Error();
    }
    std::error_code ec;
    if (failure.empty()) {
        ec = MoveIntoPlace(temporary, r.output);
        if (ec) {
            failure = "Cannot rename \"" + PathText(temporary) + "\" to \"" + PathText(r.output) +
                      "\": " + ec.message();
        }
    }
    if (!failure.empty()) {
        // Reusing ec is fine at this point, since the text of a rename error is already in
        // failure. An error from the removal itself is not reported.
        std::filesystem::remove(temporary, ec);
        return Failed(r, env.status, failure);
    }
    r.outcome = ConversionOutcome::Completed;
    return r;
}

ConversionResult ConvertSurveyText(SurveyFormat format, std::string_view text,
                                   const ConversionOptions& options, ConvertEnvironment& env,
                                   std::string& output) {
    ConversionResult r;
    // Cleared first, so that a conversion that finds nothing to write leaves no text from an
    // earlier call.
    output.clear();
    LineReader lines(text);
    SurveyConversion conversion(format, options, env, lines);
    conversion.Scan(r);
    if (const std::string nothing = conversion.NothingToWrite(r); !nothing.empty()) {
        return Failed(r, env.status, nothing);
    }
    // Appending to a string always reports success, so this sink never ends the record loop early.
    conversion.Write(
        [&output](std::string_view piece) {
            output += piece;
            return true;
        },
        r.records);
    r.outcome = ConversionOutcome::Completed;
    return r;
}

// This function and the three after it only fix the format; the checks, questions and renaming are
// those of ConvertSurveyFile.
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
