// The application's file operations on real files in a temporary folder: translating a
// batch of logged files, converting to survey formats, and putting a data file on display.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/file_display_operation.h"
#include "app/file_menu.h"
#include "app/survey_conversion.h"
#include "core/open_file.h"
#include "app/translate_batch.h"
#include "fake_display_host.h"
#include "support/agreeing_translate_questions.h"
#include "support/crlf_lines.h"
#include "support/file_bytes.h"
#include "support/recording_status.h"
#include "support/recording_ui.h"
#include "support/special_files.h"
#include "support/temp_folder.h"
#include "translate/logged_file_generator.h"
#include "translate/output_names.h"

namespace halvane::app {
namespace {

constexpr DateTime kNow = 46390.5; // a fixed "now" for start times and headers

// Data lines only: everything after the column-title line.
std::vector<std::string> DataLinesOf(const std::string& text) {
    const auto title = text.find("Date / Time\t");
    // Text without a title line yields no lines at all, so a count check fails instead of counting
    // header lines.
    if (title == std::string::npos) {
        return {};
    }
    // The search for the line end starts at the title, and the 2 steps over its CR and LF to the
    // first data line.
    return test::SplitCrLf(text.substr(text.find("\r\n", title) + 2));
}

// Agrees to everything and lets a test act when messages are let run.
class ScriptedAnswers final : public TranslateQuestions {
public:
    bool ConfirmOverwrite(const std::string&) override { return true; }
    std::optional<std::filesystem::path> ChooseSaveName(const std::filesystem::path&,
                                                        const std::filesystem::path&) override {
        return std::nullopt;
    }
    std::string AskStartTime(const std::string& prefilled) override {
        // An empty startTime plays an operator who accepts the prefilled value; any other text is
        // a typed answer.
        return startTime.empty() ? prefilled : startTime;
    }
    int ChooseLinesPerFile(const FileSizeEstimate&, int currentLines) override { return currentLines; }
    void LetMessagesRun() override {
        // Calling an empty std::function throws, so tests that set no hook need this check.
        if (onMessages) {
            onMessages();
        }
    }

    std::string startTime;
    // Runs inside the batch's own Run call, so a test can act in the middle of a file.
    std::function<void()> onMessages;
};

// GoogleTest builds a new fixture for each test, so the folder, the settings, the answers and the
// store start fresh every time.
class FileOperations : public ::testing::Test {
protected:
    std::filesystem::path Put(const LoggedFileDescription& desc, const std::vector<LoggedRecord>& records,
                              const std::string& name) {
        const GeneratedLoggedFile file = GenerateLoggedFile(desc, records);
        const auto path = dir / name;
        test::WriteFileBytes(path, file.binary);
        // The header goes beside the binary under the same stem, A.bin with A.HDR. Run is given
        // only the binary's path, so the pair must stay together.
        test::WriteFileBytes(ReplaceExtensionAfterFirstDot(path, "HDR"), file.hdr);
        return path;
    }
    std::filesystem::path PutCast(const std::string& name, int records = 4) {
        const LoggedFileDescription desc = SoundVelocityProbeDescription();
        return Put(desc, SyntheticCastRecords(desc, records), name);
    }
    // Without a gate the batch runs unguarded; tests about exclusion pass their own gate and keep
    // it alive for as long as the batch.
    TranslateBatch Batch(OperationGate* gate = nullptr) {
        return TranslateBatch({status, answers, clock, config, settings, std::nullopt, &store, gate});
    }

