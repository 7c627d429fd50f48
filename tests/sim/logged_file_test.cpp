// Files a simulated family-A instrument logs are real logged binary files: the
// translation reads them back into the values the instrument measured.

#include "model_harness.h"
#include "sim/family_a_instrument.h"
#include "sim/family_a_logged_file.h"
#include "sim/text_fields.h"

#include "core/number_format.h"
#include "support/agreeing_translate_questions.h"
#include "support/file_bytes.h"
#include "support/recording_status.h"
#include "support/temp_folder.h"
#include "translate/translate_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace halvane::sim {
namespace {

// Translates a file of the instrument's memory, with the HDR file the upload would write.
std::string Translate(const FamilyAInstrument& instrument, std::size_t index) {
    const test::TempFolder folder("halvane-sim-translate");
    // The index must lie within the instrument's file list; callers log a file or ask for preset
    // files first.
    const LoggedFile& file = instrument.Memory().Files()[index];
    std::vector<std::string> units;
    for (const auto& ch : instrument.Channels()) {
        // A single space marks a channel with no user unit, the same blank that #021 reports, and
        // the factory unit then applies. The list gets one entry per channel, in channel order, to
        // line up with the channels passed below.
        units.push_back(ch.userUnit == " " ? ch.sensor.factoryUnit : ch.userUnit);
    }
    const auto desc =
        FamilyALogDescription(instrument.Config(), instrument.Channels(), units, file.name, file.start);
    test::WriteFileBytes(folder / "FILE0001.bin", file.content);
    // The header shares the data file's base name and folder, and both must be in place before the
    // translation runs.
    test::WriteFileBytes(folder / "FILE0001.HDR", HdrFileText(desc));

    test::IgnoredStatus status;
    test::AgreeingTranslateQuestions questions;
    FixedClock clock(EncodeDate(2025, 6, 2));
    TInstrumentConfig config;
    TranslateSettings settings;
    StopToken neverStopped;
    TranslateEnvironment env{status, questions, clock, config, folder.Path(), neverStopped};
    const auto result = TranslateFile(folder / "FILE0001.bin", 1, settings, env);
    // A non-fatal check, because Google Test's ASSERT macros cannot be used in a function that
    // returns a value. The message tells why a translation stopped.
    EXPECT_EQ(result.outcome, TranslateOutcome::Completed) << result.message;
    return test::ReadFileBytes(folder / "FILE0001.000");
}

// Splits the translated text into rows of fields, starting after the column title line. Text
// without that title gives no rows, so the callers' row counts fail.
std::vector<std::vector<std::string>> DataRows(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    const auto title = text.find("Date / Time\t");
    if (title == std::string::npos) {
        return rows;
    }
    std::string rest = text.substr(text.find("\r\n", title) + 2);
    std::size_t start = 0;
    while (start < rest.size()) {
        const auto end = rest.find("\r\n", start);
        rows.push_back(SplitFields(rest.substr(start, end - start), '\t'));
        // A last line without a line end is still kept: with "a", CR LF, "b" the second search
        // finds nothing, "b" becomes a row and the loop ends. A closing CR LF adds no empty row.
        start = end == std::string::npos ? rest.size() : end + 2;
    }
    return rows;
}

// Goes the whole way from a live run to translated text. Sampling starts one second in at one a
// second, so 30.5 s gives samples at 1 to 30 s, hence 30 rows with the first at 09:00:01. The
// spare half second keeps the count clear of the next sample.
TEST(LoggedFiles, ACtdRunTranslatesBackToTheValuesMeasured) {
    InstrumentOptions options;
    options.link.baudRate = 19200;
    FamilyAInstrument ctd(*FamilyAPreset("ctd"), options);
    testing::ModelHarness pc(ctd, 19200);
    pc.Send("#028\r\n");
    pc.RunFor(30500);
    // Ends the run before the memory is examined, so the file is no longer being added to.
    pc.Interrupt();
    ASSERT_EQ(ctd.Memory().Files().size(), 1u);

    const std::string text = Translate(ctd, 0);
    EXPECT_NE(text.find("File Name :\tFILE0001"), std::string::npos);
    EXPECT_NE(text.find("Site Information :\tNorth Quay"), std::string::npos);
    EXPECT_NE(text.find("Serial No. :\t41237"), std::string::npos);
    const auto rows = DataRows(text);
    ASSERT_EQ(rows.size(), 30u);
    // Date and time, pressure, temperature, conductivity, then the calculated columns.
    EXPECT_EQ(rows[0][0].rfind("02/06/2025 09:00:01", 0), 0u) << rows[0][0];
    EXPECT_NEAR(*ParseNumber(rows[0][1]), 0.3, 0.05);
    EXPECT_NEAR(*ParseNumber(rows[0][2]), 17.9, 0.5);
    EXPECT_NEAR(*ParseNumber(rows[0][3]), 44.8, 1.0);
    EXPECT_NEAR(*ParseNumber(rows[0][4]), 34.1, 0.3); // salinity from the derived channels
    EXPECT_GT(*ParseNumber(rows.back()[1]), 15.0);    // on its way down by then
}

TEST(LoggedFiles, PresetFilesOfEveryLoggingInstrumentTranslate) {
    for (const char* preset : {"ctd", "svp", "ecm"}) {
        InstrumentOptions options;
        // Asks for two ready-made files and translates the second, so a file past the first is
        // covered too.
        FamilyAInstrument instrument(*FamilyAPreset(preset), options, 2);
        const std::string text = Translate(instrument, 1);
        const auto rows = DataRows(text);
        EXPECT_EQ(rows.size(), 200u) << preset;
        if (std::string(preset) == "ecm") {
            // Heading, then EM X and EM Y, then the calculated speed and direction.
            const auto& r = rows.front();
            ASSERT_GE(r.size(), 7u);
            // Speed is the length of the X and Y components, as 3 and 4 give 5. The 0.05 allows
            // for rounding in the printed columns.
            EXPECT_NEAR(std::hypot(*ParseNumber(r[3]), *ParseNumber(r[4])), *ParseNumber(r[5]), 0.05);
        }
    }
}

// Eight samples at four a second make a two-second burst, averaged into one row with an SD column
// after the value. The settings are text, as in the #003 command, and are set before building
// because the file is made with the instrument.
TEST(LoggedFiles, AveragedBurstFilesCarryDeviations) {
    FamilyAConfig config = *FamilyAPreset("ctd");
    config.settings.samplingMode = "BURST";
    config.settings.averageMode = "FIXED";
    config.settings.burstSamples = "8";
    config.settings.sampleRate = "4";
    config.settings.burstIntervalSeconds = "600";
    FamilyAInstrument instrument(config, {}, 1);
    const std::string text = Translate(instrument, 0);
    EXPECT_NE(text.find("PRESSURE;DBAR\tSD\t"), std::string::npos);
    const auto rows = DataRows(text);
    ASSERT_EQ(rows.size(), 160u);
    // Each burst one line, ten minutes apart.
    EXPECT_EQ(rows[0][0].substr(11, 5), "11:00");
    EXPECT_EQ(rows[1][0].substr(11, 5), "11:10");
}

} // namespace
} // namespace halvane::sim
