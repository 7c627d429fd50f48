/*
 * Connects "translate" and "convert" to the conversion code without any dialogs.
 * AddTranslateCommands binds the options to shared structs, and the callbacks hand them to
 * RunTranslate or RunConvert. Both build an OptionAnswers, which replies to questions from the
 * options, and a NoStatus, which discards status text, and then turn the outcome into printed
 * lines and an exit code. Finished results go to context.out, warnings and failures to
 * context.err. File names pass through EscapeControls before these functions print them.
 */
#include "cli/translate_commands.h"

#include <map>
#include <memory>

#include "app/field_limits.h"
#include "app/survey_conversion.h"
#include "app/translate_batch.h"
#include "core/date_time.h"
#include "core/instrument_config.h"
#include "core/open_file.h"
#include "core/text_escape.h"
#include "translate/file_size_estimate.h"
#include "translate/output_names.h"
#include "translate/survey_convert.h"
#include "translate/translate_questions.h"

namespace halvane::cli {
namespace {

// The command line answers the operator's questions from its options: --yes replaces
// existing outputs, --start-time fills "Set Date / Time", --lines "Select File Size".
class OptionAnswers final : public TranslateQuestions {
public:
    bool replace = false;
    std::optional<std::string> startTime;
    std::optional<int> lines;

