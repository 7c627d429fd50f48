/*
 * Adds the "show" subcommand, which reads a data file into a fresh program state and prints what
 * the store kept. Its callback opens the file, gathers references to the results in one structure
 * and passes that to the JSON or the table printer. Errors are written to the error stream after
 * the data, so a file that was read only in part still shows its samples while the exit code
 * reports failure. The two printers only read the store and never change the exit code.
 */
#include "cli/data_file_commands.h"

#include <memory>
#include <string>
#include <vector>

#include "acquisition/file_io.h"
#include "app/file_display_operation.h"
#include "cli/json_text.h"
#include "core/channel_store.h"
#include "core/date_time.h"
#include "core/instrument_config.h"
#include "core/text_escape.h"

namespace halvane::cli {
namespace {

// Collects what "Open File" tells the operator; errors are printed by the command.
class CollectingUi final : public Ui {
public:
    void SetStatus(int panel, const std::string& text) override {
        // Texts for other panels are dropped, and a newer text for panel 0 replaces the older one.
        if (panel == 0) {
            status = text;
        }
    }
    void SetBusy(bool) override {}
    // Returns at once, as no one is there to reply.
    Answer Ask(const std::string&, const std::string&, Buttons) override { return Answer::Cancel; }
    void ShowError(const std::string& text) override { errors.push_back(text); }
    void ShowMessage(const std::string&, const std::string&) override {}

