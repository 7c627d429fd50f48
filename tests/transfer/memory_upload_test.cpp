// The memory upload and erase on the virtual clock, against simulated instruments whose
// files come through a scripted Zmodem sender.

#include "transfer/header_file.h"
#include "transfer/memory_erase.h"
#include "transfer/memory_upload.h"
#include "transfer/upload_names.h"

#include "protocol/instrument_session.h"
#include "protocol/virtual_clock.h"
#include "sim/instrument_factory.h"
#include "support/model_link.h"
#include "upload_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace halvane::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using Status = UploadFileReport::Status;

// Throws instead of returning an empty result, because a test cannot go on without an instrument.
// The exception carries the factory's own message, so a wrong preset shows up as the reason the
// test failed. On success the instrument is moved out to the caller.
sim::BuiltInstrument Build(const sim::InstrumentRecipe& recipe) {
    std::string error;
    auto built = sim::BuildInstrument(recipe, error);
    if (!built) {
        throw std::runtime_error(error);
    }
    return std::move(*built);
}

// Three logger files unless the test says otherwise, which is enough for one to fail or be skipped
// while a later one still comes through.
sim::InstrumentRecipe Recipe(const std::string& preset, int files = 3) {
    sim::InstrumentRecipe recipe;
    recipe.preset = preset;
    recipe.loggerFiles = files;
    return recipe;
}

// Records what the upload reports, by entry name and in the order of the calls, so that tests can
// compare whole sequences. It keeps a reference to the link state and not a copy, because the flag
// has to be read at the moment of each progress call. The state must therefore outlive the
// observer.
class Observer final : public UploadObserver {
public:
    explicit Observer(const TLinkState& link) : link_(link) {}
    void OnFileStarting(const UploadFileReport& f) override { started.push_back(f.entryName); }
    void OnProgress(std::uint64_t received, std::optional<std::uint64_t>) override {
        progress.push_back(received);
        // Starts true and stays false after the first progress call that finds the flag off.
        // Without any progress call it is still true, so a test that checks it must also check
        // that `progress` is not empty.
        transferFlagSeen = transferFlagSeen && link_.TransferInProgress == 1;
    }
    void OnTransferEnded(const UploadFileReport& f) override {
        transfersEnded.push_back(f.entryName);
        // Lets a test act at the exact point where one file's session has ended and the upload has
        // not yet gone on, for instance to request a stop.
        if (onTransferEnded) {
            onTransferEnded();
        }
    }
    void OnFileDone(const UploadFileReport& f) override { done.push_back(f.entryName); }
    bool OnUploadFinished(const UploadResult&) override {
        ++finishedNotices;
        // The return value tells the upload whether the observer has shown the end itself. With
        // true the "Upload Complete !" message is left out, with false the upload shows it.
        return showsCompletion;
    }

    std::function<void()> onTransferEnded;
    std::vector<std::string> transfersEnded;
    int finishedNotices = 0;
    bool showsCompletion = false;

    std::vector<std::string> started;
    std::vector<std::string> done;
    std::vector<std::uint64_t> progress;
    bool transferFlagSeen = true;

private:
    const TLinkState& link_;
};

// One simulated instrument with everything an upload needs around it. A test builds it from a
// recipe, calls `Connect` to fill the configuration and the rows, may then change rows, files or
// answers, and calls `Run`. Changes to the rows belong after `Connect`, which replaces them.
struct Upload {
    explicit Upload(const sim::InstrumentRecipe& recipe) : built(Build(recipe)) {
        // The rate comes from the instrument and goes to both the configuration and the link, so
        // that the two ends agree before the first command is sent. The time limit of a transfer
        // is also worked out from the configured rate.
        state.Config.BaudRate = built.instrument->BaudRate();
        link.SetBaudRate(state.Config.BaudRate);
        // The upload makes the serial number and day folders below this one but not the data
        // folder itself, so it has to exist. One test removes it again to see the upload fail.
        std::filesystem::create_directories(upload.DataFolder);
    }

    void Connect() {
        const ConnectResult connected = session.Communicate();
        if (!connected.Connected()) {
            // An exception and not an ASSERT, since an ASSERT would only leave this helper and the
            // test would carry on with no rows.
            throw std::runtime_error("the simulated instrument did not answer");
        }
        rows = BuildUploadList(state.Config);
        // Drops the status texts of the connection, so that a later check on them sees only what
        // the upload wrote.
        ui.status0.clear();
    }

    // `selected` holds zero-based indices into `rows`. Each call makes a fresh `MemoryUpload`, so
    // an answer such as Yes to All does not carry over inside that object from one call to the
    // next.
    UploadResult Run(const std::set<int>& selected, const std::string& prefix = "FILE") {
        upload.FilePrefix = prefix;
        MemoryUpload run(engine, upload, questions, translateQuestions, &observer);
        // The transcript starts again here, so `DownloadCommands` and `link.Writes()` show what
        // was sent from the latest `Run` on, without the commands of the connection or of an
        // earlier run.
        link.ClearTranscript();
        return run.Run(rows, selected);
    }

    // The index counts the requests the instrument received, not the rows of the table. After
    // `Run({0, 2})`, `Content(1)` is the file of row 2. Failed transfers count as requests too,
    // while skipped entries do not. `at` throws if fewer files were asked for.
    const std::string& Content(int row) const {
        return model.requests.at(static_cast<std::size_t>(row)).content;
    }
    // Serial number, then the day as day, month and year. The fixed text relies on the fixture's
    // clock standing at 5 March 2027; a different start date would make the folder checks fail.
    std::filesystem::path DayFolder() const { return upload.DataFolder / state.Config.SerialNo / "05032027"; }
    std::vector<std::string> DownloadCommands() const {
        std::vector<std::string> commands;
        for (const auto& c : link.WrittenCommands()) {
            // `rfind` with position 0 looks only at the start of the text, so it works as a prefix
            // test. The two prefixes are the download commands of the two families: `#051` takes a
            // file number, `$EXTZ` a file name.
            if (c.rfind("#051", 0) == 0 || c.rfind("$EXTZ", 0) == 0) {
                commands.push_back(c);
            }
        }
        return commands;
    }

    // The order of these members matters. They are initialised from top to bottom, and later ones
    // hold references to earlier ones: the model to the instrument, the link to clock and model,
    // the engine to state, link, ui and stop, the observer to `state.Link`. Destruction runs the
    // other way, so nothing outlives what it refers to.
    VirtualClock clock;
    sim::BuiltInstrument built;
    ZmodemSendingModel model{*built.instrument};
    ModelLink link{clock, model};
    InstrumentState state;
    ScriptedUi ui;
    StopToken stop; // the operator's stop, as the operations own it
    ProtocolEngine engine{state, clock, clock, link, ui, clock, stop};
    InstrumentSession session{engine};
    test::TempFolder home{"halvane-upload-test"};
    UploadState upload{home.Path() / "Data"};
    DialogUploadQuestions questions{ui};
    AgreeingTranslateQuestions translateQuestions;
    Observer observer{state.Link};
    std::vector<UploadListRow> rows;
};

// --- names --------------------------------------------------------------------------

TEST(UploadNames, NamesFromTheInstrumentThatCouldLeaveTheFolderOrChangeACommandAreRefused) {
    // The refused names fall into groups: path separators, a drive colon and the dot names could
    // lead out of the folder; a semicolon separates the fields of a command; control characters
    // such as a line break could end it early. The empty name is refused as well.
    for (const char* bad :
         {"", "../EVIL", "..", "A/B", "A\\B", "C:EVIL", "LOG1;DEL", "A\r\nB", "A\tB", "\x7F", "."}) {
        EXPECT_FALSE(UnsafeNameReason(bad).empty()) << bad;
    }
    // Spaces and several dots are allowed, so the check must not be tightened to letters and
    // digits only.
    for (const char* good : {"FILE0001", "LOG00001.TXT", "SITE 12", "A.B.C", "UNNAMED"}) {
        EXPECT_EQ(UnsafeNameReason(good), "") << good;
    }
}

