// The logger memory as the PC sees it: file tables that match what is stored, uploads
// handed to the driver with the block size asked for, erasing, and files logged by runs.

#include "acquisition/data_file_reader.h"
#include "core/text_helpers.h"
#include "model_harness.h"
#include "sim/family_a_instrument.h"
#include "sim/family_b_instrument.h"
#include "sim/text_fields.h"

#include <gtest/gtest.h>

namespace halvane::sim {
namespace {

using testing::AtBaud;
using testing::ModelHarness;

// The expected sizes come from the model's own stored files, so the table is checked against the
// content and not against fixed numbers.
TEST(LoggerMemory, FamilyAFileTableAndMemoryFiguresMatchTheStoredFiles) {
    FamilyAInstrument a(*FamilyAPreset("ctd"), AtBaud(19200), 3);
    ModelHarness pc(a, 19200);
    const auto& files = a.Memory().Files();
    ASSERT_EQ(files.size(), 3u);
    // Ask returns the trimmed text between the first line break and the prompt, so splitting at
    // line feeds gives three pieces for three files and no empty last one.
    const auto lines = SplitFields(pc.Ask("#047"), '\n');
    ASSERT_EQ(lines.size(), 3u);
    std::int64_t used = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        // The pieces before the last still end in a carriage return, which would otherwise stick
        // to the size field and spoil its comparison.
        const auto f = SplitFields(TrimControls(lines[i]), '\t');
        ASSERT_EQ(f.size(), 4u) << lines[i];
        EXPECT_EQ(f[0], "FILE000" + std::to_string(i + 1));
        EXPECT_EQ(f[1], "North Quay");
        EXPECT_EQ(f[2].size(), std::string("dd/mm/yyyy hh:mm:ss").size());
        EXPECT_EQ(f[3], std::to_string(files[i].content.size()));
        used += static_cast<std::int64_t>(files[i].content.size());
    }
    // The untrimmed line serves here, because its carriage return sits in the fourth field and not
    // in the date.
    EXPECT_EQ(SplitFields(lines[0], '\t')[2], "30/05/2025 11:00:00");
    EXPECT_EQ(pc.Ask("#058"), std::to_string(used) + " BYTES USED, 268435456 BYTES FITTED");
}

TEST(LoggerMemory, FamilyAUploadHandsTheFileToTheDriverWithTheBlockSizeAsked) {
    FamilyAInstrument a(*FamilyAPreset("ctd"), AtBaud(19200), 3);
    ModelHarness pc(a, 19200);
    // Asks for file 2 with the large-block flag set and a block count of 8, as the request below
    // must repeat.
    pc.Send("#051;2;1;8\r\n");
    auto request = a.TakeUploadRequest();
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->fileName, "FILE0002");
    // File numbers start at 1 and the vector at 0, so file 2 is element 1.
    EXPECT_EQ(request->content, a.Memory().Files()[1].content);
    EXPECT_EQ(request->fileNumber, 2);
    EXPECT_TRUE(request->largeBlocks);
    EXPECT_EQ(request->blockCount, 8);
    EXPECT_FALSE(a.TakeUploadRequest().has_value()); // handed out once

    // The line belongs to the transfer until the driver says it is over.
    pc.Send("#034\r\n");
    EXPECT_EQ(pc.RunFor(2000), "");
    // Ends the transfer at the harness's current time; the prompt held back until now follows
    // within the next second.
    a.FinishUpload(pc.Now());
    EXPECT_EQ(pc.RunFor(1000), "\r\n>");
    EXPECT_EQ(pc.Ask("#034"), "41237");

    pc.Send("#051;1;0;1\r\n");
    request = a.TakeUploadRequest();
    ASSERT_TRUE(request.has_value());
    EXPECT_FALSE(request->largeBlocks);
    EXPECT_EQ(request->blockCount, 1);
    a.FinishUpload(pc.Now());
    pc.RunFor(1000);

    // Three files are stored, so 4 and 0 are out of range; then come a flag of 2, a block count of
    // 9 and a line with the count left out.
    for (const char* bad : {"#051;4;1;8", "#051;0;1;8", "#051;1;2;8", "#051;1;1;9", "#051;1;1"}) {
        EXPECT_EQ(pc.Ask(bad), "ERROR") << bad;
        EXPECT_FALSE(a.TakeUploadRequest().has_value());
    }
}

