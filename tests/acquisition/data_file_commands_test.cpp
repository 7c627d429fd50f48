/*
 * Runs the "show" command inside the test process and checks its exit code, its output and its
 * error text. The fixture writes a small compact file with one unreadable line, which the table
 * and JSON tests read in their two forms. The other tests bring their own input: missing, empty,
 * random or oversized files, special files, and text with terminal control characters. Messages
 * are compared with the file's full path, so each test builds its paths from the temporary folder.
 */
#include "cli/data_file_commands.h"

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/crlf_lines.h"
#include "support/file_bytes.h"
#include "support/special_files.h"
#include "support/temp_folder.h"

namespace halvane::cli {
namespace {

struct CliRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Builds a new app for each call, so no parsed option carries over to the next run. argv borrows
// the characters of the arguments, which therefore have to live until RunCli returns. The program
// and command names are put in front, so callers pass just what follows "show".
CliRun Show(const std::vector<std::string>& arguments) {
    std::ostringstream out;
    std::ostringstream err;
    CliContext context{out, err};
    CLI::App app{"test", "halvane-cli"};
    app.require_subcommand(1);
    AddDataFileCommands(app, context);
    std::vector<const char*> argv = {"halvane-cli", "show"};
    for (const auto& argument : arguments) {
        argv.push_back(argument.c_str());
    }
    CliRun run;
    run.exitCode = RunCli(app, static_cast<int>(argv.size()), argv.data(), context);
    run.out = out.str();
    run.err = err.str();
    return run;
}

class ShowCommandTest : public ::testing::Test {
protected:
    ShowCommandTest() {
        path = (dir / "svp.txt").string();
        test::WriteFileBytes(
            path, test::JoinCrLf({"Now: 15/03/2024 10:00:00", "Battery Level: 12.5V", "VeskSVP: S/N 5678",
                                  "Site info: Quay \xb0", "Calibrated: 01/02/2023", "Latitude: 50",
                                  "Mode: M2", "Tare: 0", "Pressure units: m", "1\t15\t1500", "bad \"line\"",
                                  "2\t14\t1490.50"}));
    }
    test::TempFolder dir;
    std::string path;
};

TEST_F(ShowCommandTest, TableListsChannelsSamplesAndProblemLines) {
    const CliRun run = Show({path});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("Instrument: VeskSVP, S/N 5678\n"), std::string::npos);
    EXPECT_NE(run.out.find("Samples read: 2, kept: 2\n"), std::string::npos);
    EXPECT_NE(run.out.find("Date\tTime\tPRESSURE [m]\tTEMPERATURE [C]\tSOUND VELOCITY [M/SEC]\n"),
              std::string::npos);
    EXPECT_NE(run.out.find("15/03/2024\t10:00:00.000\t1\t15\t1500\n"), std::string::npos);
    // Mode M2 means 500 ms between samples. The second sample is one step after the first although
    // a bad line lies between them, because a skipped line takes no time. The value 1490.50 loses
    // its last zero.
    EXPECT_NE(run.out.find("15/03/2024\t10:00:00.500\t2\t14\t1490.5\n"), std::string::npos);
    EXPECT_EQ(run.err, "line 11: Invalid Data Format (data line cannot be read; skipped)\n");
}

TEST_F(ShowCommandTest, JsonCarriesTheSameContent) {
    const CliRun run = Show({path, "--json"});
    EXPECT_EQ(run.exitCode, 0);
    // With --json the problem line is part of the document, so nothing goes to the error stream.
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find("\"format\": \"compact\""), std::string::npos);
    EXPECT_NE(run.out.find("{\"slot\": 2, \"name\": \"SOUND VELOCITY\", \"unit\": \"M/SEC\"}"),
              std::string::npos);
    EXPECT_NE(
        run.out.find("{\"date\": \"15/03/2024\", \"time\": \"10:00:00.500\", \"values\": [\"2\", \"14\", "
                     "\"1490.5\"]}"),
        std::string::npos);
    EXPECT_NE(
        run.out.find("{\"line\": 11, \"issue\": \"InvalidDataLine\", \"status\": \"Invalid Data Format\""),
        std::string::npos);
    EXPECT_NE(run.out.find("\"status\": \"Invalid Data Format\",\n"), std::string::npos);
}

TEST_F(ShowCommandTest, MissingFileFailsWithItsNameAndReason) {
    const std::string missing = (dir / "none.000").string();
    const CliRun run = Show({missing});
    EXPECT_EQ(run.exitCode, kExitFailure);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "Error: Cannot open \"" + missing + "\": No such file or directory\n");
}