// The first four characters give way to the prefix and the rest stays. `FILE0007` leaves `0007`,
// which with SITE becomes `SITE0007`, plus .BIN and .HDR. In the compact series `LOG00001.TXT`
// loses `LOG0` and becomes `FILE0001.TXT`; it keeps its own extension, and its header name is
// empty because no header is written.
TEST(UploadNames, LocalNamesReplaceTheFirstFourCharactersByThePrefix) {
    EXPECT_EQ(UploadNamesFor("FILE0007", "SITE", false).upload, "SITE0007.BIN");
    EXPECT_EQ(UploadNamesFor("FILE0007", "SITE", false).header, "SITE0007.HDR");
    EXPECT_EQ(UploadNamesFor("LOG00001.TXT", "FILE", true).upload, "FILE0001.TXT");
    EXPECT_EQ(UploadNamesFor("LOG00001.TXT", "FILE", true).header, "");
    // A name of fewer than four characters is used up entirely, and a prefix longer than four is
    // not cut.
    EXPECT_EQ(PrefixedName("AB", "HARBOUR"), "HARBOUR");
    EXPECT_EQ(BackupPathFor("/d/SITE0001.BIN"), std::filesystem::path("/d/SITE0001.BAK"));
    EXPECT_EQ(DayFolderName(EncodeDate(2027, 3, 5)), "05032027");
}

// Only characters before the first dot are replaced, four at the most. Cutting four characters
// blindly would turn `AUX.TXT` into `FILETXT`; here `AUX` goes and `.TXT` stays, giving
// `FILE.TXT`. `ABCDE.TXT` loses `ABCD` and keeps the `E`. `A.B.C` loses only the `A`, so the later
// dots survive.
TEST(UploadNames, ThePrefixNeverTakesTheExtensionOfAShortName) {
    struct Case {
        const char* entry;
        const char* prefix;
        bool compact;
        const char* upload;
    };
    const Case cases[] = {
        {"AUX.TXT", "FILE", true, "FILE.TXT"},       {"AB.TXT", "SITE", true, "SITE.TXT"},
        {"ABCD.TXT", "SITE", true, "SITE.TXT"},      {"ABCDE.TXT", "SITE", true, "SITEE.TXT"},
        {".TXT", "SITE", true, "SITE.TXT"},          {"A.B.C", "SITE", true, "SITE.B.C"},
        {"LOG00001.TXT", "", true, "0001.TXT"},      {"AUX", "FILE", false, "FILE.BIN"},
        {"AB.X", "HARBOUR", false, "HARBOUR.X.BIN"}, {"FILE0007", "SITE", false, "SITE0007.BIN"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UploadNamesFor(c.entry, c.prefix, c.compact).upload, c.upload) << c.entry;
    }
    // The instrument's own name, used when the prefixed one is taken, is the name itself.
    UploadNameBook book(true);
    // CAST.TXT takes AUX.TXT first. For the entry AUX.TXT both the prefixed name and its own name
    // are then that same taken name, so it gets a number. DIVE.TXT finds the prefixed name taken
    // too, but its own is still free.
    book.Assign("CAST.TXT", "AUX");
    EXPECT_EQ(book.Assign("AUX.TXT", "AUX").names.upload, "AUX_2.TXT");
    EXPECT_EQ(book.Assign("DIVE.TXT", "AUX").names.upload, "DIVE.TXT");
}

// The book tries the prefixed name first, then the instrument's own name, then the prefixed name
// with `_2`, `_3` and so on. In the second case `file0001` ends as `FILE0001_3.BIN`: its own name
// differs from a taken one only in case, which counts as the same name, since some file systems
// would put both into one file.
TEST(UploadNames, NoTwoFilesOfOneUploadGetTheSameLocalName) {
    struct Case {
        bool compact;
        std::vector<std::string> entries;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {false, {"CAST0001", "DIVE0001"}, {"FILE0001.BIN", "DIVE0001.BIN"}},
        {false,
         {"CAST0001", "DIVE0001", "FILE0001", "file0001"},
         {"FILE0001.BIN", "DIVE0001.BIN", "FILE0001_2.BIN", "FILE0001_3.BIN"}},
        // The translation names its text file after the part before the first dot.
        {false, {"ABCD.X", "ABCD.Y"}, {"FILE.X.BIN", "ABCD.Y.BIN"}},
        {false, {"FILE.X", "FILE.Y"}, {"FILE.X.BIN", "FILE_2.Y.BIN"}},
        {true, {"LOG00001.TXT", "LOG10001.TXT"}, {"FILE0001.TXT", "LOG10001.TXT"}},
        // Both would be backed up as FILE0001.BAK.
        {true, {"LOG00001.TXT", "LOG00001.DAT"}, {"FILE0001.TXT", "LOG00001.DAT"}},
        {true,
         {"LOG00001.TXT", "FILE0001.TXT", "LOG10001.TXT"},
         {"FILE0001.TXT", "FILE0001_2.TXT", "LOG10001.TXT"}},
    };
    for (const Case& c : cases) {
        UploadNameBook book(c.compact);
        std::vector<std::string> got;
        for (const auto& entry : c.entries) {
            const AssignedNames a = book.Assign(entry, "FILE");
            got.push_back(a.names.upload);
            if (!c.compact) {
                // The four characters cut off are `.BIN`. The header must share its stem with the
                // data file, also when that stem was numbered, or the pair could not be matched
                // later.
                EXPECT_EQ(a.names.header, a.names.upload.substr(0, a.names.upload.size() - 4) + ".HDR");
            }
            // A note is due exactly when an entry did not get its prefixed name. In these cases
            // only the first entry gets it, so the check goes by position. A new case whose second
            // entry also gets its prefixed name would need a different check.
            EXPECT_EQ(a.note.empty(), got.size() == 1) << a.names.upload;
        }
        EXPECT_EQ(got, c.expected);
    }
}

TEST(UploadNames, FileSizesAreWholeNumbers) {
    // Starts at a value no file size can have, so a parser that reports success without storing a
    // number would be noticed.
    long long size = -1;
    EXPECT_TRUE(ParseFileSize("4096", size));
    EXPECT_EQ(size, 4096);
    EXPECT_TRUE(ParseFileSize(" 0 ", size));
    EXPECT_EQ(size, 0);
    for (const char* bad : {"", "12k", "1.5", "x", " "}) {
        EXPECT_FALSE(ParseFileSize(bad, size)) << bad;
    }
}

// Only the exact text UNNAMED is replaced; the entry with a trailing space keeps its name.
TEST(UploadNames, UnnamedEntriesAreNumberedDownwards) {
    TInstrumentConfig config;
    for (const char* name : {"FILE0003", "UNNAMED", "UNNAMED "}) {
        FileTableEntry e;
        e.FileName = name;
        e.FileSize = "10";
        config.FileTable.push_back(e);
    }
    config.FileCount = 3;
    const auto rows = BuildUploadList(config);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].name, "FILE2");
    // The instrument's own name is kept beside the new one, because the compact series asks for
    // files by that name and the instrument knows nothing of FILE2.
    EXPECT_EQ(rows[1].instrumentName, "UNNAMED");
    // `BuildUploadList` also writes the new name back into the configuration's table, so the list
    // and the table agree. It changes its argument.
    EXPECT_EQ(config.FileTable[1].FileName, "FILE2");
    EXPECT_EQ(rows[2].name, "UNNAMED "); // only the exact name
}