    std::string status;
    std::vector<std::string> errors;
};

// These names appear as "issue" in the JSON output, so changing one affects its readers. The empty
// string after the switch covers a value outside the listed ones.
const char* IssueName(DataFileIssue issue) {
    switch (issue) {
    case DataFileIssue::InvalidHeader:
        return "InvalidHeader";
    case DataFileIssue::NoColumnLine:
        return "NoColumnLine";
    case DataFileIssue::EmptyColumnTitle:
        return "EmptyColumnTitle";
    case DataFileIssue::TooManyColumns:
        return "TooManyColumns";
    case DataFileIssue::BadSampleRate:
        return "BadSampleRate";
    case DataFileIssue::InvalidDataLine:
        return "InvalidDataLine";
    case DataFileIssue::CalculationError:
        return "CalculationError";
    }
    return "";
}

// What the printers read: the store and configuration the file was read into, and what
// the reading found.
struct ShownFile {
    // The first three members are references, so the program state and the display result must
    // outlive this object. In the callback all of them are locals declared before it.
    const ChannelStore& store;
    const TInstrumentConfig& config;
    const DataFileResult& result;
    bool withSD = false;
};

std::string SampleDate(const ChannelStore& store, int row) {
    return FormatDate(store.SampleDate(row));
}

std::string SampleTime(const ChannelStore& store, int row) {
    return FormatDateTimePattern(store.SampleTime(row), "HH:mm:ss.zzz");
}

// Builds the JSON by hand, so commas and brackets are this function's job. JsonString supplies the
// quotes as well as the escaping; the date, time, format and issue name are put between literal
// quotes instead and must never need escaping.
void PrintJson(std::ostream& out, const std::string& path, const ShownFile& file) {
    const ChannelStore& store = file.store;
    out << "{\n  \"file\": " << JsonString(path) << ",\n  \"format\": \""
        << (file.result.Format == DataFileFormat::Compact ? "compact" : "familyA") << "\",\n";
    out << "  \"instrument\": " << JsonString(file.config.InstrumentName)
        << ",\n  \"serialNo\": " << JsonString(file.config.SerialNo)
        << ",\n  \"samplingMode\": " << JsonString(file.config.SamplingMode) << ",\n";
    // The two counts differ once the file holds more than the store keeps: 2000 samples read leave
    // 1439 kept, and only those are listed below.
    out << "  \"samplesRead\": " << file.result.SamplesRead << ",\n  \"samplesKept\": " << store.SampleCount()
        << ",\n  \"endMarker\": " << (file.result.EndMarkerFound ? "true" : "false")
        << ",\n  \"status\": " << JsonString(file.result.StatusText) << ",\n";
    out << "  \"channels\": [";
    for (int slot = 0; slot < store.ChannelCount(); ++slot) {
        // The separator goes before each item, so no comma trails the last one. With no channels
        // the loop adds nothing and the line closes as "[]".
        out << (slot ? ",\n" : "\n") << "    {\"slot\": " << slot
            << ", \"name\": " << JsonString(store.ChannelName(slot))
            << ", \"unit\": " << JsonString(store.ChannelUnit(slot)) << "}";
    }
    out << (store.ChannelCount() ? "\n  ],\n" : "],\n");
    out << "  \"samples\": [";
    for (int row = 0; row < store.SampleCount(); ++row) {
        out << (row ? ",\n" : "\n") << "    {\"date\": \"" << SampleDate(store, row) << "\", \"time\": \""
            << SampleTime(store, row) << "\", \"values\": [";
        for (int slot = 0; slot < store.ChannelCount(); ++slot) {
            // Values are written as strings, just as the store gives them, not as JSON numbers.
            out << (slot ? ", " : "") << JsonString(store.Value(slot, row));
        }
        out << "]";
        if (file.withSD) {
            out << ", \"sd\": [";
            for (int slot = 0; slot < store.ChannelCount(); ++slot) {
                out << (slot ? ", " : "") << JsonString(store.SD(slot, row));
            }
            out << "]";
        }
        out << "}";
    }
    out << (store.SampleCount() ? "\n  ],\n" : "],\n");
    out << "  \"warnings\": [";
    // Also tells after the loop whether anything was written, which decides between "[]" and a
    // closing bracket on its own line.
    bool first = true;
    for (const DataFileWarning& warning : file.result.Warnings) {
        out << (first ? "\n" : ",\n") << "    {\"line\": " << warning.Line << ", \"issue\": \""
            << IssueName(warning.Issue) << "\", \"status\": " << JsonString(StatusTextOf(warning.Issue))
            << ", \"message\": " << JsonString(DescriptionOf(warning.Issue)) << "}";
        first = false;
    }
    out << (first ? "]\n}\n" : "\n  ]\n}\n");
}

// Data goes to out and the problems found to err, so redirecting the output gives the table
// without warnings mixed in.
void PrintTable(std::ostream& out, std::ostream& err, const std::string& path, const ShownFile& file) {
    const ChannelStore& store = file.store;
    out << "File: " << EscapeControls(path) << '\n';
    out << "Format: " << (file.result.Format == DataFileFormat::Compact ? "compact series" : "family A")
        << '\n';
    if (!file.config.InstrumentName.empty()) {
        out << "Instrument: " << EscapeControls(file.config.InstrumentName) << ", S/N "
            << EscapeControls(file.config.SerialNo) << '\n';
    }
    out << "Sampling mode: " << EscapeControls(file.config.SamplingMode) << '\n';
    out << "Samples read: " << file.result.SamplesRead << ", kept: " << store.SampleCount() << '\n';
    out << "Channels: " << store.ChannelCount() << '\n';
    for (int slot = 0; slot < store.ChannelCount(); ++slot) {
        out << "  " << slot << "\t" << EscapeControls(store.ChannelName(slot)) << "\t"
            << EscapeControls(store.ChannelUnit(slot)) << '\n';
    }
    out << "\nDate\tTime";
    // The heading must have as many columns as the rows below. With two channels and standard
    // deviations both have six: date, time, then value and SD for each channel.
    for (int slot = 0; slot < store.ChannelCount(); ++slot) {
        out << '\t' << EscapeControls(store.ChannelName(slot));
        if (!store.ChannelUnit(slot).empty()) {
            out << " [" << EscapeControls(store.ChannelUnit(slot)) << "]";
        }
        if (file.withSD) {
            out << "\tSD";
        }
    }
    out << '\n';
    std::string line;
    for (int row = 0; row < store.SampleCount(); ++row) {
        line = SampleDate(store, row) + '\t' + SampleTime(store, row);
        for (int slot = 0; slot < store.ChannelCount(); ++slot) {
            line += '\t' + EscapeControls(store.Value(slot, row));
            if (file.withSD) {
                line += '\t' + EscapeControls(store.SD(slot, row));
            }
        }
        out << line << '\n';
    }
    // Limits only this form; the JSON lists every warning. With 23 warnings, 20 are shown and the
    // last line reports 3 more.
    constexpr std::size_t kShownWarnings = 20;
    const auto& warnings = file.result.Warnings;
    for (std::size_t i = 0; i < warnings.size() && i < kShownWarnings; ++i) {
        err << "line " << warnings[i].Line << ": " << StatusTextOf(warnings[i].Issue) << " ("
            << DescriptionOf(warnings[i].Issue) << ")\n";
    }
    if (warnings.size() > kShownWarnings) {
        err << "... and " << warnings.size() - kShownWarnings << " more problems (see --json)\n";
    }
}

struct ShowOptions {
    std::string path;
    bool json = false;
};

} // namespace

void AddDataFileCommands(CLI::App& app, CliContext& context) {
    // The parser fills these fields and runs the callback after this function has returned, so the
    // callback shares ownership of the options. The context is captured by reference and must
    // outlive the parsing.
    auto options = std::make_shared<ShowOptions>();
    CLI::App* show =
        app.add_subcommand("show", "Open a data file as \"Open File\" does and print its channels "
                                   "and the samples kept (the last 1439)");
    show->add_option("FILE", options->path, "Data file (family A \"*.0*\" or compact series \"*.txt\")")
        ->required();
    show->add_flag("--json", options->json, "Print JSON instead of a table");
    show->callback([options, &context] {
        auto state = std::make_unique<app::ProgramState>();
        CollectingUi ui;
        SystemClock clock;
        const app::FileDisplay display =
            app::OpenFileForDisplay(*state, PathFromText(options->path), nullptr, clock, ui);
        // Without an opened file there is nothing to describe, so only the error is printed and
        // out stays empty, even with --json.
        if (!display.File.Opened) {
            context.err << "Error: " << EscapeControls(display.File.Error) << '\n';
            context.exitCode = kExitFailure;
            return;
        }
        const ShownFile file{state->Instrument.Store, state->Instrument.Config, display.File,
                             display.StandardDeviations};
        const std::string& unusable = display.UnusableReason;
        // A file without channels has no table to show; one with channels but no samples
        // still shows what its header defines.
        if (file.store.ChannelCount() > 0 || unusable.empty()) {
            if (options->json) {
                PrintJson(context.out, options->path, file);
            } else {
                PrintTable(context.out, context.err, options->path, file);
            }
        }
        // Checked after printing, so samples read before the error are still shown. It comes
        // before the unusable reason, and its return means only one of the two messages appears.
        if (!file.result.Error.empty()) {
            context.err << "Error: " << EscapeControls(file.result.Error) << '\n';
            context.exitCode = kExitFailure;
            return;
        }
        if (!unusable.empty()) {
            context.err << "Error: \"" << EscapeControls(options->path) << "\": " << unusable << '\n';
            context.exitCode = kExitFailure;
            return;
        }
        context.exitCode = kExitOk;
    });
}

} // namespace halvane::cli