    bool ConfirmOverwrite(const std::string&) override { return replace; }
    // No other name is offered. Without --yes an existing output is therefore neither replaced nor
    // avoided, and the run functions report a cancelled file with a hint to use --yes.
    std::optional<std::filesystem::path> ChooseSaveName(const std::filesystem::path&,
                                                        const std::filesystem::path&) override {
        return std::nullopt;
    }
    // Without --start-time the prefilled text goes back unchanged, as if an operator had accepted
    // the proposal.
    std::string AskStartTime(const std::string& prefilled) override { return startTime.value_or(prefilled); }
    int ChooseLinesPerFile(const FileSizeEstimate&, int currentLines) override {
        return lines.value_or(currentLines);
    }
};

// The status panels have no place on the command line; warnings are counted and printed.
class NoStatus final : public StatusSink {
public:
    void SetStatus(int, const std::string&) override {}
};

void PrintWarnings(std::ostream& err, const std::string& file, const app::WarningCounts& warnings) {
    for (const app::StatusWarning warning : app::kStatusWarnings) {
        // A count of zero prints nothing. Warnings are summed by kind, so one that occurred three
        // times gives a single line ending in "3 times".
        if (const int count = warnings.Of(warning)) {
            err << "Warning: " << EscapeControls(file) << ": \"" << app::StatusWarningText(warning) << "\" "
                << count << (count == 1 ? " time\n" : " times\n");
        }
    }
}

CLI::Validator DateTimeText() {
    // An empty result accepts the text. The description is empty so that CLI11 adds no validator
    // text to the help; --start-time describes its format through type_name instead.
    return CLI::Validator(
        [](std::string& text) -> std::string {
            return ParseDateTime(text) ? std::string{}
                                       : "'" + text + "' is not a date and time (dd/MM/yyyy HH:mm:ss)";
        },
        "");
}

CLI::Validator NumberText() {
    // RunConvert dereferences the parsed cast start, latitude and longitude without a test, so
    // these options need this check. It sees only values the user supplies, not the defaults.
    return CLI::Validator(
        [](std::string& text) -> std::string {
            return ParseNumber(text) ? std::string{} : "'" + text + "' is not a number";
        },
        "");
}

// A line count of 0 and an empty start time mean that the option was not given.
struct TranslateOptions {
    std::vector<std::string> files;
    int lines = 0;
    std::string startTime;
    bool yes = false;
};

void RunTranslate(const TranslateOptions& o, CliContext& context) {
    OptionAnswers answers;
    answers.replace = o.yes;
    if (!o.startTime.empty()) {
        answers.startTime = o.startTime;
    }
    TranslateSettings settings;
    // The answer and the size choice are set together; without --lines both keep their defaults
    // and the current line count stands.
    if (o.lines > 0) {
        answers.lines = o.lines;
        settings.sizeChoice = 2;
    }
    NoStatus status;
    SystemClock clock;
    TInstrumentConfig config;
    // Set once, before the batch. A failing file changes it to kExitFailure and a later success
    // does not reset it, so one failure among several files still shows in the exit status.
    context.exitCode = kExitOk;
    std::vector<std::filesystem::path> binaries;
    // Keeps the order of o.files, on which the lookup by ordinal below depends.
    for (const std::string& file : o.files) {
        binaries.push_back(PathFromText(file));
    }
    app::TranslateBatch batch({status, answers, clock, config, settings, std::nullopt});
    // Has to be in place before Run is called. Capturing locals by reference works because Run is
    // called within this function, while they still exist.
    batch.OnFileDone = [&](const app::TranslatedFile& done) {
        // Ordinals start at 1, so the file with Ordinal 1 is o.files[0]. Messages show the name as
        // the user typed it.
        const std::string& file = o.files[static_cast<std::size_t>(done.Ordinal - 1)];
        const std::filesystem::path& binary = done.Binary;
        const TranslateResult& r = done.Result;
        const std::string shown = EscapeControls(file);
        // Only a note: the file is still translated or judged by its outcome below, and the exit
        // code is untouched.
        if (done.StartTimeDefaulted) {
            context.err << "Note: " << shown << " has no valid start time; records start at the current time"
                        << " (give --start-time to choose it)\n";
        }
        PrintWarnings(context.err, file, done.Warnings);
        switch (r.outcome) {
        case TranslateOutcome::Completed:
            context.out << shown << ": " << r.records << (r.records == 1 ? " record" : " records")
                        << " written to";
            // A translation may be split into several parts, and their paths all follow on the
            // same line.
            for (const auto& part : r.parts) {
                context.out << ' ' << EscapeControls(PathText(part));
            }
            context.out << '\n';
            if (r.lastRecordCutShort) {
                context.err << "Warning: " << shown
                            << ": the last record is cut short by the end of the file and was not written\n";
            }
            break;
        // If the result names no existing output, the message falls back to the binary's name with
        // the extension 000.
        case TranslateOutcome::Cancelled:
            context.err << shown << ": "
                        << EscapeControls(PathText(r.existingOutput.empty()
                                                       ? ReplaceExtensionAfterFirstDot(binary, "000")
                                                       : r.existingOutput))
                        << " exists and was not replaced (use --yes to replace it)\n";
            context.exitCode = kExitFailure;
            break;
        case TranslateOutcome::Aborted:
        case TranslateOutcome::Failed:
            context.err << "Error: " << shown << ": " << EscapeControls(r.message) << '\n';
            // Parts written before the failure are left in place, and the first of them is named
            // so that the user can find them.
            if (!r.parts.empty()) {
                context.err << "  what was written stays in " << EscapeControls(PathText(r.parts.front()))
                            << '\n';
            }
            context.exitCode = kExitFailure;
            break;
        }
    };
    batch.Run(binaries);
}

// The defaults are kept as text, the form in which the options arrive. They bypass the option
// checks, so a new default for a number must be one that ParseNumber accepts.
struct ConvertOptions {
    std::string file;
    std::string format;
    std::string cast = "down";
    std::string castStart = "0.5";
    std::optional<std::string> vessel, location, message;
    std::string latitude = "50.432";
    std::string longitude = "3.684";
    std::string out;
    bool yes = false;
};

void RunConvert(const ConvertOptions& o, CliContext& context) {
    // The keys must match the IsMember list of --format exactly, because at() throws
    // std::out_of_range for an unknown key. A new format needs an entry in both places.
    static const std::map<std::string, SurveyFormat> formats = {
        {"reson", SurveyFormat::ResonSvp},
        {"simplified-reson", SurveyFormat::SimplifiedReson},
        {"neptune", SurveyFormat::Neptune},
        {"hypack", SurveyFormat::Hypack}};
    // Tied to the IsMember list of --cast in the same way.
    static const std::map<std::string, CastDirection> casts = {
        {"down", CastDirection::Down}, {"up", CastDirection::Up}, {"all", CastDirection::All}};
    const SurveyFormat format = formats.at(o.format);
    // Starts from the options that belong to the format. Vessel, location and message replace them
    // only when given, while cast, cast start and longitude are overwritten in any case because
    // they have defaults here.
    ConversionOptions options = app::ConversionOptionsFor(format);
    options.cast = casts.at(o.cast);
    options.castStart = *ParseNumber(o.castStart);
    if (o.vessel) {
        options.vessel = *o.vessel;
    }
    if (o.location) {
        options.location = *o.location;
    }
    if (o.message) {
        options.message = *o.message;
    }
    options.longitude = *ParseNumber(o.longitude);
    if (!o.out.empty()) {
        options.output = PathFromText(o.out);
    }
    OptionAnswers answers;
    answers.replace = o.yes;
    NoStatus status;
    SystemClock clock;
    TInstrumentConfig config;
    // The latitude reaches the conversion through the config, whereas the longitude is one of the
    // conversion options.
    config.LocalLatitude = *ParseNumber(o.latitude);
    const std::filesystem::path input = PathFromText(o.file);
    // The input's folder is passed along; for a bare name such as "cast.txt" parent_path() is
    // empty.
    ConvertEnvironment env{status, answers, clock, config, input.parent_path()};
    const app::SurveyConversion conversion = app::ConvertToSurveyFormat(format, input, options, env);
    const ConversionResult& r = conversion.Result;
    if (r.outcome == ConversionOutcome::Completed) {
        // A failure's message already says what was wrong with the file.
        PrintWarnings(context.err, o.file, conversion.Warnings);
    }
    const std::string output = EscapeControls(PathText(r.output));
    // Each case sets the exit code, as there is one file and no earlier failure to preserve.
    switch (r.outcome) {
    case ConversionOutcome::Completed:
        context.out << EscapeControls(o.file) << ": " << r.records
                    << (r.records == 1 ? " record" : " records") << " written to " << output << '\n';
        context.exitCode = kExitOk;
        break;
    case ConversionOutcome::Cancelled:
        context.err << EscapeControls(o.file) << ": " << output
                    << " exists and was not replaced (use --yes to replace it)\n";
        context.exitCode = kExitFailure;
        break;
    case ConversionOutcome::Failed:
        // The message names the file it is about (the input or the output).
        context.err << "Error: " << EscapeControls(r.message) << '\n';
        context.exitCode = kExitFailure;
        break;
    }
}

} // namespace

void AddTranslateCommands(CLI::App& app, CliContext& context) {
    // Shared with the callback because CLI11 fills these fields during parsing, after this
    // function has returned.
    auto t = std::make_shared<TranslateOptions>();
    CLI::App* translate =
        app.add_subcommand("translate", "Translate uploaded logged files (.bin + .HDR) into text files");
    translate->add_option("files", t->files, "Logged binary files, translated in this order")
        ->required()
        ->type_name("FILE.bin");
    // The default in the help is wording only. Without the option the field stays 0, which
    // RunTranslate takes as not given.
    translate->add_option("--lines", t->lines, "Spreadsheet lines per part (default 16360)")
        ->check(CLI::Range(app::kSpreadsheetLinesLimit.least, app::kSpreadsheetLinesLimit.most));
    translate->add_option("--start-time", t->startTime, "Start time for files whose own is missing")
        ->type_name("\"dd/MM/yyyy HH:mm:ss\"")
        ->check(DateTimeText());
    translate->add_flag("--yes", t->yes, "Replace existing translations");
    translate->callback([t, &context] { RunTranslate(*t, context); });

    auto c = std::make_shared<ConvertOptions>();
    CLI::App* convert =
        app.add_subcommand("convert", "Convert a data file to a survey sound-velocity format");
    convert->add_option("file", c->file, "Translated, recorded family-A or compact-series data file")
        ->required();
    // The match is case-sensitive, so the accepted text can be used directly as a map key in
    // RunConvert.
    convert->add_option("--format", c->format, "Output format")
        ->required()
        ->check(CLI::IsMember({"reson", "simplified-reson", "neptune", "hypack"}));
    convert->add_option("--cast", c->cast, "Records to keep")
        ->check(CLI::IsMember({"down", "up", "all"}))
        ->capture_default_str();
    // capture_default_str reads the field's present value for the help, so changing the
    // initializer in ConvertOptions changes the help too.
    convert->add_option("--cast-start", c->castStart, "Cast start depth")
        ->check(NumberText())
        ->capture_default_str();
    convert->add_option("--vessel", c->vessel, "Vessel (Reson SVP header)");
    convert->add_option("--location", c->location, "Location (Reson SVP header)");
    convert->add_option("--message", c->message, "Message (Reson SVP header, Hypack first line)");
    convert->add_option("--latitude", c->latitude, "Latitude (Neptune header)")
        ->check(NumberText())
        ->capture_default_str();
    convert->add_option("--longitude", c->longitude, "Longitude (Neptune header)")
        ->check(NumberText())
        ->capture_default_str();
    convert->add_option("--out", c->out,
                        "Output file (default: beside the input with the format's extension)");
    convert->add_flag("--yes", c->yes, "Replace an existing output");
    convert->callback([c, &context] { RunConvert(*c, context); });
}

} // namespace halvane::cli