// Pins the text byte for byte, with CR LF line ends and an empty line between sections. The
// channel sections hold one line for each measured channel in the same order, so a reader can
// match them by position.
TEST(UploadNames, HeaderFileListsIdentityAndEveryMeasuredChannel) {
    TInstrumentConfig config;
    config.InstrumentName = "KORVA CTD";
    config.SoftwareCode = "3815720";
    config.SoftwareRevision = "K";
    ChannelStore store;
    store.DefineChannel("PRESSURE", "DBAR", 11, 3, 1);
    store.DefineChannel("TEMPERATURE", "C", 14, 2, 1);
    // The index is zero-based, so this is TEMPERATURE. PRESSURE has no user calibration and still
    // gets an empty line in that section; without it the calibration would move up to the wrong
    // channel.
    store.SetChannelUserCal(1, "14;1;0;0;0;0;1.8;32");
    store.MeasuredChannelCount = 2;
    EXPECT_EQ(
        HeaderFileText(4, config, store),
        "File Number\r\n4\r\n\r\nModel Name\r\nKORVA CTD\r\n\r\nSoftware Version\r\n3815720\r\n\r\n"
        "Software Release\r\nK\r\n\r\nUser Calibrations\r\n\r\n14;1;0;0;0;0;1.8;32\r\n\r\n"
        "Module Text\r\nPRESSURE\r\nTEMPERATURE\r\n\r\nUnits\r\nDBAR\r\nC\r\n\r\nCal Type\r\n3\r\n2\r\n");
}

// --- family A -----------------------------------------------------------------------

TEST(FamilyAUpload, WritesDataAndHeaderIntoSerialAndDayFolderAndTranslatesEachFile) {
    // Rows 0 and 2 are chosen with a gap between them, so that the different numberings can be
    // told apart: the position in the table, the order of the requests and the order of the
    // reports.
    Upload u(Recipe("ctd"));
    u.Connect();
    const UploadResult result = u.Run({0, 2}, "SITE");

    ASSERT_EQ(result.outcome, UploadOutcome::Completed) << result.message;
    EXPECT_EQ(result.folder, u.DayFolder());
    EXPECT_EQ(u.upload.UploadFolder, u.DayFolder());
    // The command counts files from 1, so rows 0 and 2 become 1 and 3. The last two fields ask for
    // large blocks and eight of them, which the model decodes in the next two checks.
    EXPECT_THAT(u.DownloadCommands(), ElementsAre("#051;1;1;8", "#051;3;1;8"));
    EXPECT_TRUE(u.model.requests.at(0).largeBlocks);
    EXPECT_EQ(u.model.requests.at(0).blockCount, 8);
    // Three files for each entry: data, header and translation. `ElementsAre` also fails on
    // anything extra, such as a temporary file left behind.
    EXPECT_THAT(FilesBelow(u.upload.DataFolder),
                ElementsAre(u.state.Config.SerialNo + "/05032027/SITE0001.000",
                            u.state.Config.SerialNo + "/05032027/SITE0001.BIN",
                            u.state.Config.SerialNo + "/05032027/SITE0001.HDR",
                            u.state.Config.SerialNo + "/05032027/SITE0003.000",
                            u.state.Config.SerialNo + "/05032027/SITE0003.BIN",
                            u.state.Config.SerialNo + "/05032027/SITE0003.HDR"));
    EXPECT_TRUE(ReadFileBytes(u.DayFolder() / "SITE0003.BIN") == u.Content(1));
    // The header counts from zero, unlike the command: the file asked for as 3 is written as file
    // number 2.
    const std::string header = ReadFileBytes(u.DayFolder() / "SITE0003.HDR");
    EXPECT_THAT(header, ::testing::StartsWith("File Number\r\n2\r\n\r\nModel Name\r\n" +
                                              u.state.Config.InstrumentName));

    ASSERT_EQ(result.files.size(), 2u);
    for (const UploadFileReport& f : result.files) {
        EXPECT_EQ(f.status, Status::Received) << f.message;
        ASSERT_TRUE(f.translation.has_value());
        EXPECT_EQ(f.translation->outcome, TranslateOutcome::Completed) << f.translation->message;
        EXPECT_GT(f.translation->records, 0);
    }
    // `ordinal` counts the selected files from 1 and is not the row, so row 2 is the second file
    // of this upload.
    EXPECT_EQ(result.files[0].ordinal, 1);
    EXPECT_EQ(result.files[1].ordinal, 2);
    const std::string text = ReadFileBytes(u.DayFolder() / "SITE0001.000");
    EXPECT_THAT(text, HasSubstr("Model Name :\t" + u.state.Config.InstrumentName));
    EXPECT_THAT(u.ui.status0, ::testing::Contains("Getting Data"));
    EXPECT_THAT(u.ui.messages, ElementsAre("Upload Complete !: Data Saved in " + u.DayFolder().string()));
    EXPECT_THAT(u.observer.started, ElementsAre("FILE0001", "FILE0003"));
    EXPECT_FALSE(u.observer.progress.empty());
    EXPECT_TRUE(u.observer.transferFlagSeen);
    EXPECT_EQ(u.state.Link.TransferInProgress, 0);
}

TEST(FamilyAUpload, FskModeAsksForOneKilobyteBlocks) {
    Upload u(Recipe("ctd", 1));
    u.Connect();
    u.state.Config.FskMode = "ON";
    const UploadResult result = u.Run({0});
    ASSERT_EQ(result.outcome, UploadOutcome::Completed);
    // With FSK on, the same request has 0 in place of 1 for large blocks and 1 in place of 8 for
    // their count.
    EXPECT_THAT(u.DownloadCommands(), ElementsAre("#051;1;0;1"));
    EXPECT_FALSE(u.model.requests.at(0).largeBlocks);
    EXPECT_EQ(result.files.at(0).status, Status::Received);
}

TEST(FamilyAUpload, EmptyAndUnsafeEntriesAreSkippedWithoutACommand) {
    sim::InstrumentRecipe recipe = Recipe("ctd", 4);
    // Each row takes a different way out: row 0 is empty, rows 1 and 2 have names that are
    // refused, and only row 3 is fetched. The list of empty files counts from 1, so {1} is row 0.
    recipe.loggerFileNames = {"FILE0001", "../../EVIL"};
    recipe.emptyLoggerFiles = {1};
    Upload u(recipe);
    u.Connect();
    ASSERT_EQ(u.rows.size(), 4u);
    EXPECT_EQ(u.rows[0].size, "0");
    EXPECT_EQ(u.rows[1].name, "../../EVIL");
    u.rows[2].name = "A\r\nB"; // a line break cannot come through the table itself
    const UploadResult result = u.Run({0, 1, 2, 3});

    ASSERT_EQ(result.outcome, UploadOutcome::Completed);
    EXPECT_THAT(u.DownloadCommands(), ElementsAre("#051;4;1;8"));
    ASSERT_EQ(result.files.size(), 4u);
    EXPECT_EQ(result.files[0].status, Status::SkippedEmpty);
    EXPECT_EQ(result.files[1].status, Status::SkippedUnsafeName);
    EXPECT_EQ(result.files[2].status, Status::SkippedUnsafeName);
    EXPECT_EQ(result.files[3].status, Status::Received);
    // A refused name counts as a failure, an empty file does not. The empty one is left out of the
    // total as well, hence "2 of 3" for four selected rows. The three errors are one for each
    // refused name and then the summary.
    EXPECT_EQ(result.failedFiles, 2);
    ASSERT_EQ(u.ui.errors.size(), 3u);
    EXPECT_THAT(u.ui.errors.at(0), HasSubstr("../../EVIL"));
    EXPECT_THAT(u.ui.errors.at(2), HasSubstr("Upload incomplete: 2 of 3 files failed"));
    EXPECT_THAT(u.ui.messages, IsEmpty());
    EXPECT_EQ(FilesBelow(u.home.Path()).size(), 3u); // BIN, HDR and translation of row 4
}

TEST(FamilyAUpload, NothingSelectedDoesNothing) {
    Upload u(Recipe("ctd", 2));
    u.Connect();
    EXPECT_EQ(u.Run({}).outcome, UploadOutcome::NothingSelected);
    // An index past the end of the list is ignored, so a selection made only of such indices
    // equals an empty one.
    EXPECT_EQ(u.Run({7}).outcome, UploadOutcome::NothingSelected);
    EXPECT_THAT(FilesBelow(u.home.Path()), IsEmpty());
    EXPECT_THAT(u.DownloadCommands(), IsEmpty());
}

