// The logger-memory operations on the virtual clock, against simulated instruments of
// both families whose files come through a scripted Zmodem sender: upload and erase, a
// stop during a transfer that ends it within seconds and leaves the instrument answering,
// a port that goes away during a transfer, and one operation at a time.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/instrument_operations.h"
#include "protocol/virtual_clock.h"
#include "sim/instrument_factory.h"
#include "support/model_link.h"
#include "transfer/upload_names.h"
#include "upload_test_support.h"

namespace halvane::testing {
namespace {

using app::ConnectScope;
using app::OperationStatus;
using Behaviour = ZmodemSendingModel::Behaviour;

// The number of files becomes the content of the simulated logger memory. A recipe that cannot be
// built throws, because the callers have no way to go on without an instrument.
sim::BuiltInstrument Build(const std::string& preset, int files) {
    sim::InstrumentRecipe recipe;
    recipe.preset = preset;
    recipe.loggerFiles = files;
    std::string error;
    auto built = sim::BuildInstrument(recipe, error);
    if (!built) {
        throw std::runtime_error(error);
    }
    return std::move(*built);
}

// Keeps the phase the line is in at each report, and acts once at the first start or
// progress report of a file: the way to do something in the middle of an upload.
class Hooks final : public UploadObserver {
public:
    // Keeps a reference to the live link state, so each report reads the phase as it is at that
    // moment. The state has to outlive the hooks.
    explicit Hooks(const TLinkState& link) : link_(link) {}
    void OnFileStarting(const UploadFileReport&) override {
        phases.push_back(link_.Phase);
        Once(onStart);
    }
    void OnProgress(std::uint64_t, std::optional<std::uint64_t>) override {
        phases.push_back(link_.Phase);
        Once(onProgress);
    }

    std::function<void()> onStart;
    std::function<void()> onProgress;
    std::vector<LinkPhase> phases;

private:
    // The action is moved out and the member cleared before the call, because the action may start
    // another operation with these same hooks; were it still set, a nested report would run it
    // again. The explicit nullptr is needed since a moved-from std::function may still hold
    // something.
    static void Once(std::function<void()>& action) {
        if (action) {
            auto once = std::move(action);
            action = nullptr;
            once();
        }
    }
    const TLinkState& link_;
};

struct Logger {
    explicit Logger(const std::string& preset, int files = 2) : built(Build(preset, files)) {
        ops.LoadLinkSettings();
        EXPECT_TRUE(ops.UseLink("/dev/ttySIM", std::nullopt, "RS232", false,
                                std::to_string(built.instrument->BaudRate())));
        std::filesystem::create_directories(upload.DataFolder);
    }

    // A failed connection throws, as a fatal assertion in a helper would merely return to the test
    // and let it run on. Clearing the transcript afterwards makes the later command counts start
    // from zero.
    void Connect() {
        if (ops.Connect(ConnectScope::FullRead).status != OperationStatus::Done) {
            throw std::runtime_error("the simulated instrument did not answer");
        }
        link.ClearTranscript();
    }
    // The file list is asked for anew at each call, so an upload after an erase sees the empty
    // table. The numbers in selected count from zero.
    app::LoggerUploadOutcome Upload(const std::set<int>& selected) {
        return ops.Logger().Upload(ops.Logger().LoggerFiles(), selected, upload, questions,
                                   translateQuestions, hooks);
    }
    // Uses the serial number, so it is of use only after Connect. Rounding the time down removes
    // the time of day and leaves the date that names the folder.
    std::filesystem::path DayFolder() const {
        return upload.DataFolder / state.Instrument.Config.SerialNo / DayFolderName(std::floor(clock.Now()));
    }
    std::size_t DownloadCommands() const {
        std::size_t n = 0;
        for (const auto& c : link.WrittenCommands()) {
            // Searching backwards from position 0 can match at the start alone, so this tests for
            // a prefix. Either download command counts, which lets the same check serve both
            // presets.
            n += c.rfind("#051", 0) == 0 || c.rfind("$EXTZ", 0) == 0 ? 1 : 0;
        }
        return n;
    }