    test::TempFolder dir;
    test::RecordingStatus status;
    ScriptedAnswers answers;
    FixedClock clock{kNow};
    TInstrumentConfig config;
    TranslateSettings settings;
    ChannelStore store;
};

TEST_F(FileOperations, BatchGoesOnPastAFailingFileAndReportsEachInOrder) {
    LoggedFileDescription broken = SoundVelocityProbeDescription();
    // Only the first module's gain is changed, so the rest of the description stays as good as in
    // the files on either side of it.
    broken.modules[0].gain = {0, 1, 1}; // cannot be translated
    // The failing file stands in the middle, which shows both that earlier work is kept and that
    // later work is still done.
    const std::vector<std::filesystem::path> files = {
        PutCast("A.bin"), Put(broken, SyntheticCastRecords(broken, 4), "B.bin"), PutCast("C.bin")};
    TranslateBatch batch = Batch();
    std::vector<std::pair<int, int>> started;
    std::vector<int> done;
    batch.OnFileStarted = [&](int ordinal, int count, const std::filesystem::path&) {
        started.emplace_back(ordinal, count);
    };
    batch.OnFileDone = [&](const TranslatedFile& file) { done.push_back(file.Ordinal); };

    const TranslateBatchResult result = batch.Run(files);

    EXPECT_FALSE(result.Refused);
    EXPECT_FALSE(result.Stopped);
    // Ordinals count from 1 and the count is that of the whole batch.
    EXPECT_EQ(started, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
    // The failing file is reported as done as well, so a caller that counts these calls reaches
    // the end.
    EXPECT_EQ(done, (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(result.Files.size(), 3u);
    EXPECT_EQ(result.Files[0].Result.outcome, TranslateOutcome::Completed);
    EXPECT_EQ(result.Files[1].Result.outcome, TranslateOutcome::Failed);
    EXPECT_NE(result.Files[1].Result.message.find("gain of zero"), std::string::npos);
    EXPECT_EQ(result.Files[2].Result.outcome, TranslateOutcome::Completed);
    EXPECT_EQ(result.Files[2].Binary, files[2]);
    EXPECT_EQ(DataLinesOf(test::ReadFileBytes(dir / "C.000")).size(), 4u);
    // A file refused for its gain must leave no output behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "B.000"));
}

TEST_F(FileOperations, StopMidBatchEndsTheFileAtARecordAndStartsNoOther) {
    // The second file is long, so that messages are let run well before its last record and the
    // stop lands inside it.
    const std::vector<std::filesystem::path> files = {PutCast("A.bin", 600), PutCast("B.bin", 2000),
                                                      PutCast("C.bin", 600)};
    TranslateBatch batch = Batch();
    int current = 0;
    // The message hook is not told which file is being translated, so the ordinal is remembered
    // here for it.
    batch.OnFileStarted = [&](int ordinal, int, const std::filesystem::path&) { current = ordinal; };
    std::vector<int> progressFiles;
    batch.OnProgress = [&](const TranslateBatchProgress& p) {
        progressFiles.push_back(p.Ordinal);
        EXPECT_EQ(p.Count, 3);
        EXPECT_GT(p.BytesRead, 0);
    };
    // The hook is set after the batch was built and still takes effect, so the batch has to refer
    // to the fixture's answers and not to a copy.
    answers.onMessages = [&] {
        if (current == 2) {
            batch.RequestAbort(); // the operator's Cancel, heard while messages run
        }
    };

    const TranslateBatchResult result = batch.Run(files);

    EXPECT_TRUE(result.Stopped);
    // The stopped file has a result of its own, but the third file has none because it was never
    // started.
    ASSERT_EQ(result.Files.size(), 2u);
    EXPECT_EQ(result.Files[0].Result.outcome, TranslateOutcome::Completed);
    EXPECT_EQ(DataLinesOf(test::ReadFileBytes(dir / "A.000")).size(), 600u);
    const TranslateResult& stopped = result.Files[1].Result;
    EXPECT_EQ(stopped.outcome, TranslateOutcome::Aborted);
    ASSERT_FALSE(stopped.parts.empty());
    // What was written stays, every line whole: exactly the records counted.
    const std::string partial = test::ReadFileBytes(stopped.parts.front());
    EXPECT_EQ(partial.substr(partial.size() - 2), "\r\n");
    // The record count in the result must equal the lines on disk; a record counted before its
    // line was written would show here.
    EXPECT_EQ(static_cast<std::int64_t>(DataLinesOf(partial).size()), stopped.records);
    EXPECT_LT(stopped.records, 2000);
    EXPECT_FALSE(std::filesystem::exists(dir / "C.000"));
    // Progress came from the first file and last from the second, so the third reported none.
    EXPECT_EQ(progressFiles.front(), 1);
    EXPECT_EQ(progressFiles.back(), 2);
    EXPECT_FALSE(batch.Running());

    // The stop belonged to that batch: the next one runs through.
    answers.onMessages = nullptr;
    // The progress callback expects a count of 3, which would fail for the batch of one file that
    // follows.
    batch.OnProgress = nullptr;
    EXPECT_EQ(batch.Run({files[2]}).Files.at(0).Result.outcome, TranslateOutcome::Completed);
}

TEST(WarningCountingStatus, CountsPanelZeroWarningsAndPassesEveryTextOn) {
    test::RecordingStatus panels;
    WarningCountingStatus status(panels);
    // Only exact warning texts on panel 0 count. The same text on panel 1 and the one with a
    // trailing space are passed on but not counted, which leaves two calculation errors and one
    // format warning.
    for (const auto& [panel, text] : std::vector<std::pair<int, std::string>>{{0, "Calculation Error"},
                                                                              {0, "Invalid Data Format"},
                                                                              {0, "Calculation Error"},
                                                                              {1, "Invalid Data Format"},
                                                                              {0, "Calculation Error "},
                                                                              {0, "Translating"}}) {
        status.SetStatus(panel, text);
    }
    EXPECT_EQ(panels.panel0.size(), 5u);
    EXPECT_EQ(panels.panel1.size(), 1u);
    // Take hands over the counts and resets them in one step, so warnings of one file cannot be
    // added to the next.
    const WarningCounts counts = status.Take();
    EXPECT_EQ(counts.Of(StatusWarning::CalculationError), 2);
    EXPECT_EQ(counts.Of(StatusWarning::InvalidDataFormat), 1);
    EXPECT_FALSE(status.Counts().Any()); // taken: the next file starts from nothing
}

TEST_F(FileOperations, AStartTimeLeftAsPrefilledIsReportedPerFile) {
    LoggedFileDescription noTime = SoundVelocityProbeDescription();
    // With this stamp the translator has to ask for a start time, while the unchanged description
    // used for A.bin gives it one.
    noTime.timeStamp = {99, 1, 1, 0, 0, 0};
    const std::filesystem::path missing = Put(noTime, SyntheticCastRecords(noTime, 3), "T.bin");

    const TranslateBatchResult result = Batch().Run({PutCast("A.bin"), missing});

    ASSERT_EQ(result.Files.size(), 2u);
    EXPECT_FALSE(result.Files[0].StartTimeDefaulted);
    EXPECT_FALSE(result.Files[0].Warnings.Any());
    // Accepting the prefilled time still completes the translation; the flag is what tells the
    // caller that nobody confirmed the times.
    EXPECT_TRUE(result.Files[1].StartTimeDefaulted);
    EXPECT_EQ(result.Files[1].Result.outcome, TranslateOutcome::Completed);

    // A typed time that differs from the prefilled one clears the flag for the same file.
    answers.startTime = "05/06/2026 07:08:09";
    EXPECT_FALSE(Batch().Run({missing}).Files.at(0).StartTimeDefaulted);
}

TEST_F(FileOperations, BatchIsRefusedWhileAnotherOperationHoldsTheGateAndHoldsItWhileItRuns) {
    const std::filesystem::path a = PutCast("A.bin");
    OperationGate gate;
    // The gate is taken here on behalf of another operation, so the batch finds it busy.
    ASSERT_TRUE(gate.TryBegin(Operation::Run));
    TranslateBatch batch = Batch(&gate);
    const TranslateBatchResult refused = batch.Run({a});
    EXPECT_TRUE(refused.Refused);
    EXPECT_TRUE(refused.Files.empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "A.000"));
    // A refused batch must not release the gate, since the hold belongs to the other operation.
    EXPECT_EQ(gate.Current(), Operation::Run);
    gate.End();

    Operation during = Operation::None;
    // The gate has to be looked at from within the callback: before and after Run it is free, and
    // the hold would go unseen.
    batch.OnFileStarted = [&](int, int, const std::filesystem::path&) {
        during = gate.Current();
        EXPECT_FALSE(gate.TryBegin(Operation::Connect)); // an instrument operation waits its turn
    };
    // The batch object that was refused can be run again once the gate is free.
    EXPECT_EQ(batch.Run({a}).Files.at(0).Result.outcome, TranslateOutcome::Completed);
    EXPECT_EQ(during, Operation::Translate);
    // The batch gives the gate back itself when Run returns.
    EXPECT_FALSE(gate.Busy());
}

// --- conversion -------------------------------------------------------------------------

class SurveyConversionTest : public FileOperations {
protected:
    // A translated sound-velocity cast of three records, as the translator writes it.
    std::filesystem::path Translated() {
        // The input comes from the real translator, so these tests also fail if its output and the
        // conversion's reader drift apart.
        const std::filesystem::path binary = PutCast("CAST.bin", 3);
        const TranslateBatchResult result = Batch().Run({binary});
        return result.Files.at(0).Result.parts.at(0);
    }
    SurveyConversion Convert(SurveyFormat format, const std::filesystem::path& input,
                             OperationGate* gate = nullptr) {
        ConversionOptions options = ConversionOptionsFor(format);
        // Records of either direction are accepted, so the expected count of 3 does not depend on
        // how the cast is split.
        options.cast = CastDirection::All;
        ConvertEnvironment env{status, answers, clock, config, dir.Path()};
        return ConvertToSurveyFormat(format, input, options, env, gate);
    }
};

TEST_F(SurveyConversionTest, EachFormatWritesItsOwnMessageOrTheDefault) {
    const std::filesystem::path input = Translated();
    struct Case {
        SurveyFormat format;
        const char* extension;
        const char* message;
    };
    for (const Case& c : {Case{SurveyFormat::ResonSvp, "log", "DANEX 99 SERIAL 1719 TIME 1230B"},
                          Case{SurveyFormat::SimplifiedReson, "svp", "DANEX 99 SERIAL 1719 TIME 1230B"},
                          Case{SurveyFormat::Neptune, "asvp", "SoundVelocity 1.00"},
                          Case{SurveyFormat::Hypack, "vel", "FTP NEW 2"}}) {
        EXPECT_EQ(ConversionOptionsFor(c.format).message, c.message) << c.extension;
        const SurveyConversion conversion = Convert(c.format, input);
        ASSERT_EQ(conversion.Result.outcome, ConversionOutcome::Completed) << conversion.Result.message;
        EXPECT_EQ(conversion.Result.records, 3) << c.extension;
        EXPECT_FALSE(conversion.Warnings.Any());
        // The four formats use four extensions, so the outputs from one input do not overwrite
        // each other.
        const auto output = ReplaceExtensionAfterFirstDot(input, c.extension);
        EXPECT_EQ(conversion.Result.output, output);
        const std::string text = test::ReadFileBytes(output);
        // Only the Simplified Reson lines have no place for a message.
        const bool carries = c.format != SurveyFormat::SimplifiedReson;
        // The test works both ways: the message must be present where the format carries it and
        // absent where it does not.
        EXPECT_EQ(text.find(c.message) != std::string::npos, carries) << c.extension << "\n" << text;
    }
}

TEST_F(SurveyConversionTest, DamagedLinesAreCountedAndARefusalWritesNothing) {
    const std::filesystem::path input = Translated();
    std::string text = test::ReadFileBytes(input);
    // The added line has a tab but no date or values, so it should cost one warning and no record:
    // 3 records and 1 warning.
    text += "garbage\tline\r\n";
    const std::filesystem::path damaged = dir / "DAMAGED.000";
    test::WriteFileBytes(damaged, text);

    const SurveyConversion conversion = Convert(SurveyFormat::Hypack, damaged);
    ASSERT_EQ(conversion.Result.outcome, ConversionOutcome::Completed);
    EXPECT_EQ(conversion.Result.records, 3);
    EXPECT_EQ(conversion.Warnings.Of(StatusWarning::InvalidDataFormat), 1);

    OperationGate gate;
    ASSERT_TRUE(gate.TryBegin(Operation::Upload));
    // The earlier conversion wrote a different extension, so a DAMAGED.asvp could only come from
    // this refused call.
    const SurveyConversion refused = Convert(SurveyFormat::Neptune, damaged, &gate);
    EXPECT_TRUE(refused.Refused);
    EXPECT_FALSE(std::filesystem::exists(dir / "DAMAGED.asvp"));
}

#ifndef _WIN32
// Both front ends go through this conversion: a FIFO, a binary file or an empty one is
// named and refused at once, before anything is asked or written.
TEST_F(SurveyConversionTest, InputsThatAreNoTextDataFileAreRefusedAtOnceByName) {
    test::MakeFifo(dir / "f.000");
    // The length is given because the text starts with a zero byte; built from the literal alone,
    // the string would be empty.
    test::WriteFileBytes(dir / "FILE0001.bin", std::string("\x00\x01PREVIOUS", 10));
    test::WriteFileBytes(dir / "empty.000", "");
    const struct {
        const char* name;
        const char* says;
    } cases[] = {{"f.000", "it is a FIFO (named pipe), not a regular file"},
                 {"FILE0001.bin", "FILE0001.bin is not a data file"},
                 {"empty.000", "empty.000 is empty"},
                 {"gone.000", "gone.000"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Opening a FIFO for reading normally waits for a writer, so a conversion that opened its
        // input unchecked could hang. The call is therefore run through a helper with a time
        // limit, and its duration is checked.
        const auto [conversion, seconds] = test::RunBesideFifo(
            dir / "f.000", [&] { return Convert(SurveyFormat::Hypack, dir / c.name); },
            std::chrono::milliseconds(1000));
        EXPECT_LT(seconds, 1.0);
        ASSERT_TRUE(conversion.NotDataFile.has_value());
        EXPECT_THAT(*conversion.NotDataFile, ::testing::HasSubstr(c.says));
        EXPECT_EQ(conversion.Result.outcome, ConversionOutcome::Failed);
        // The message must carry the full quoted path, not only the reason, so that a user can
        // tell which input was meant.
        EXPECT_THAT(conversion.Result.message, ::testing::HasSubstr("\"" + PathText(dir / c.name) + "\": "));
    }
    // Each name is an input's stem with the Hypack extension, the place where output would have
    // appeared.
    for (const char* output : {"f.vel", "FILE0001.vel", "empty.vel", "gone.vel"}) {
        EXPECT_FALSE(std::filesystem::exists(dir / output)) << output;
    }
}
#endif

// --- file display -----------------------------------------------------------------------

class FileDisplayTest : public ::testing::Test {
protected:
    std::filesystem::path Write(const std::string& name, const std::vector<std::string>& lines) {
        test::WriteFileBytes(dir / name, test::JoinCrLf(lines));
        return dir / name;
    }
    // Five fixed header lines come first, then the column titles and the data. A test thus varies
    // only the columns and rows, whose order and tabs must match each other.
    static std::vector<std::string> FamilyA(const std::string& columnLine, std::vector<std::string> data) {
        std::vector<std::string> lines = {
            "Previous File Location :\t0", "No of Bytes Stored in Previous File :\t0",
            "Model Name :\tKORVA CTD",     "Time Stamp :\t15/03/2024 10:00:00",
            "External PSU Voltage :\t12",  columnLine};
        lines.insert(lines.end(), data.begin(), data.end());
        return lines;
    }
    FileDisplay Open(const std::filesystem::path& path, OperationGate* gate = nullptr) {
        return OpenFileForDisplay(*state, path, nullptr, clock, ui, {}, gate);
    }

    test::TempFolder dir;
    std::unique_ptr<ProgramState> state = std::make_unique<ProgramState>();
    FixedClock clock{kNow};
    test::RecordingUi ui;
};

TEST_F(FileDisplayTest, SdColumnsFollowTheFileAndTheStoreHoldsItsSamples) {
    // Each SD title belongs to the channel before it, so the row's 2.0 and 0.2 are the value and
    // deviation of the second channel.
    const FileDisplay burst =
        Open(Write("B.000", FamilyA("Date / Time\tPRESSURE;DBAR\tSD\tTEMPERATURE;C\tSD\t",
                                    {"15/03/2024 10:00:00\t1.0\t0.1\t2.0\t0.2\t"})));
    EXPECT_TRUE(burst.StandardDeviations);
    EXPECT_TRUE(burst.UnusableReason.empty());
    EXPECT_FALSE(burst.Warnings.Any());
    // The display mode is kept in two places, and opening a file must set both.
    EXPECT_EQ(state->Window.FileDisplayMode, 1);
    EXPECT_EQ(state->Acquisition.FileDisplayMode, 1);
    ASSERT_EQ(state->Instrument.Store.SampleCount(), 1);
    // The channel index comes first and the sample index second; the store returns the text as it
    // stood in the file.
    EXPECT_EQ(state->Instrument.Store.SD(1, 0), "0.2");

    const FileDisplay cont =
        Open(Write("C.000", FamilyA("Date / Time\tPRESSURE;DBAR\tTEMPERATURE;C\t",
                                    {"15/03/2024 10:00:00\t1.0\t2.0\t", "15/03/2024 10:00:01\t1.1\t2.1\t"})));
    EXPECT_FALSE(cont.StandardDeviations);
    EXPECT_EQ(state->Instrument.Store.SampleCount(), 2); // the earlier file's samples are gone

    // Going back to real time clears both mode flags and drops the file's samples, so they cannot
    // mix with live ones.
    ReturnToRealTimeDisplay(*state, nullptr, clock, ui);
    EXPECT_EQ(state->Window.FileDisplayMode, 0);
    EXPECT_EQ(state->Acquisition.FileDisplayMode, 0);
    EXPECT_EQ(state->Instrument.Store.SampleCount(), 0);
}

TEST_F(FileDisplayTest, DamagedFilesGiveTypedWarningsAndKeepWhatWasRead) {
    const FileDisplay damaged =
        Open(Write("D.000", FamilyA("Date / Time\tPRESSURE;DBAR\tTEMPERATURE;C\t",
                                    {"15/03/2024 10:00:00\t1.0\t2.0\t", "rubbish",
                                     "15/03/2024 10:00:02\t1.2\t2.2\t", "also rubbish"})));
    // Each unreadable line adds one warning, and reading carries on after it.
    EXPECT_EQ(damaged.Warnings.Of(StatusWarning::InvalidDataFormat), 2);
    EXPECT_EQ(damaged.Warnings.Of(StatusWarning::CalculationError), 0);
    EXPECT_EQ(damaged.File.StatusText, "Invalid Data Format");
    EXPECT_TRUE(damaged.UnusableReason.empty());
    ASSERT_EQ(state->Instrument.Store.SampleCount(), 2);
    // Skipped lines take no place in the store: sample 1 is the third data line with 1.2, because
    // the line between was rubbish.
    EXPECT_EQ(state->Instrument.Store.Value(0, 1), "1.2");

    const FileDisplay unreadable =
        Open(Write("U.000", FamilyA("Date / Time\tPRESSURE;DBAR\t", {"nothing here", "nor here"})));
    EXPECT_EQ(unreadable.Warnings.Of(StatusWarning::InvalidDataFormat), 2);
    // A file counts as unusable only when no line at all could be read; the damaged file above
    // kept two and has no such reason.
    EXPECT_EQ(unreadable.UnusableReason, "none of its 2 data lines can be read");
    EXPECT_EQ(state->Instrument.Store.SampleCount(), 0);
    EXPECT_EQ(state->Instrument.Store.ChannelCount(), 1); // the header's channel stays defined

    // A missing file is reported through File.Opened and an error that names it, not by an
    // exception.
    const FileDisplay missing = Open(dir / "missing.000");
    EXPECT_FALSE(missing.File.Opened);
    EXPECT_NE(missing.File.Error.find("missing.000"), std::string::npos);
}

TEST_F(FileDisplayTest, OpeningIsRefusedWhileAnInstrumentOperationRuns) {
    const auto path = Write("B.000", FamilyA("Date / Time\tPRESSURE;DBAR\t", {"15/03/2024 10:00:00\t1.0\t"}));
    OperationGate gate;
    ASSERT_TRUE(gate.TryBegin(Operation::Run));
    // Refusal has to come before any state changes, so both mode flags stay 0 and not even the
    // header's channels reach the store.
    const FileDisplay refused = Open(path, &gate);
    EXPECT_TRUE(refused.Refused);
    EXPECT_EQ(state->Window.FileDisplayMode, 0);
    EXPECT_EQ(state->Acquisition.FileDisplayMode, 0);
    EXPECT_EQ(state->Instrument.Store.ChannelCount(), 0);
    gate.End();
    // The same path opens once the gate is free, which shows that only the gate stood in the way.
    EXPECT_EQ(Open(path, &gate).File.SamplesRead, 1);
    EXPECT_FALSE(gate.Busy());
}

TEST_F(FileDisplayTest, FileMenuOpensThroughTheOperationAndKeepsTheStoreThroughTheRestore) {
    const auto path =
        Write("B.000", FamilyA("Date / Time\tPRESSURE;DBAR\tSD\t", {"15/03/2024 10:00:00\t1.0\t0.1\t"}));
    int storeEmptied = 0;
    // The last argument is called when the settings want the store emptied; counting the calls
    // shows whether a restore would throw away the samples just read.
    ProgramSettings settings{dir / "HALVANE.INI", state->Window, state->Instrument.Config,
                             [&] { ++storeEmptied; }};
    // The host works on the same window state as the menu, so windows reopened during a restore
    // read the buffer that the settings filled.
    test::FakeDisplayHost host(state->Window);
    Recorder recorder(state->Instrument.Config, state->Acquisition, clock, ui);
    OperationGate gate;
    FileMenu menu(*state, settings, host, recorder, clock, ui, &gate);

    ASSERT_TRUE(gate.TryBegin(Operation::Setup));
    EXPECT_TRUE(menu.OpenFile(path).Refused);
    // The gate is asked before the display windows are closed, so a refused open leaves the
    // operator's screen as it was.
    EXPECT_EQ(host.closeCalls, 0);
    EXPECT_EQ(state->Window.FileDisplayMode, 0);
    gate.End();

    const OpenFileResult opened = menu.OpenFile(path);
    EXPECT_FALSE(opened.Refused);
    EXPECT_TRUE(opened.Display.StandardDeviations);
    EXPECT_EQ(storeEmptied, 0); // the restore after reading leaves the file's samples
    EXPECT_EQ(state->Instrument.Store.SampleCount(), 1);
    EXPECT_EQ(state->Window.FileDisplayMode, 1);
    EXPECT_FALSE(gate.Busy());

    // Leaving file display through the menu resets the window's mode and empties the store, as the
    // direct call does in the earlier test.
    menu.RealTimeDisplay();
    EXPECT_EQ(state->Window.FileDisplayMode, 0);
    EXPECT_EQ(state->Instrument.Store.SampleCount(), 0);
}

} // namespace
} // namespace halvane::app