TEST(FamilyAUpload, SizeThatIsNoNumberEndsTheUploadWithAMessage) {
    Upload u(Recipe("ctd", 2));
    u.Connect();
    u.rows[1].size = "12k";
    // The size is looked at when the file's turn comes, not before the upload starts. Row 0 has
    // therefore been fetched already when row 1 ends the whole upload; a bad size is not treated
    // as a file to skip.
    const UploadResult result = u.Run({0, 1});
    EXPECT_EQ(result.outcome, UploadOutcome::Failed);
    EXPECT_THAT(result.message, HasSubstr("'12k' is not a valid integer value"));
    EXPECT_THAT(u.DownloadCommands(), ElementsAre("#051;1;1;8"));
    EXPECT_THAT(u.ui.messages, IsEmpty());
}

TEST(FamilyAUpload, FolderThatCannotBeMadeEndsTheUploadBeforeAnyCommand) {
    {
        Upload u(Recipe("ctd", 1));
        u.Connect();
        // `remove` deletes only an empty directory, which this one still is because nothing has
        // been uploaded. The upload must report the missing folder and not create it.
        std::filesystem::remove(u.upload.DataFolder);
        const UploadResult result = u.Run({0});
        EXPECT_EQ(result.outcome, UploadOutcome::Failed);
        EXPECT_THAT(result.message, HasSubstr(u.upload.DataFolder.string()));
        EXPECT_THAT(u.ui.errors, ElementsAre(result.message));
        EXPECT_THAT(u.DownloadCommands(), IsEmpty());
    }
    {
        Upload u(Recipe("ctd", 1));
        u.Connect();
        // The serial number comes from the instrument and becomes a folder name, so it is checked
        // like a file name. This one would point to a folder beside `Data`, which still lies below
        // the temporary home, so the check on files there would notice one written to it.
        u.state.Config.SerialNo = "../OUTSIDE";
        const UploadResult result = u.Run({0});
        EXPECT_EQ(result.outcome, UploadOutcome::Failed);
        EXPECT_THAT(result.message, HasSubstr("serial number"));
        EXPECT_THAT(FilesBelow(u.home.Path()), IsEmpty());
    }
}