TEST(LoggerMemory, FamilyBExtzSendsTheNamedFile) {
    InstrumentOptions o = AtBaud(115200);
    FamilyBInstrument b(*FamilyBPreset("vesk-svp"), o, 2);
    ModelHarness pc(b, 115200);
    EXPECT_EQ(pc.Ask("$EXTZ;NOPE.TXT", 100), "ERROR");
    // Sent without Ask, which would wait for a prompt that comes after FinishUpload.
    pc.SendPaced("$EXTZ;LOG00002.TXT\r\n", 100);
    const auto request = b.TakeUploadRequest();
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->fileName, "LOG00002.TXT");
    // The command carries no block fields, so the request has small blocks and a count of 1.
    EXPECT_FALSE(request->largeBlocks);
    EXPECT_EQ(request->blockCount, 1);
    // Vesk files are compact-series data files: nine header lines, then one clock-stamped
    // line per sample.
    EXPECT_EQ(request->content.rfind("Now: 01/06/2025 11:00:00\r\nBattery Level: 12.6V\r\n"
                                     "VeskSVP: S/N 52814\r\nSite info: Harbour Entrance\r\n",
                                     0),
              0u);
    EXPECT_NE(request->content.find("01/06/2025 11:00:01\t"), std::string::npos);
    b.FinishUpload(pc.Now());
    EXPECT_EQ(pc.RunFor(1000), "\r\n>");
}

// What a Vesk instrument logs opens in the program as a compact-series data file, with
// the instrument's channels and every logged line as a sample.
TEST(LoggerMemory, FamilyBLoggedFilesOpenAsCompactDataFiles) {
    const struct {
        const char* preset;
        std::vector<std::string> channels;
    } cases[] = {
        {"vesk-svp", {"PRESSURE", "TEMPERATURE", "SOUND VELOCITY"}},
        {"vesk-ctd",
         {"PRESSURE", "TEMPERATURE", "CONDUCTIVITY", "Calc. SALINITY", "Calc. DENSITY",
          "Calc. SOUND VELOCITY"}},
        {"vesk-tide", {"PRESSURE"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.preset);
        FamilyBInstrument b(*FamilyBPreset(c.preset), AtBaud(115200), 1);
        // at() throws on an empty memory, so a preset that stored no file fails its case instead
        // of being read out of range.
        const LoggedFile& logged = b.Memory().Files().at(0);
        ChannelStore store;
        TInstrumentConfig config;
        const DataFileResult read = ReadDataText(logged.content, store, config, EncodeDate(2026, 1, 1));
        EXPECT_EQ(read.Format, DataFileFormat::Compact);
        EXPECT_TRUE(read.Warnings.empty()) << read.StatusText;
        EXPECT_EQ(config.SerialNo, "52814");
        std::vector<std::string> names;
        for (int slot = 0; slot < store.ChannelCount(); ++slot) {
            names.push_back(store.ChannelName(slot));
        }
        EXPECT_EQ(names, c.channels);
        EXPECT_EQ(read.SamplesRead, 90); // the first file's records
        // Date and time are read separately from the store and added up to compare with the single
        // start value of the logged file.
        EXPECT_NEAR(store.SampleDate(0) + store.SampleTime(0), logged.start, 1e-6);
    }
}

TEST(LoggerMemory, EraseTakesTimeDuringWhichTheInstrumentIsDeaf) {
    FamilyAInstrument a(*FamilyAPreset("ctd"), AtBaud(19200), 3);
    ModelHarness pc(a, 19200);
    pc.Send("#048\r\n");
    pc.RunFor(100);
    pc.Send("#034\r\n"); // lost while erasing
    const std::string out = pc.RunUntil(">", 20000);
    EXPECT_EQ(out, "\r\nMEMORY ERASED\r\n>");
    // RunUntil leaves the clock at the event that brought the prompt, so this is the time the
    // erase took from its command at 0.
    EXPECT_GE(pc.Now(), 200);
    EXPECT_EQ(pc.Ask("#047"), "MEMORY EMPTY!");
    EXPECT_EQ(pc.Ask("#058"), "0 BYTES USED, 268435456 BYTES FITTED");
}

TEST(LoggerMemory, ARunIsLoggedAsANewFile) {
    FamilyAInstrument a(*FamilyAPreset("ctd"), AtBaud(19200), 0);
    ModelHarness pc(a, 19200);
    EXPECT_EQ(pc.Ask("#060;Jetty"), "OK");
    pc.Send("#028\r\n");
    pc.RunFor(5500);
    pc.Interrupt();
    ASSERT_EQ(a.Memory().Files().size(), 1u);
    const std::string table = pc.Ask("#047");
    // The prefix stops before the size field, so the check does not depend on how many bytes the
    // run logged.
    EXPECT_EQ(table.rfind("FILE0001\tJetty\t02/06/2025 09:00:01\t", 0), 0u) << table;

    // A direct-reading run logs nothing, and a run that only outputs neither.
    EXPECT_EQ(pc.Ask("#041;OUTPUT"), "OK");
    pc.Send("#028\r\n");
    pc.RunFor(3000);
    pc.Interrupt();
    // Still 1: the first run's file stays and the second run added none.
    EXPECT_EQ(a.Memory().Files().size(), 1u);
}

} // namespace
} // namespace halvane::sim
