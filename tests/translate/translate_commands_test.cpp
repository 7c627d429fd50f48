// The "translate" and "convert" commands of halvane-cli, run in process.

#include "cli/translate_commands.h"

#include <sstream>

#include "support/special_files.h"
#include "translate_fixture.h"

namespace halvane::testing {
namespace {

// exitCode starts at -1, a value that none of these tests expects, so a result that was never
// filled in cannot pass for success.
struct CliRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Builds a new app and new streams for each call, so options and text from one run cannot reach
// the next one in the same test. The arguments come by value because the program name is put in
// front of them as argv[0].
CliRun RunCommand(std::vector<std::string> arguments) {
    std::ostringstream out;
    std::ostringstream err;
    cli::CliContext context{out, err};
    CLI::App app{"test", "halvane-cli"};
    app.require_subcommand(1);
    cli::AddTranslateCommands(app, context);
    arguments.insert(arguments.begin(), "halvane-cli");
    // argv only borrows the characters of the strings in arguments. The insert has to come first,
    // since it moves the strings, and arguments must stay untouched until RunCli returns.
    std::vector<const char*> argv;
    for (const auto& a : arguments) {
        argv.push_back(a.c_str());
    }
    CliRun run;
    run.exitCode = cli::RunCli(app, static_cast<int>(argv.size()), argv.data(), context);
    run.out = out.str();
    run.err = err.str();
    return run;
}

// Each record is a time stamp, left empty here, then the raw values and the standard deviations.
// The second value goes 60, 125, 250 and back to 200, so the last record lies past the deepest
// point; the default cast in the convert test depends on that.
const std::vector<LoggedRecord> kCast = {{{}, {15001, 60, 1234}, {}},
                                         {{}, {15000, 125, 1230}, {}},
                                         {{}, {14990, 250, 1200}, {}},
                                         {{}, {14995, 200, 1210}, {}}};

class TranslateCommands : public ::testing::Test {
protected:
    // Writes the binary file and its HDR companion side by side, because a translation reads both.
    // The path is returned as text so that a test can pass it as an argument and also look for it
    // in messages.
    std::string Put(const LoggedFileDescription& d, const std::string& name) {
        const auto generated = GenerateLoggedFile(d, kCast);
        test::WriteFileBytes(dir / name, generated.binary);
        test::WriteFileBytes(ReplaceExtensionAfterFirstDot(dir / name, "HDR"), generated.hdr);
        return (dir / name).string();
    }
    test::TempFolder dir;
};

TEST_F(TranslateCommands, TranslatesSeveralFilesIntoPartsAndSaysWhatItWrote) {
    const std::string a = Put(SoundVelocityProbeDescription(), "A.bin");
    const std::string b = Put(SoundVelocityProbeDescription(), "B.bin");
    // Four records at three lines a part make two parts, .000 with three records and .001 with
    // one, while the message counts all four for the input.
    const CliRun run = RunCommand({"translate", a, b, "--lines", "3"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, a + ": 4 records written to " + (dir / "A.000").string() + " " +
                           (dir / "A.001").string() + "\n" + b + ": 4 records written to " +
                           (dir / "B.000").string() + " " + (dir / "B.001").string() + "\n");
    EXPECT_EQ(test::SplitCrLf(DataLines(test::ReadFileBytes(dir / "B.001"))).size(), 1u);
}

TEST_F(TranslateCommands, ExistingOutputIsKeptUnlessYesIsGiven) {
    const std::string a = Put(SoundVelocityProbeDescription(), "A.bin");
    test::WriteFileBytes(dir / "A.000", "keep me");
    CliRun run = RunCommand({"translate", a});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, a + ": " + (dir / "A.000").string() +
                           " exists and was not replaced (use --yes to replace it)\n");
    EXPECT_EQ(test::ReadFileBytes(dir / "A.000"), "keep me");

    run = RunCommand({"translate", a, "--yes"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(test::SplitCrLf(DataLines(test::ReadFileBytes(dir / "A.000"))).size(), 4u);
}

TEST_F(TranslateCommands, StartTimeOptionAnswersAMissingTimeStamp) {
    LoggedFileDescription d = SoundVelocityProbeDescription();
    // The bytes are day, month, year, hour, minute and second, and no month has a day 99.
    d.timeStamp = {99, 1, 1, 0, 0, 0};
    const std::string a = Put(d, "A.bin");
    CliRun run = RunCommand({"translate", a, "--start-time", "05/06/2026 07:08:09"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // 24 characters cover 19 of date and time, 4 of milliseconds and the tab.
    EXPECT_EQ(DataLines(test::ReadFileBytes(dir / "A.000")).substr(0, 24), "05/06/2026 07:08:09.000\t");

    // Without the option the lack of a start time is reported on the error stream and the run
    // still succeeds. --yes is needed because the first run left A.000 behind.
    run = RunCommand({"translate", a, "--yes"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.err.find("has no valid start time"), std::string::npos);

    // The text has the right shape, but February has no day 31. The code is 2 although A.000
    // exists and --yes is absent, which on its own gives 1.
    run = RunCommand({"translate", a, "--start-time", "31/02/2026 07:08:09"});
    EXPECT_EQ(run.exitCode, 2);
}

TEST_F(TranslateCommands, FailedTranslationReportsTheReason) {
    LoggedFileDescription d = SoundVelocityProbeDescription();
    d.modules[0].gain = {0, 1, 1};
    const std::string a = Put(d, "A.bin");
    const CliRun run = RunCommand({"translate", a});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("Error: " + a + ": Channel 1 has a gain of zero"), std::string::npos);
    EXPECT_EQ(RunCommand({"translate", (dir / "missing.bin").string()}).exitCode, 1);
}

TEST_F(TranslateCommands, TextFromAHostileHeaderFileIsPrintedEscaped) {
    LoggedFileDescription d = SoundVelocityProbeDescription();
    // The text holds an ESC sequence that sets a terminal's title, ended by BEL, and one that
    // clears the screen. It is no calibration, so the translation fails and quotes it in the
    // message.
    d.modules[0].parameters[0].userCalibration = "\x1b]0;PWNED\a\x1b[2J";
    const std::string a = Put(d, "A.bin");
    const CliRun run = RunCommand({"translate", a});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find('\a'), std::string::npos);
    EXPECT_NE(run.err.find("(\"\\x1B]0;PWNED\\x07\\x1B[2J\")"), std::string::npos) << run.err;
}

TEST_F(TranslateCommands, SpecialFilesAreRefusedAtOnceAndNamed) {
    std::filesystem::create_directory(dir / "dir.bin");
    const std::string directory = (dir / "dir.bin").string();
    CliRun run = RunCommand({"translate", directory});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("Cannot open \"" + directory + "\": it is a directory"), std::string::npos)
        << run.err;
#ifndef _WIN32
    // A FIFO as the binary file, then as the HDR file beside a good binary file.
    test::MakeFifo(dir / "F.bin");
    const std::string good = Put(SoundVelocityProbeDescription(), "G.bin");
    // Put has written a regular G.HDR, and a FIFO cannot be made under a name that is taken.
    std::filesystem::remove(dir / "G.HDR");
    test::MakeFifo(dir / "G.HDR");
    // Each pair holds the argument of the command and the path that the error must name. They
    // differ in the second pair, where the binary file is good and its HDR file is the FIFO.
    for (const auto& [input, fifo] :
         {std::pair{(dir / "F.bin").string(), dir / "F.bin"}, std::pair{good, dir / "G.HDR"}}) {
        // Opening a FIFO for reading normally blocks until a writer opens it, which would hang the
        // command. The second result tells whether that happened.
        const auto [translated, waitedOnFifo] = test::RunBesideFifo(fifo, [&] {
            return RunCommand({"translate", input});
        });
        EXPECT_FALSE(waitedOnFifo) << input;
        EXPECT_EQ(translated.exitCode, 1);
        EXPECT_NE(
            translated.err.find("\"" + fifo.string() + "\": it is a FIFO (named pipe), not a regular file"),
            std::string::npos)
            << translated.err;
    }
    const auto [converted, waitedOnFifo] = test::RunBesideFifo(dir / "F.bin", [&] {
        return RunCommand({"convert", (dir / "F.bin").string(), "--format", "hypack"});
    });
    EXPECT_FALSE(waitedOnFifo);
    EXPECT_EQ(converted.exitCode, 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "F.vel"));
#endif
}

TEST_F(TranslateCommands, ConvertOfAFileWithoutDataFailsAndWritesNothing) {
    const std::string empty = (dir / "empty.000").string();
    test::WriteFileBytes(empty, "");
    const CliRun run = RunCommand({"convert", empty, "--format", "neptune"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "Error: \"" + empty + "\": the file is empty\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "empty.asvp"));
}

TEST_F(TranslateCommands, ConvertWritesTheChosenFormatWithItsDefaults) {
    const std::string a = Put(SoundVelocityProbeDescription(), "A.bin");
    // convert reads the translated text and not the binary file, so the rest of the test means
    // nothing if this step fails.
    ASSERT_EQ(RunCommand({"translate", a}).exitCode, 0);
    const std::string translated = (dir / "A.000").string();

    CliRun run = RunCommand({"convert", translated, "--format", "hypack"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Three of the four records: the default cast ends at the deepest one, raw 250, and drops the
    // 200 after it. Depths get one decimal, so raw 125 is 1.25 and is written as 1.3.
    EXPECT_EQ(run.out, translated + ": 3 records written to " + (dir / "A.vel").string() + "\n");
    EXPECT_EQ(test::ReadFileBytes(dir / "A.vel"), "FTP NEW 2\r\n0.6 1500.1\r\n1.3 1500.0\r\n2.5 1499.0\r\n");

    const std::string out = (dir / "all.txt").string();
    run = RunCommand({"convert", translated, "--format", "simplified-reson", "--cast", "all", "--out", out});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(test::SplitCrLf(test::ReadFileBytes(out)).size(), 4u);

    run = RunCommand(
        {"convert", translated, "--format", "neptune", "--latitude", "-33.25", "--longitude", "151.5"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The position is written as it was given, and 202612131030 is the start 13/12/2026 10:30 as
    // year, month, day, hour and minute.
    EXPECT_NE(test::ReadFileBytes(dir / "A.asvp").find(" -33.25 151.5 1000 202612131030 "),
              std::string::npos);

    run = RunCommand({"convert", translated, "--format", "hypack"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("exists and was not replaced"), std::string::npos);

    // Values that an option does not accept give 2, the code for a wrong command line; 1 is for
    // work that failed.
    EXPECT_EQ(RunCommand({"convert", translated, "--format", "csv"}).exitCode, 2);
    EXPECT_EQ(RunCommand({"convert", translated, "--format", "reson", "--cast-start", "deep"}).exitCode, 2);
}

} // namespace
} // namespace halvane::testing