// Each answer to "overwrite?" (and "append?") for an existing SITE0001.BIN.
TEST(FamilyAUpload, ExistingFileIsBackedUpAppendedToLeftOrReplacedAsAnswered) {
    struct Case {
        const char* name;
        std::vector<Answer> answers;
        Status status;
        bool expectBak;
        bool expectAppended;
        bool expectReplaced;
    };
    // Yes moves the old file to .BAK, and the "OLDER" backup is lost. No leads to the append
    // question, and Yes there puts the new data behind the old and leaves the backup alone. A
    // second No goes back to the first question. Yes to All replaces the file and makes no backup.
    const std::vector<Case> cases = {
        {"Yes keeps the old file as .BAK", {Answer::Yes}, Status::Received, true, false, true},
        {"No then Yes appends", {Answer::No, Answer::Yes}, Status::Received, false, true, false},
        {"No, No asks again", {Answer::No, Answer::No, Answer::Yes}, Status::Received, true, false, true},
        {"Yes to All replaces", {Answer::YesToAll}, Status::Received, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Upload u(Recipe("ctd", 1));
        u.Connect();
        std::filesystem::create_directories(u.DayFolder());
        // The two old files have different contents, so the backup tells afterwards whether it was
        // renewed ("OLD") or left alone ("OLDER").
        WriteFileBytes(u.DayFolder() / "SITE0001.BIN", "OLD");
        WriteFileBytes(u.DayFolder() / "SITE0001.BAK", "OLDER");
        u.ui.answers.assign(c.answers.begin(), c.answers.end());
        const UploadResult result = u.Run({0}, "SITE");
        ASSERT_EQ(result.outcome, UploadOutcome::Completed);
        EXPECT_EQ(result.files.at(0).status, c.status);
        EXPECT_EQ(u.ui.questions.front(), "Do you really want to overwrite file SITE0001.BIN?");
        const std::string now = ReadFileBytes(u.DayFolder() / "SITE0001.BIN");
        const std::string bak = ReadFileBytes(u.DayFolder() / "SITE0001.BAK");
        EXPECT_EQ(bak, c.expectBak ? "OLD" : "OLDER");
        if (c.expectAppended) {
            EXPECT_TRUE(now == "OLD" + u.Content(0));
            EXPECT_THAT(u.ui.questions,
                        ::testing::Contains("Do you really want to append to file SITE0001.BIN?"));
        }
        if (c.expectReplaced) {
            EXPECT_TRUE(now == u.Content(0));
        }
        // The old and new data are joined in a temporary file, which must be gone whatever the
        // answer was.
        EXPECT_FALSE(std::filesystem::exists(u.DayFolder() / "SITE0001.BIN.append"));
    }
}

TEST(FamilyAUpload, AStopDuringOneFileEndsTheUploadBeforeTheNextIsAskedFor) {
    Upload u(Recipe("ctd", 2));
    u.Connect();
    std::filesystem::create_directories(u.DayFolder());
    // The second file exists already, so its overwrite question would be due next. That the
    // question never comes shows that the stop is noticed before it.
    WriteFileBytes(u.DayFolder() / "FILE0002.BIN", "OLD2");
    // "Cancel" in the status window as the first file's session ends.
    u.observer.onTransferEnded = [&u] { u.stop.Request(); };
    const UploadResult result = u.Run({0, 1});
    EXPECT_EQ(result.outcome, UploadOutcome::Cancelled);
    EXPECT_EQ(u.DownloadCommands().size(), 1u);
    EXPECT_THAT(u.ui.questions, IsEmpty()); // the second file's overwrite question never came
    EXPECT_THAT(u.observer.transfersEnded, ElementsAre("FILE0001"));
    ASSERT_TRUE(result.files.front().translation.has_value());
    // The data of the first file had arrived, so its translation was begun, but it sees the same
    // stop and ends as aborted.
    EXPECT_EQ(result.files.front().translation->outcome, TranslateOutcome::Aborted);
    EXPECT_EQ(ReadFileBytes(u.DayFolder() / "FILE0002.BIN"), "OLD2");
    EXPECT_THAT(u.ui.messages, IsEmpty());
    EXPECT_TRUE(u.stop.Requested()); // its owner clears it, not the upload
    EXPECT_EQ(u.state.Link.TransferInProgress, 0);
}

TEST(FamilyAUpload, AnObserverThatShowsTheEndItselfReplacesTheCompletionNotice) {
    Upload u(Recipe("ctd", 1));
    u.Connect();
    u.observer.showsCompletion = true;
    const UploadResult result = u.Run({0});
    EXPECT_EQ(result.outcome, UploadOutcome::Completed);
    EXPECT_EQ(u.observer.finishedNotices, 1);
    EXPECT_THAT(u.ui.messages, IsEmpty());
}

TEST(FamilyAUpload, CancelEndsTheUploadWithoutTheCompletionNotice) {
    Upload u(Recipe("ctd", 2));
    u.Connect();
    std::filesystem::create_directories(u.DayFolder());
    WriteFileBytes(u.DayFolder() / "FILE0001.BIN", "OLD");
    // Cancel answers the overwrite question of the first file, which comes before its download
    // command. Nothing is sent, and the second file is not reached either.
    u.ui.answers = {Answer::Cancel};
    const UploadResult result = u.Run({0, 1});
    EXPECT_EQ(result.outcome, UploadOutcome::Cancelled);
    EXPECT_THAT(u.DownloadCommands(), IsEmpty());
    EXPECT_THAT(u.ui.messages, IsEmpty());
    EXPECT_EQ(ReadFileBytes(u.DayFolder() / "FILE0001.BIN"), "OLD");
    EXPECT_FALSE(u.stop.Requested()); // the answer ends this upload, not the next operation
    // No transfer took over the line, so the keep-alive goes on as before. After a transfer it is
    // off.
    EXPECT_TRUE(u.engine.KeepAlive().IsActive());
}

TEST(FamilyAUpload, YesToAllReplacesLaterFilesWithoutAsking) {
    Upload u(Recipe("ctd", 2));
    u.Connect();
    std::filesystem::create_directories(u.DayFolder());
    WriteFileBytes(u.DayFolder() / "FILE0001.BIN", "OLD1");
    WriteFileBytes(u.DayFolder() / "FILE0002.BIN", "OLD2");
    // A single answer is scripted for two existing files. The second is replaced without a
    // question and, as with any file under Yes to All, without a .BAK.
    u.ui.answers = {Answer::YesToAll};
    const UploadResult result = u.Run({0, 1});
    ASSERT_EQ(result.outcome, UploadOutcome::Completed);
    EXPECT_EQ(u.ui.questions.size(), 1u);
    EXPECT_TRUE(ReadFileBytes(u.DayFolder() / "FILE0002.BIN") == u.Content(1));
    EXPECT_FALSE(std::filesystem::exists(u.DayFolder() / "FILE0002.BAK"));
}

// Whatever the answer to "overwrite?", a transfer that fails leaves the old data file and
// its header as they were, and no temporary file; the upload goes on with the next file
// and does not end with "Upload Complete !".
TEST(FamilyAUpload, FailedTransfersKeepTheOldPairWholeAndTheUploadGoesOn) {
    for (const Answer answer : {Answer::YesToAll, Answer::Yes}) {
        SCOPED_TRACE(static_cast<int>(answer));
        Upload u(Recipe("ctd", 3));
        u.Connect();
        // The behaviours apply to the requests in order, and requests beyond the list are served
        // normally. So the first two files fail in different ways and the third arrives whole.
        u.model.behaviours = {ZmodemSendingModel::Behaviour::Cancel,
                              ZmodemSendingModel::Behaviour::Truncated};
        std::filesystem::create_directories(u.DayFolder());
        WriteFileBytes(u.DayFolder() / "FILE0001.BIN", "OLD");
        WriteFileBytes(u.DayFolder() / "FILE0001.HDR", "OLD HEADER");
        u.ui.answers = {answer};
        const UploadResult result = u.Run({0, 1, 2});

        ASSERT_EQ(result.outcome, UploadOutcome::Completed);
        EXPECT_THAT(u.DownloadCommands(), ElementsAre("#051;1;1;8", "#051;2;1;8", "#051;3;1;8"));
        EXPECT_EQ(result.files[0].status, Status::TransferFailed);
        EXPECT_EQ(result.files[1].status, Status::TransferFailed);
        EXPECT_THAT(result.files[1].message, HasSubstr(" bytes: ")); // how far it got
        EXPECT_EQ(result.files[2].status, Status::Received);
        EXPECT_FALSE(result.files[0].translation.has_value());
        EXPECT_EQ(ReadFileBytes(u.DayFolder() / "FILE0001.BIN"), "OLD");
        EXPECT_EQ(ReadFileBytes(u.DayFolder() / "FILE0001.HDR"), "OLD HEADER");
        // With the answer Yes a backup was agreed to, but it may be made only once the new data
        // has arrived. Made earlier, a failed transfer would leave the old data under the .BAK
        // name and nothing under its own.
        EXPECT_FALSE(std::filesystem::exists(u.DayFolder() / "FILE0001.BAK"));
        EXPECT_TRUE(ReadFileBytes(u.DayFolder() / "FILE0003.BIN") == u.Content(2));
        EXPECT_EQ(result.files[2].ordinal, 3);
        EXPECT_THAT(FilesBelow(u.DayFolder()), ElementsAre("FILE0001.BIN", "FILE0001.HDR", "FILE0003.000",
                                                           "FILE0003.BIN", "FILE0003.HDR"));
        EXPECT_EQ(result.failedFiles, 2);
        EXPECT_THAT(u.ui.messages, IsEmpty());
        EXPECT_THAT(u.ui.errors, ::testing::Contains(HasSubstr("Upload incomplete: 2 of 3 files failed "
                                                               "(FILE0001, FILE0002)")));
    }
}

TEST(FamilyAUpload, TwoEntriesThatMapToOneLocalNameAreBothKept) {
    sim::InstrumentRecipe recipe = Recipe("ctd", 3);
    // The first entry takes FILE0001.BIN through the prefix, the second falls back to its own
    // name, and the third finds both its prefixed and its own name taken and is numbered.
    recipe.loggerFileNames = {"CAST0001", "DIVE0001", "FILE0001"};
    Upload u(recipe);
    u.Connect();
    const UploadResult result = u.Run({0, 1, 2});

    ASSERT_EQ(result.outcome, UploadOutcome::Completed) << result.message;
    ASSERT_EQ(result.files.size(), 3u);
    EXPECT_EQ(result.files[0].file.filename(), "FILE0001.BIN");
    EXPECT_EQ(result.files[0].nameNote, "");
    EXPECT_EQ(result.files[1].file.filename(), "DIVE0001.BIN");
    EXPECT_THAT(result.files[1].nameNote, HasSubstr("FILE0001.BIN is taken"));
    EXPECT_EQ(result.files[2].file.filename(), "FILE0001_2.BIN");
    for (int row = 0; row < 3; ++row) {
        const UploadFileReport& f = result.files[static_cast<std::size_t>(row)];
        EXPECT_EQ(f.status, Status::Received) << f.message;
        EXPECT_TRUE(ReadFileBytes(f.file) == u.Content(row)) << f.file;
        // Each header must carry the row of its own entry, so a mix-up between data and headers
        // under changed names would show here.
        EXPECT_THAT(ReadFileBytes(f.header), ::testing::StartsWith("File Number\r\n" + std::to_string(row)));
        ASSERT_TRUE(f.translation.has_value());
        EXPECT_EQ(f.translation->outcome, TranslateOutcome::Completed) << f.translation->message;
    }
    // Three entries with data, header and translation each. Had two of them shared a name, there
    // would be fewer.
    EXPECT_EQ(FilesBelow(u.DayFolder()).size(), 9u);
    EXPECT_THAT(u.ui.questions, IsEmpty()); // nothing of this upload is "existing"
}

TEST(FamilyAUpload, TemporaryFilesLeftByAnInterruptedUploadOfTheSameNamesAreRemoved) {
    Upload u(Recipe("ctd", 2));
    u.Connect();
    // The first transfer fails and the second succeeds, so the stale files must go in both
    // outcomes.
    u.model.behaviours = {ZmodemSendingModel::Behaviour::Cancel};
    std::filesystem::create_directories(u.DayFolder());
    for (const char* stale :
         {"FILE0001.BIN.part", "FILE0001.HDR.part", "FILE0002.BIN.part", "FILE0002.HDR.part",
          "FILE0002.BIN.append", "FILE0002.BAK.part", "OTHER.BIN.part"}) {
        WriteFileBytes(u.DayFolder() / stale, "");
    }
    const UploadResult result = u.Run({0, 1});
    EXPECT_EQ(result.files.at(0).status, Status::TransferFailed);
    EXPECT_EQ(result.files.at(1).status, Status::Received);
    // Another upload's file is not ours to remove.
    EXPECT_THAT(FilesBelow(u.DayFolder()),
                ElementsAre("FILE0002.000", "FILE0002.BIN", "FILE0002.HDR", "OTHER.BIN.part"));
}

// A kill between the data file's rename and its header's leaves the marker written before
// them: the next upload of that name finishes the renames, so the pair matches, whatever
// then happens to its own transfer.
TEST(FamilyAUpload, RenamesAKillCutShortAreFinishedByTheNextUpload) {
    struct Case {
        const char* name;
        bool dataRenamed;
    };
    for (const Case c : {Case{"killed before both renames", false}, Case{"killed between them", true}}) {
        SCOPED_TRACE(c.name);
        Upload u(Recipe("ctd", 1));
        u.Connect();
        u.model.behaviours = {ZmodemSendingModel::Behaviour::Cancel};
        const std::filesystem::path day = u.DayFolder();
        std::filesystem::create_directories(day);
        // Before both renames the new data is still in the .part file and the old data in place.
        // Between them the .part file has already become the data file, so finishing the job must
        // cope with a data .part file that no longer exists.
        WriteFileBytes(day / (c.dataRenamed ? "FILE0001.BIN" : "FILE0001.BIN.part"), "NEW DATA");
        if (!c.dataRenamed) {
            WriteFileBytes(day / "FILE0001.BIN", "OLD DATA");
        }
        WriteFileBytes(day / "FILE0001.HDR", "OLD HEADER");
        WriteFileBytes(day / "FILE0001.HDR.part", "NEW HEADER");
        // The marker belongs to the data file's final name, and its content names the temporary
        // file that was to be renamed to it.
        WriteFileBytes(day / "FILE0001.BIN.commit", "FILE0001.BIN.part");
        // The finished data file now exists, so the upload asks about it. The answers refuse to
        // overwrite, refuse to append and then cancel, so this run does not replace the pair whose
        // recovery is being checked.
        u.ui.answers = {Answer::No, Answer::No, Answer::Cancel};
        u.Run({0});
        EXPECT_EQ(ReadFileBytes(day / "FILE0001.BIN"), "NEW DATA");
        EXPECT_EQ(ReadFileBytes(day / "FILE0001.HDR"), "NEW HEADER");
        EXPECT_THAT(FilesBelow(day), ElementsAre("FILE0001.BIN", "FILE0001.HDR"));
    }
    // Without the marker the data was not whole: the temporary files are only removed.
    Upload u(Recipe("ctd", 1));
    u.Connect();
    std::filesystem::create_directories(u.DayFolder());
    WriteFileBytes(u.DayFolder() / "FILE0001.BIN.part", "HALF");
    WriteFileBytes(u.DayFolder() / "FILE0001.HDR.part", "NEW HEADER");
    // The sender cancels, so the new transfer leaves nothing of its own and an empty folder proves
    // that the old temporary files were removed.
    u.model.behaviours = {ZmodemSendingModel::Behaviour::Cancel};
    u.Run({0});
    EXPECT_THAT(FilesBelow(u.DayFolder()), IsEmpty());
}

// A transfer whose every byte arrived but whose end the sender never confirmed is a
// failure, and says how far it got; the progress shown was what had arrived.
TEST(FamilyAUpload, TransferThatFailsAfterItsLastByteSaysSo) {
    Upload u(Recipe("ctd", 1));
    u.Connect();
    // The byte count alone does not make a file complete. Without the sender's end of file nothing
    // is kept, not even a partial file, although the progress had reached the full size.
    u.model.behaviours = {ZmodemSendingModel::Behaviour::NoEof};
    const UploadResult result = u.Run({0});
    const std::string size = std::to_string(u.Content(0).size());
    ASSERT_EQ(result.files.at(0).status, Status::TransferFailed);
    EXPECT_THAT(result.files[0].message, HasSubstr("failed after all " + size + " bytes had arrived: "));
    ASSERT_FALSE(u.observer.progress.empty());
    EXPECT_EQ(u.observer.progress.back(), u.Content(0).size());
    EXPECT_THAT(FilesBelow(u.home.Path()), IsEmpty());
}

TEST(FamilyAUpload, AFileThatArrivesShortOrPaddedIsKeptAsAPartialFileAndNeverTakenAsWhole) {
    using B = ZmodemSendingModel::Behaviour;
    for (const B behaviour : {B::Short, B::ShortOfferedWhole, B::Padded, B::PaddedOfferedWhole}) {
        SCOPED_TRACE(static_cast<int>(behaviour));
        Upload u(Recipe("ctd", 2));
        u.Connect();
        u.model.behaviours = {behaviour};
        std::filesystem::create_directories(u.DayFolder());
        WriteFileBytes(u.DayFolder() / "FILE0001.BIN", "OLD");
        WriteFileBytes(u.DayFolder() / "FILE0001.HDR", "OLD HEADER");
        u.ui.answers = {Answer::YesToAll};
        const UploadResult result = u.Run({0, 1});

        const std::string& whole = u.Content(0);
        // The expected bytes are worked out from the behaviour. A short file is the first half: of
        // 2386 bytes 1193 arrive, and the message says "1193 short". A padded one is the whole
        // file followed by `kPadding` extra bytes, and the message says how many are too many.
        const bool shorter = behaviour == B::Short || behaviour == B::ShortOfferedWhole;
        const std::string sent = shorter ? whole.substr(0, whole.size() / 2)
                                         : whole + std::string(ZmodemSendingModel::kPadding, '\x5A');
        const std::string apart = shorter ? std::to_string(whole.size() - sent.size()) + " short"
                                          : std::to_string(ZmodemSendingModel::kPadding) + " too many";
        ASSERT_EQ(result.outcome, UploadOutcome::Completed);
        const UploadFileReport& f = result.files.at(0);
        EXPECT_EQ(f.status, Status::SizeMismatch);
        // The parenthesis is left open on purpose: depending on the behaviour the message may go
        // on with the size the sender announced before closing it.
        EXPECT_THAT(f.message, HasSubstr("FILE0001.BIN is not whole: " + std::to_string(sent.size()) +
                                         " bytes arrived where the instrument's file table lists " +
                                         std::to_string(whole.size()) + " (" + apart));
        EXPECT_THAT(f.message, HasSubstr("kept as FILE0001.BIN.partial and was not translated"));
        EXPECT_FALSE(f.translation.has_value());
        EXPECT_EQ(f.partial, u.DayFolder() / "FILE0001.BIN.partial");
        // The partial file holds exactly what arrived, neither cut to the listed size nor filled
        // up to it.
        EXPECT_TRUE(ReadFileBytes(f.partial) == sent);
        // The older pair stays as it was, and nothing is made from the partial file.
        EXPECT_EQ(ReadFileBytes(u.DayFolder() / "FILE0001.BIN"), "OLD");
        EXPECT_EQ(ReadFileBytes(u.DayFolder() / "FILE0001.HDR"), "OLD HEADER");
        EXPECT_EQ(result.files.at(1).status, Status::Received);
        EXPECT_THAT(FilesBelow(u.DayFolder()),
                    ElementsAre("FILE0001.BIN", "FILE0001.BIN.partial", "FILE0001.HDR", "FILE0002.000",
                                "FILE0002.BIN", "FILE0002.HDR"));
        EXPECT_EQ(result.failedFiles, 1);
        EXPECT_THAT(u.ui.messages, IsEmpty());
        EXPECT_THAT(u.ui.errors, ::testing::Contains(f.message));
        EXPECT_THAT(u.ui.errors,
                    ::testing::Contains(HasSubstr("Upload incomplete: 1 of 2 files failed (FILE0001)")));
    }
}

TEST(UploadNames, SizeProblemsSayWhichSizeDisagreesAndByHowMuch) {
    // The arguments are the bytes that arrived, the size in the file table and the size the sender
    // announced, which may be missing. An empty text means that nothing disagrees. The table is
    // compared first, and the announced size is added to that message only if it differs from the
    // table's.
    EXPECT_EQ(UploadSizeProblem(2386, 2386, 2386), "");
    EXPECT_EQ(UploadSizeProblem(2386, 2386, std::nullopt), "");
    EXPECT_EQ(UploadSizeProblem(1193, 2386, 1193),
              "1193 bytes arrived where the instrument's file table lists 2386 (1193 short; the sender "
              "announced 1193)");
    EXPECT_EQ(UploadSizeProblem(7386, 2386, 2386),
              "7386 bytes arrived where the instrument's file table lists 2386 (5000 too many)");
    // The table agrees but the sender promised more than it sent.
    EXPECT_EQ(UploadSizeProblem(2386, 2386, 4000),
              "2386 bytes arrived, the sender announced 4000 (1614 short)");
}

TEST(FamilyAUpload, SilentSenderEndsTheTransferAfterTheHandshakeWait) {
    Upload u(Recipe("ctd", 1));
    u.Connect();
    u.model.behaviours = {ZmodemSendingModel::Behaviour::Silent};
    const std::int64_t start = u.clock.NowMs();
    const UploadResult result = u.Run({0});
    EXPECT_EQ(result.files.at(0).status, Status::TransferFailed);
    // The wait is measured on the virtual clock, so the minute costs no real time. The upper bound
    // leaves ten seconds for the command and for closing the line, and fails if the wait is run a
    // second time.
    EXPECT_GE(u.clock.NowMs() - start, 60000);
    EXPECT_LT(u.clock.NowMs() - start, 70000);
    EXPECT_EQ(u.state.Link.TransferInProgress, 0);
}

TEST(FamilyAUpload, TransferOwnsTheLineAndClearsItForTheCommandInterpreterAfterwards) {
    Upload u(Recipe("ctd", 2));
    u.Connect();
    const UploadResult result = u.Run({0});
    ASSERT_EQ(result.files.at(0).status, Status::Received);
    // Our receiver spoke during the transfer; no command or keep-alive did.
    const std::string& during = u.model.receivedDuringTransfer.at(0);
    // The literal is split because a hex escape takes every hex digit that follows it. Written in
    // one piece, `\x18B01` would be read as a single, much too large character instead of CAN
    // followed by B01.
    EXPECT_THAT(during, HasSubstr("**\x18"
                                  "B01"));
    EXPECT_THAT(during, Not(HasSubstr("#\r\n")));
    const std::string cans(25, '\x18');
    // The CAN run and a line end are sent twice. The line end lets the instrument's command
    // interpreter finish whatever it took the CANs for, so the next command starts on a fresh
    // line.
    EXPECT_THAT(u.link.WrittenText(), HasSubstr(cans + "\r\n" + cans + "\r\n"));
    EXPECT_FALSE(u.engine.KeepAlive().IsActive());

    // The exchange still works afterwards: erase and read back.
    const EraseResult erase = EraseInstrumentMemory(u.engine);
    EXPECT_TRUE(erase.Erased());
    EXPECT_EQ(u.state.Config.FileCount, 0);
}

// Between two files the line is closed with the CAN runs, and the settling delays after
// them end at what they wait for (the run sent, the instrument's prompt back) instead of
// running their 100 ms each: five whole delays would put 500 ms between the files.
TEST(FamilyAUpload, ClosingTheLineBetweenFilesEndsAtTheInstrumentsPrompt) {
    Upload u(Recipe("ctd", 2));
    u.Connect();
    const UploadResult result = u.Run({0, 1});
    ASSERT_EQ(result.files.size(), 2u);
    ASSERT_EQ(result.files[0].status, Status::Received);
    const std::string cans(25, '\x18');
    std::optional<std::int64_t> closing;
    std::optional<std::int64_t> next;
    for (const auto& w : u.link.Writes()) {
        // Only the first CAN run counts, because the same text is written again for the second run
        // and after the second file. Measuring from a later one would make the gap look shorter
        // than it is.
        if (!closing && w.bytes == cans) {
            closing = w.atMs;
        }
        if (w.bytes.rfind("#051;2;", 0) == 0) {
            next = w.atMs;
        }
    }
    // Both times must have been found before they are compared, since reading an empty optional is
    // undefined.
    ASSERT_TRUE(closing && next);
    EXPECT_LT(*next - *closing, 200);
    EXPECT_THAT(u.link.WrittenText(), HasSubstr(cans + "\r\n" + cans + "\r\n"));
}

// The read before an upload asks for what the upload uses and nothing else, and the
// upload then has all it needs: the folder, the header files and the file table.
TEST(UploadRead, AsksOnlyForIdentityLabelsMemoryAndFileTable) {
    struct Case {
        const char* preset;
        std::set<std::string> commands;
    };
    for (const Case& c :
         {Case{"ctd", {"#", "$CODE", "#032", "#062", "#019", "#021", "#023", "#034", "#058", "#090", "#047"}},
          Case{"vesk-svp", {"#", "$CODE", "#032", "#034", "$FREE", "$DIR"}}}) {
        SCOPED_TRACE(c.preset);
        Upload u(Recipe(c.preset, 2));
        // Used in place of `Connect`, which would do the full read. The rows therefore have to be
        // built by hand further down.
        const ConnectResult connected = u.session.ReadForUpload();
        ASSERT_TRUE(connected.Connected());
        EXPECT_TRUE(connected.read.failedSteps.empty());
        std::set<std::string> sent;
        for (const std::string& command : u.link.WrittenCommands()) {
            // Parameters are cut off at the first semicolon and the names go into a set, so the
            // check is about which commands are used, not how often or in what order.
            sent.insert(command.substr(0, command.find(';')));
        }
        EXPECT_EQ(sent, c.commands);
        EXPECT_EQ(u.state.Config.FileCount, 2);
        EXPECT_GT(u.state.Config.MemoryTotal, 0);
        EXPECT_EQ(u.state.Link.ReadScope, 1);
        EXPECT_EQ(u.state.Config.EraseMemory, 0);

        u.rows = BuildUploadList(u.state.Config);
        const UploadResult result = u.Run({0});
        ASSERT_EQ(result.files.at(0).status, Status::Received);
        EXPECT_EQ(result.folder.parent_path().filename(), u.state.Config.SerialNo);
        // Only this preset writes a header. Its instrument name, channel names and units prove
        // that the shorter read has fetched all the header needs.
        if (std::string(c.preset) == "ctd") {
            const std::string header = ReadFileBytes(result.files[0].header);
            EXPECT_THAT(header, HasSubstr("KORVA CTD"));
            EXPECT_THAT(header, HasSubstr("CONDUCTIVITY"));
            EXPECT_THAT(header, HasSubstr("MS/CM"));
        }
    }
}

// --- compact series -----------------------------------------------------------------

TEST(CompactUpload, AsksForTheFileByNameOneCharacterAt100msAndWritesNoHeader) {
    Upload u(Recipe("vesk-svp", 2));
    u.Connect();
    u.state.Config.CommsMode = "RS485";
    const UploadResult result = u.Run({1});

    ASSERT_EQ(result.outcome, UploadOutcome::Completed) << result.message;
    EXPECT_THAT(u.DownloadCommands(), ElementsAre("$EXTZ;LOG00002.TXT"));
    std::vector<std::int64_t> times;
    for (const auto& w : u.link.Writes()) {
        // Recording starts at the single `$` that opens the command and stops after 20 writes.
        // `$EXTZ;LOG00002.TXT` has 18 characters and the line end two more. What the Zmodem
        // receiver writes afterwards is not paced this way and must stay out.
        if (times.size() < 20 && (!times.empty() || w.bytes == "$")) {
            EXPECT_EQ(w.bytes.size(), 1u);
            times.push_back(w.atMs);
        }
    }
    ASSERT_EQ(times.size(), 20u);
    for (std::size_t i = 1; i < times.size(); ++i) {
        // Twenty characters have 19 gaps of 100 ms, so sending the command takes about two
        // seconds.
        EXPECT_EQ(times[i] - times[i - 1], 100);
    }
    EXPECT_EQ(u.state.Flags.ZmodemSlowLink, "ON");
    EXPECT_THAT(FilesBelow(u.upload.DataFolder),
                ElementsAre(u.state.Config.SerialNo + "/05032027/FILE0002.TXT"));
    EXPECT_TRUE(ReadFileBytes(u.DayFolder() / "FILE0002.TXT") == u.Content(0));
    EXPECT_FALSE(result.files.at(0).translation.has_value());
    EXPECT_EQ(result.files.at(0).status, Status::Received) << result.files.at(0).message;
}

TEST(CompactUpload, NamesThatWouldChangeTheCommandAreNeverSent) {
    Upload u(Recipe("vesk-svp", 3));
    u.Connect();
    u.rows[0].instrumentName = "LOG1;X";
    // The list name stays harmless here, so the check has to look at the instrument's name, which
    // is the one put into the command. Sent as it stands, this text would end the command at the
    // line break and start `$CLR`, which erases the memory.
    u.rows[1].instrumentName = "LOG2\r\n$CLR";
    const UploadResult result = u.Run({0, 1, 2});
    ASSERT_EQ(result.outcome, UploadOutcome::Completed);
    EXPECT_THAT(u.DownloadCommands(), ElementsAre("$EXTZ;LOG00003.TXT"));
    EXPECT_THAT(u.link.WrittenText(), Not(HasSubstr("$CLR")));
    EXPECT_EQ(result.files[0].status, Status::SkippedUnsafeName);
    EXPECT_EQ(result.files[1].status, Status::SkippedUnsafeName);
}

TEST(CompactUpload, TwoNamesThatMapToOneLocalNameAreBothKept) {
    sim::InstrumentRecipe recipe = Recipe("vesk-svp", 2);
    // The names differ only in their fourth character, which the prefix replaces, so both would
    // become FILE0001.TXT. The second keeps its own name.
    recipe.loggerFileNames = {"LOG00001.TXT", "LOG10001.TXT"};
    Upload u(recipe);
    u.Connect();
    const UploadResult result = u.Run({0, 1});
    ASSERT_EQ(result.outcome, UploadOutcome::Completed) << result.message;
    EXPECT_THAT(FilesBelow(u.DayFolder()), ElementsAre("FILE0001.TXT", "LOG10001.TXT"));
    EXPECT_TRUE(ReadFileBytes(u.DayFolder() / "FILE0001.TXT") == u.Content(0));
    EXPECT_TRUE(ReadFileBytes(u.DayFolder() / "LOG10001.TXT") == u.Content(1));
    EXPECT_EQ(result.failedFiles, 0);
}

// A sender that keeps the session alive without ever finishing is cut off at the time
// limit for the file's size; the upload goes on.
TEST(CompactUpload, DamagedTransferEndsWithinItsTimeLimit) {
    Upload u(Recipe("vesk-svp", 2));
    u.Connect();
    u.model.behaviours = {ZmodemSendingModel::Behaviour::Endless};
    const std::int64_t start = u.clock.NowMs();
    const UploadResult result = u.Run({0, 1});
    // The expected limit is computed with the same function the upload is held to, from the listed
    // size and the configured rate, so the test still holds if the model's file size changes.
    const std::int64_t limit = TransferTimeLimitMs(std::stoull(u.rows[0].size), u.state.Config.BaudRate);
    ASSERT_EQ(result.files.size(), 2u);
    EXPECT_EQ(result.files[0].status, Status::TransferFailed);
    EXPECT_THAT(result.files[0].message,
                HasSubstr("took longer than " + std::to_string(limit / 1000) + " s"));
    EXPECT_EQ(result.files[1].status, Status::Received) << result.files[1].message;
    // Both commands are paced (2 s each) and the second transfer is quick.
    EXPECT_LT(u.clock.NowMs() - start, limit + 15000);
    EXPECT_GE(u.clock.NowMs() - start, limit);
}

// The base is 60 s, plus four times the time the bytes need at ten bits each. For 4096 bytes at
// 115200 baud that is 355 ms after integer division, times 4, so 61420 ms in total. At 2400 baud
// it is 17066 ms, times 4, so 128264 ms.
TEST(UploadTimeLimit, GrowsWithTheFileAndShrinksWithTheLineSpeed) {
    EXPECT_EQ(TransferTimeLimitMs(0, 115200), 60000);
    EXPECT_EQ(TransferTimeLimitMs(4096, 115200), 60000 + 4 * (4096 * 10 * 1000 / 115200));
    EXPECT_EQ(TransferTimeLimitMs(4096, 2400), 60000 + 4 * (4096 * 10 * 1000 / 2400));
    // 16 MiB times 10 times 1000 is about 168 thousand million, far beyond 32 bits. A narrower
    // calculation would wrap round and could give a large file too little time.
    EXPECT_GT(TransferTimeLimitMs(16 << 20, 115200), TransferTimeLimitMs(4096, 115200));
}

// --- erase --------------------------------------------------------------------------

TEST(MemoryErase, ProgressIntervalGrowsWithTheMemoryInUse) {
    // The interval is the used bytes divided by 18300, without remainder, plus 40 ms. So 18299
    // still gives 40 and 18300 gives 41, while 512226304 gives 27990 + 40 = 28030. Zero and the
    // negative figure fall back to 40, so the interval is never zero.
    EXPECT_EQ(EraseProgressIntervalMs(0), 40);
    EXPECT_EQ(EraseProgressIntervalMs(-5), 40);
    EXPECT_EQ(EraseProgressIntervalMs(18299), 40);
    EXPECT_EQ(EraseProgressIntervalMs(18300), 41);
    EXPECT_EQ(EraseProgressIntervalMs(512226304), 512226304 / 18300 + 40);
}

TEST(MemoryErase, NeedsBothConfirmationsAndReadsTheFileTableBack) {
    struct Case {
        const char* preset;
        const char* eraseCommand;
    };
    for (const Case& c : {Case{"ctd", "#048"}, Case{"vesk-svp", "$CLR"}}) {
        SCOPED_TRACE(c.preset);
        Upload u(Recipe(c.preset, 2));
        u.Connect();
        ASSERT_EQ(u.state.Config.FileCount, 2);

        // Refusing at the first question and refusing at the second must both leave the instrument
        // untouched: no erase command in the transcript and the file count unchanged.
        for (const auto& answers :
             {std::deque<Answer>{Answer::No}, std::deque<Answer>{Answer::Yes, Answer::No}}) {
            u.ui.answers = answers;
            // Cleared in each pass, so after the loop only the questions of the second pass are
            // left. That is the pass that gets as far as both questions.
            u.ui.questions.clear();
            u.link.ClearTranscript();
            const EraseResult declined = EraseInstrumentMemory(u.engine);
            EXPECT_FALSE(declined.confirmed);
            EXPECT_FALSE(declined.Erased());
            EXPECT_THAT(u.link.WrittenCommands(), Not(::testing::Contains(c.eraseCommand)));
            EXPECT_EQ(u.state.Config.FileCount, 2);
        }
        // Both are questions naming what is lost, and No is the answer Return gives.
        const std::string lost = "2 files (" + std::to_string(u.state.Config.MemoryUsed) + " bytes)";
        EXPECT_GT(u.state.Config.MemoryUsed, 0);
        EXPECT_THAT(u.ui.questions,
                    ElementsAre("Erase all " + lost + " from the instrument's memory?",
                                "The " + lost + " cannot be recovered once erased. Erase them now?"));
        // The buttons are not cleared between the passes, so this covers each question asked so
        // far, including the one refused at once.
        EXPECT_THAT(u.ui.buttons, ::testing::Each(Buttons::YesNoDefaultNo));

        u.ui.answers = {Answer::Yes, Answer::Yes};
        u.link.ClearTranscript();
        const EraseResult erased = EraseInstrumentMemory(u.engine);
        EXPECT_TRUE(erased.Erased());
        EXPECT_THAT(u.link.WrittenCommands(), ::testing::Contains(c.eraseCommand));
        // The count comes from reading the table again after the erase command, so zero means that
        // the instrument itself lists no files any more.
        EXPECT_EQ(u.state.Config.FileCount, 0);
        EXPECT_EQ(u.state.Config.EraseMemory, 0);
        EXPECT_EQ(BuildUploadList(u.state.Config).size(), 0u);
        // The memory figures shown afterwards are read again, not those from before.
        EXPECT_EQ(u.state.Config.MemoryFree, u.state.Config.MemoryTotal);
        EXPECT_EQ(u.state.Config.MemoryUsed, 0);
    }
}

} // namespace
} // namespace halvane::testing
