/*
 * Turns one logged binary file and its HDR file into numbered text parts. The output name is
 * settled first, then the inputs are opened, the header is read into channels, and the channels
 * feed both the size estimate and the channel store. The lines per part must be known before the
 * header text goes out, and the record loop then writes through the same PartWriter. At the end
 * the parts are committed or discarded, and the loop's status decides the outcome.
 */
#include "translate/translate_file.h"

#include <system_error>

#include "core/channel_store.h"
#include "core/open_file.h"
#include "translate/binary_input.h"
#include "translate/file_size_estimate.h"
#include "translate/logged_header_reader.h"
#include "translate/output_choice.h"
#include "translate/output_names.h"
#include "translate/part_writer.h"
#include "translate/record_translator.h"
#include "translate/translate_questions.h"

namespace halvane {
namespace {

// Restores the normal cursor however the translation ends.
class BusyScope {
public:
    // The questions are held by reference and must outlive the scope.
    explicit BusyScope(TranslateQuestions& q) : q_(q) { q_.SetBusy(true); }
    ~BusyScope() { q_.SetBusy(false); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    TranslateQuestions& q_;
};

bool HasChannelNamed(const LoggedFileHeader& header, std::string_view name) {
    for (const LoggedChannel& ch : header.channels) {
        if (ch.name == name) {
            return true;
        }
    }
    return false;
}

// Takes the result by value, so fields filled before the failure, such as the existing output or
// the estimate, still reach the caller. The message goes to both the result and status field 0.
TranslateResult Fail(TranslateResult result, StatusSink& status, std::string message) {
    result.outcome = TranslateOutcome::Failed;
    result.message = std::move(message);
    status.SetStatus(0, result.message);
    return result;
}

} // namespace

// Every title ends with a TAB, the last one too. A channel PRESSURE in dBar gives "PRESSURE;dBar"
// and a TAB, followed by "SD" and a TAB when the file has SD output; the calculated columns get no
// SD column.
std::string ColumnTitleLine(const LoggedFileHeader& header, bool conductivity, bool currentComponents) {
    std::string line = "Date / Time\t";
    const bool sd = header.SdOutput();
    for (const LoggedChannel& ch : header.channels) {
        line += ch.name + ";" + ch.unit + "\t";
        if (sd) {
            line += "SD\t";
        }
    }
    if (conductivity) {
        line += "Calc. SALINITY; PSU\tCalc. DENSITY ANOMALY; KG/M3 [EOS-80]\tCalc. SOS; M/SEC\t";
    }
    if (currentComponents) {
        // The speed takes the unit of the second-to-last channel (the current meter's Y
        // component in the usual module order).
        const int t = header.ChannelCount();
        // With five channels index 3 is taken. With fewer than two the unit stays empty, because t
        // - 2 would lie before the first channel.
        const std::string unit = t >= 2 ? header.channels[t - 2].unit : std::string();
        line += "Calc. SPEED; " + unit + "\tCalc. DIRECTION; DEG\t";
    }
    line += "\r\n";
    return line;
}

TranslateResult TranslateFile(const std::filesystem::path& binaryPath, int ordinal,
                              TranslateSettings& settings, TranslateEnvironment& env) {
    TranslateResult result;
    BusyScope busy(env.questions);

    const std::filesystem::path hdrPath = ReplaceExtensionAfterFirstDot(binaryPath, "HDR");
    std::filesystem::path output = ReplaceExtensionAfterFirstDot(binaryPath, "000");
    std::string error;
    const OutputChoice choice = ChooseTranslationOutput(output, env.dataFolder, env.questions,
                                                        {binaryPath, hdrPath}, error, result.existingOutput);
    if (choice == OutputChoice::Failed) {
        return Fail(result, env.status, error);
    }
    if (choice == OutputChoice::Cancelled) {
        result.outcome = TranslateOutcome::Cancelled;
        result.message = "Translation of " + PathText(binaryPath.filename()) + " cancelled";
        return result;
    }

    BinaryInput binary;
    HdrLineReader hdr;
    // The || stops at the first file that fails, so the error text belongs to that file and the
    // HDR file is not tried after a bad binary file.
    if (!binary.Open(binaryPath, error) || !hdr.Open(hdrPath, error)) {
        return Fail(result, env.status, error);
    }
    env.status.SetStatus(1, PathText(output));
    // The parts take their names only when the translation ends with data lines written
    // (or with the whole file read): a translation that fails earlier leaves the files of
    // an earlier one as they were and no new file at all.
    PartWriter writer(output, {binaryPath, hdrPath});
    if (!writer.CreateFirst()) {
        return Fail(result, env.status, writer.Error());
    }
    env.status.SetStatus(0, std::to_string(binary.Size()));

    LoggedFileHeader header;
    HeaderReadContext headerContext{env.questions, env.clock, env.stop};
    const HeaderReadResult headerRead = ReadLoggedHeader(binary, hdr, headerContext, header);
    if (headerRead.status == HeaderReadStatus::Aborted) {
        result.outcome = TranslateOutcome::Aborted;
        result.message = headerRead.message;
        return result;
    }
    if (headerRead.status == HeaderReadStatus::Failed) {
        return Fail(result, env.status, headerRead.message);
    }
    // Copied before the checks below, so a translation that fails later still reports the fitted
    // modules.
    result.conductivityModuleFitted = header.conductivityModuleFitted;
    result.address49Fitted = header.address49Fitted;

    // Every translation sets its own role indexes from its own channel names.
    const bool conductivity = HasChannelNamed(header, "CONDUCTIVITY");
    const bool current = HasChannelNamed(header, "EM X");
    const int measured = header.ChannelCount();
    // Conductivity brings salinity, density and sound velocity, the current meter speed and
    // direction. A file with both needs five slots beyond its measured channels, and this is
    // checked before the store is filled.
    const int calculated = (conductivity ? 3 : 0) + (current ? 2 : 0);
    if (measured + calculated > MaxChannels) {
        return Fail(result, env.status,
                    "Translation stopped: " + std::to_string(measured) + " measured and " +
                        std::to_string(calculated) + " calculated channels do not fit the " +
                        std::to_string(MaxChannels) + " channel slots");
    }
    ChannelStore store;
    for (const LoggedChannel& ch : header.channels) {
        store.DefineChannel(ch.name, ch.unit, 0, static_cast<unsigned>(ch.calType));
    }
    if (conductivity) {
        store.DefineChannel("Calc. SALINITY", "PSU");
        store.DefineChannel("Calc. DENSITY", "KG/M3");
        store.DefineChannel("Calc. SOUND VELOCITY", "M/SEC");
    }
    if (current) {
        store.DefineChannel("Calc. SPEED");
        store.DefineChannel("Calc. DIRECTION");
    }

    FileSizeEstimateInput estimateInput;
    estimateInput.binaryFileSize = binary.Size();
    estimateInput.sampleMode = header.sampleMode;
    estimateInput.averageMode = header.averageMode;
    estimateInput.sdOutput = header.SdOutput();
    estimateInput.sampleRate = header.sampleRate.value_or(0);
    estimateInput.sampleInterval = header.sampleInterval;
    estimateInput.samplePeriod = header.samplePeriod;
    for (const LoggedChannel& ch : header.channels) {
        estimateInput.calTypes.push_back(ch.calType);
    }
    const FileSizeEstimate estimate(estimateInput);
    result.estimatedBytes = estimate.TotalBytes();
    if (estimate.RecordBytes() == 0) {
        // Records without bytes would never advance through the file.
        return Fail(result, env.status,
                    "No channel of " + PathText(binaryPath.filename()) + " has any bytes to read");
    }
    // Choice 1 asks at the first file of a batch; at file 2 neither branch runs, so the number
    // chosen for file 1 stays in settings. Choice 2 asks for each file, and other choices go back
    // to the default.
    if ((settings.sizeChoice == 1 && ordinal <= 1) || settings.sizeChoice == 2) {
        // The hourglass is taken away while the operator has to answer, then put back for the
        // record loop.
        env.questions.SetBusy(false);
        settings.linesPerFile = env.questions.ChooseLinesPerFile(estimate, settings.linesPerFile);
        env.questions.SetBusy(true);
    } else if (settings.sizeChoice != 1) {
        settings.linesPerFile = kDefaultLinesPerFile;
    }
    writer.SetLinesPerFile(settings.linesPerFile);

    if (!writer.WriteHeader(header.text + ColumnTitleLine(header, conductivity, current))) {
        return Fail(result, env.status, writer.Error());
    }

    RecordLoopContext loopContext{env.status, env.questions, env.stop};
    RecordTranslator translator(header, store, env.config, loopContext, binary, writer);
    const RecordLoopResult loop = translator.Run();
    // Filled before the status is looked at, so aborted and failed translations also report how
    // many records they reached.
    result.records = loop.records;
    result.lastRecordCutShort = loop.cutShort;
    const bool wholeFile = loop.status == RecordStatus::EndOfFile;
    // A translation cut short keeps the lines it wrote, in whole lines; with none, it
    // leaves nothing.
    bool committed = false;
    std::string commitError;
    // A file read to its end is committed even with no data lines, which leaves the header and
    // titles as the output.
    if (wholeFile || writer.LinesWritten() > 0) {
        committed = writer.Commit(wholeFile);
        if (!committed) {
            // Starts with "; " because it is appended to the loop's own message below.
            commitError = "; " + writer.Error();
        }
    } else {
        writer.Discard();
    }
    result.parts = writer.Parts();
    switch (loop.status) {
    case RecordStatus::Aborted:
        result.outcome = TranslateOutcome::Aborted;
        result.message = "Translation cancelled" + commitError;
        return result;
    case RecordStatus::Failed:
        return Fail(result, env.status, loop.message + commitError);
    default:
        // The loop itself went well here, so the writer's reason stands alone as the message.
        if (!committed) {
            return Fail(result, env.status, writer.Error());
        }
        result.outcome = TranslateOutcome::Completed;
        return result;
    }
}

} // namespace halvane