    // The order of the members matters, as each is built from those above it. The model wraps the
    // simulated instrument and the link talks to the model, which is how the scripted sender gets
    // between the operations and the instrument. The hooks come last because they refer to the
    // link state.
    test::TempFolder home{"halvane-logger-ops"};
    VirtualClock clock;
    sim::BuiltInstrument built;
    ZmodemSendingModel model{*built.instrument};
    ModelLink link{clock, model};
    app::ProgramState state;
    ScriptedUi ui;
    app::InstrumentOperations ops{state, {link, clock, clock, clock, ui}, ProgramFolders{home.Path()}};
    UploadState upload{ops.Folders().Data()};
    DialogUploadQuestions questions{ui};
    AgreeingTranslateQuestions translateQuestions;
    Hooks hooks{state.Instrument.Link};
};

class EachFamily : public ::testing::TestWithParam<const char*> {};

TEST_P(EachFamily, UploadsEveryChosenFileThenErasesTheMemory) {
    Logger f(GetParam());
    f.Connect();
    ASSERT_EQ(f.ops.Logger().LoggerMemoryRefusal(), "");
    EXPECT_TRUE(f.ops.Logger().MemoryFiguresRead());
    ASSERT_EQ(f.ops.Logger().LoggerFiles().size(), 2u);

    const app::LoggerUploadOutcome uploaded = f.Upload({0, 1});
    ASSERT_EQ(uploaded.status, OperationStatus::Done);
    EXPECT_TRUE(uploaded.Ok()) << uploaded.detail.message;
    ASSERT_EQ(uploaded.detail.files.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        // The bytes on disk are compared with what the model sent for the request of the same
        // position, so a mixed-up order fails as well as a damaged file.
        EXPECT_EQ(ReadFileBytes(uploaded.detail.files[i].file), f.model.requests.at(i).content);
    }
    // Transferring from the first file to the last, the gaps between the files included.
    ASSERT_FALSE(f.hooks.phases.empty());
    for (const LinkPhase phase : f.hooks.phases) {
        EXPECT_EQ(phase, LinkPhase::Transferring);
    }
    EXPECT_EQ(f.state.Instrument.Link.Phase, LinkPhase::Idle);
    EXPECT_FALSE(f.ops.Gate().Busy());

    const app::EraseOutcome erased = f.ops.Logger().Erase();
    EXPECT_EQ(erased.status, OperationStatus::Done);
    EXPECT_TRUE(erased.detail.Erased());
    EXPECT_EQ(erased.Problem(), "");
    // The erase also brings the program's own picture up to date: the file count and the list are
    // empty without a new connection.
    EXPECT_EQ(f.state.Instrument.Config.FileCount, 0);
    EXPECT_TRUE(f.ops.Logger().LoggerFiles().empty());

    // An instrument without logger memory: nothing is asked of it.
    f.state.Instrument.Config.DirectReadingOnly = 1;
    f.link.ClearTranscript();
    const app::LoggerUploadOutcome refused = f.Upload({0});
    EXPECT_EQ(refused.status, OperationStatus::Refused);
    EXPECT_NE(refused.refusal.find("direct reading only"), std::string::npos);
    EXPECT_EQ(f.ops.Logger().Erase().status, OperationStatus::Refused);
    // The transcript was cleared just before, so this covers both the refused upload and the
    // refused erase.
    EXPECT_TRUE(f.link.WrittenCommands().empty());
}

INSTANTIATE_TEST_SUITE_P(Families, EachFamily, ::testing::Values("ctd", "vesk-svp"));

TEST(LoggerUpload, AnUnusablePrefixOrAnUnreadFileTableIsRefusedBeforeAnythingIsSent) {
    Logger f("ctd");
    f.Connect();
    // A prefix that would lead out of the data folder; it has to be refused before it becomes part
    // of a path.
    f.upload.FilePrefix = "../x";
    app::LoggerUploadOutcome refused = f.Upload({0});
    EXPECT_EQ(refused.status, OperationStatus::Refused);
    EXPECT_NE(refused.refusal.find("file prefix"), std::string::npos) << refused.refusal;

    // The prefix is made usable again, so the second refusal can come from the file table alone.
    f.upload.FilePrefix = "FILE";
    f.state.FieldsNotRead.insert("FileTable");
    refused = f.Upload({0});
    EXPECT_EQ(refused.status, OperationStatus::Refused);
    EXPECT_NE(refused.refusal.find("file table"), std::string::npos) << refused.refusal;
    EXPECT_EQ(f.DownloadCommands(), 0u);
}

// A stop asked for while a file comes in.
struct StopCase {
    const char* name;
    const char* preset;
    Behaviour sender; // each one would hold the transfer for a minute or more
    bool byDeadline;  // else RequestAbort() as the first bytes arrive
    OperationStatus expected;
};

class StopDuringATransfer : public ::testing::TestWithParam<StopCase> {};

TEST_P(StopDuringATransfer, EndsWithinSecondsKeepsNothingHalfAndTheInstrumentStillAnswers) {
    const StopCase& c = GetParam();
    Logger f(c.preset);
    f.Connect();
    f.model.behaviours = {c.sender};
    // Stays at -1 if the hook never runs. The check further down catches that before the time
    // difference is used.
    std::int64_t stoppedAt = -1;
    if (c.byDeadline) {
        // Three seconds into the first transfer, long before the sender would give up.
        f.hooks.onStart = [&] {
            // The moment when the deadline falls due, not when it is set. The 5 s allowed for
            // ending the transfer are thus counted from the stop itself in both kinds of case.
            stoppedAt = f.clock.NowMs() + 3'000;
            f.ops.SetDeadline(3'000);
        };
    } else {
        f.hooks.onProgress = [&] {
            stoppedAt = f.clock.NowMs();
            f.ops.RequestAbort();
        };
    }
    const app::LoggerUploadOutcome outcome = f.Upload({0, 1});
    // A deadline that has passed would otherwise still stand when the test connects again below.
    f.ops.ClearDeadline();
    EXPECT_EQ(outcome.status, c.expected);
    ASSERT_GE(stoppedAt, 0);
    EXPECT_LE(f.clock.NowMs() - stoppedAt, 5'000);
    EXPECT_EQ(outcome.detail.outcome, UploadOutcome::Cancelled);
    EXPECT_EQ(f.DownloadCommands(), 1u) << "the second file is never asked for";
    // The file that was coming in is dropped, half-written copy and all.
    if (std::filesystem::exists(f.DayFolder())) {
        EXPECT_TRUE(FilesBelow(f.DayFolder()).empty());
    }
    EXPECT_FALSE(f.ops.Gate().Busy());
    EXPECT_EQ(f.state.Instrument.Link.TransferInProgress, 0);
    // Holds for the deadline cases too: running out of time leaves the same standing stop as a
    // request, so both need ClearAbort before the next operation.
    EXPECT_TRUE(f.ops.AbortRequested()) << "the stop stands until the operations clear it";

    // Cleared, the next connection finds the instrument at its prompt.
    f.ops.ClearAbort();
    EXPECT_EQ(f.ops.Connect(ConnectScope::Identify).status, OperationStatus::Done);
}

// The abort cases need a sender that delivers some bytes, since their hook waits for a progress
// report. The deadline is set when the file starts, so there even a silent sender will do. The
// names become part of the test names and so may hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Stops, StopDuringATransfer,
    ::testing::Values(
        StopCase{"AbortFamilyA", "ctd", Behaviour::NoEof, false, OperationStatus::Aborted},
        StopCase{"AbortVesk", "vesk-svp", Behaviour::Truncated, false, OperationStatus::Aborted},
        StopCase{"DeadlineSilentSender", "ctd", Behaviour::Silent, true, OperationStatus::TimedOut},
        StopCase{"DeadlineEndlessOffers", "vesk-svp", Behaviour::Endless, true, OperationStatus::TimedOut}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LoggerUpload, APortThatGoesAwayEndsItAsALostLinkAndKeepsTheOlderFile) {
    Logger f("ctd");
    f.Connect();
    std::filesystem::create_directories(f.DayFolder());
    // Has the name that the first uploaded file will get, so the upload has to ask about
    // overwriting and the old content is at stake when the port goes.
    WriteFileBytes(f.DayFolder() / "FILE0001.BIN", "OLD");
    f.model.behaviours = {Behaviour::NoEof}; // every byte comes, its end never does
    std::string reason;
    f.ops.SetLinkLostObserver([&](const std::string& why) { reason = why; });
    std::int64_t unpluggedAt = -1;
    f.hooks.onProgress = [&] {
        unpluggedAt = f.clock.NowMs();
        f.link.Unplug();
    };
    const app::LoggerUploadOutcome outcome = f.Upload({0, 1}); // "overwrite?" is answered Yes
    EXPECT_EQ(outcome.status, OperationStatus::LinkLost);
    EXPECT_TRUE(f.ops.PortLost());
    EXPECT_FALSE(reason.empty());
    ASSERT_GE(unpluggedAt, 0);
    EXPECT_LE(f.clock.NowMs() - unpluggedAt, 5'000) << "not left to the transfer's own silence limit";
    ASSERT_FALSE(outcome.detail.files.empty());
    EXPECT_EQ(outcome.detail.files.front().status, UploadFileReport::Status::TransferFailed);
    EXPECT_EQ(f.model.requests.size(), 1u);
    // Comparing the whole set of names shows two things at once: the older file is still there,
    // and no partial copy lies beside it. The next check shows that its content was not touched
    // either.
    EXPECT_EQ(FilesBelow(f.DayFolder()), (std::set<std::string>{"FILE0001.BIN"}));
    EXPECT_TRUE(ReadFileBytes(f.DayFolder() / "FILE0001.BIN") == "OLD");
    // A lost port leaves the link stopped, unlike the finished upload above, which returns it to
    // idle.
    EXPECT_EQ(f.state.Instrument.Link.Phase, LinkPhase::Stopped);
    EXPECT_FALSE(f.ops.Gate().Busy());
}

// Runs `action` as the erase begins, when both questions have been answered Yes.
class EraseHook final : public EraseProgress {
public:
    explicit EraseHook(std::function<void()> action) : action_(std::move(action)) {}
    // Called before the erase command goes out, so what the action does here can still prevent the
    // erase.
    void OnEraseStarted(int) override { action_(); }

private:
    std::function<void()> action_;
};

TEST(LoggerErase, AStopOrALostPortAsTheEraseBeginsLeavesTheMemoryAsItWas) {
    struct Case {
        const char* name;
        bool unplug; // else RequestAbort()
        OperationStatus expected;
    };
    for (const Case& c : {Case{"stop", false, OperationStatus::Aborted},
                          Case{"port lost", true, OperationStatus::LinkLost}}) {
        SCOPED_TRACE(c.name);
        // Each case gets its own instrument and program, so the stop of the first cannot influence
        // the second.
        Logger f("vesk-svp");
        f.Connect();
        EraseHook hook([&] {
            if (c.unplug) {
                f.link.Unplug();
            } else {
                f.ops.RequestAbort();
            }
        });
        const std::int64_t start = f.clock.NowMs();
        const app::EraseOutcome outcome = f.ops.Logger().Erase(&hook);
        EXPECT_EQ(outcome.status, c.expected);
        EXPECT_LE(f.clock.NowMs() - start, 3'000);
        EXPECT_FALSE(outcome.detail.Erased());
        EXPECT_NE(outcome.Problem(), "");
        EXPECT_FALSE(f.ops.Gate().Busy());
        const auto sent = f.link.WrittenCommands();
        // Looks for the command itself in the transcript, because a failed result alone would not
        // show whether the instrument had already been told to erase.
        EXPECT_EQ(std::count(sent.begin(), sent.end(), "$CLR"), 0) << "the erase command never went out";
        // After the unplugging there is no line left to ask on. In the stop case a full read
        // fetches the count from the instrument, and the two files it was built with are still
        // there.
        if (!c.unplug) {
            f.ops.ClearAbort();
            EXPECT_EQ(f.ops.Connect(ConnectScope::FullRead).status, OperationStatus::Done);
            EXPECT_EQ(f.state.Instrument.Config.FileCount, 2);
        }
    }
}

TEST(LoggerUpload, ASecondOperationIsRefusedWhileItRuns) {
    Logger f("ctd");
    f.Connect();
    app::ConnectOutcome connect;
    app::SetupOutcome setup;
    app::EraseOutcome erase;
    app::LoggerUploadOutcome nested;
    app::Operation during = app::Operation::None;
    // The other operations are started from inside the first upload's report, while its gate is
    // held. Their results are stored and checked once the upload has returned. The nested upload
    // shares these hooks, which is possible because the action was cleared before it ran.
    f.hooks.onStart = [&] {
        during = f.ops.Gate().Current();
        connect = f.ops.Connect(ConnectScope::Identify);
        setup = f.ops.FinishSetup();
        erase = f.ops.Logger().Erase();
        nested = f.Upload({1});
    };
    const app::LoggerUploadOutcome outcome = f.Upload({0});
    EXPECT_EQ(during, app::Operation::Upload);
    EXPECT_EQ(connect.status, OperationStatus::Refused);
    EXPECT_EQ(setup.status, OperationStatus::Refused);
    EXPECT_EQ(erase.status, OperationStatus::Refused);
    EXPECT_EQ(nested.status, OperationStatus::Refused);
    EXPECT_EQ(nested.refusal, "") << "refused for the running upload, not for the memory";
    EXPECT_TRUE(outcome.Ok());
    // The one download command belongs to the outer upload, so the refused one sent none and did
    // not disturb the running transfer.
    EXPECT_EQ(f.DownloadCommands(), 1u);
    EXPECT_FALSE(f.ops.Gate().Busy());
}

} // namespace
} // namespace halvane::testing