TEST_F(ShowCommandTest, FileWithoutUsableDataFailsSayingWhatIsWrong) {
    std::string random(4096, '\0');
    for (std::size_t i = 0; i < random.size(); ++i) {
        // Gives the same bytes in every run, starting 13, 151. As 251 is prime and does not divide
        // 7919, each value from 0 to 250 turns up within 251 bytes, line ends and NUL among them.
        random[i] = static_cast<char>((i * 7919 + 13) % 251);
    }
    const struct {
        std::string name;
        std::string content;
        std::string reason;
        // Whether the channel table is still printed: true where the header defined channels and
        // just the data lines are absent or unreadable.
        bool table;
    } cases[] = {
        {"empty.000", "", "the file is empty", false},
        {"random.000", random, "not a data file: line ", false},
        // Longer than the line limit: cut there, and the rest is skipped unread.
        {"oneline.000", std::string((16u << 20) + 4096, 'x'), "not a data file: line 1: header value", false},
        {"vesk.txt",
         test::JoinCrLf({"Now: 15/03/2024 10:00:00", "Battery Level: 12.5V", "VeskLog: S/N 1", "Site info: A",
                         "Calibrated: 01/02/2023", "Latitude: 50", "Mode: M2", "Tare: 0", "Pressure units: m",
                         "1\t2\t3"}),
         "not a data file: its header defines no channels", false},
        {"headeronly.txt",
         test::JoinCrLf({"Now: 15/03/2024 10:00:00", "Battery Level: 12.5V", "VeskSVP: S/N 1", "Site info: A",
                         "Calibrated: 01/02/2023", "Latitude: 50", "Mode: M2", "Tare: 0",
                         "Pressure units: m"}),
         "no data lines after the header", true},
        {"garbled.txt",
         test::JoinCrLf({"Now: 15/03/2024 10:00:00", "Battery Level: 12.5V", "VeskSVP: S/N 1", "Site info: A",
                         "Calibrated: 01/02/2023", "Latitude: 50", "Mode: M2", "Tare: 0", "Pressure units: m",
                         "a\tb", "c"}),
         "none of its 2 data lines can be read", true},
    };
    for (const auto& c : cases) {
        const std::string file = (dir / c.name).string();
        test::WriteFileBytes(file, c.content);
        const CliRun run = Show({file});
        EXPECT_EQ(run.exitCode, kExitFailure) << c.name;
        // The reason is matched as a beginning, so "line " fits whichever line the random bytes
        // fail on.
        EXPECT_NE(run.err.find("Error: \"" + file + "\": " + c.reason), std::string::npos) << run.err;
        EXPECT_EQ(run.out.find("Channels:") != std::string::npos, c.table) << c.name;
    }
}

#ifndef _WIN32
TEST_F(ShowCommandTest, FifosDevicesAndDirectoriesAreRefusedAtOnce) {
    test::MakeFifo(dir / "f.000");
    std::filesystem::create_directory(dir / "d.000");
    const struct {
        std::string file;
        std::string reason;
    } cases[] = {{(dir / "f.000").string(), "it is a FIFO (named pipe), not a regular file"},
                 {"/dev/zero", "it is a device, not a regular file"},
                 {(dir / "d.000").string(), "it is a directory"}};
    for (const auto& c : cases) {
        // Opening a FIFO for reading normally blocks until a writer comes. The helper reports such
        // a wait, so a command that opened the file before looking at its type would be noticed.
        const auto [run, waitedOnFifo] = test::RunBesideFifo(dir / "f.000", [&] { return Show({c.file}); });
        EXPECT_FALSE(waitedOnFifo) << c.file;
        EXPECT_EQ(run.exitCode, kExitFailure);
        EXPECT_EQ(run.err, "Error: Cannot open \"" + c.file + "\": " + c.reason + "\n");
    }
}
#endif

TEST_F(ShowCommandTest, TextFromTheFileIsPrintedWithControlsEscaped) {
    const std::string hostile = (dir / "hostile.000").string();
    test::WriteFileBytes(hostile, test::JoinCrLf({"Previous File Location :\t0", "External PSU Voltage :\t12",
                                                  "Date / Time\tPRES\x1b]0;PWNED\a;dBar\x1b[2J\t",
                                                  "15/03/2024 10:00:00\t1\x1b[31m\t"}));
    const CliRun run = Show({hostile});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
    EXPECT_EQ(run.out.find('\a'), std::string::npos);
    // The first semicolon of the title splits name from unit: the name ends in "]0" and the unit
    // begins with "PWNED". Both halves must come out with ESC and BEL spelled as \x1B and \x07.
    EXPECT_NE(run.out.find("\tPRES\\x1B]0 [PWNED\\x07;dBar\\x1B[2J]\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\t1\\x1B[31m\n"), std::string::npos) << run.out;
}

// The empty list still passes "show" itself, so it is the file argument that the parser misses.
TEST_F(ShowCommandTest, MissingArgumentIsAUsageError) {
    EXPECT_EQ(Show({}).exitCode, kExitUsage);
}

} // namespace
} // namespace halvane::cli
