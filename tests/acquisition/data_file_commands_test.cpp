#include "cli/data_file_commands.h"

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/crlf_lines.h"
#include "support/file_bytes.h"
#include "support/temp_folder.h"

namespace halvane::cli {
namespace {

struct CliRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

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
    EXPECT_NE(run.out.find("15/03/2024\t10:00:00.500\t2\t14\t1490.5\n"), std::string::npos);
    EXPECT_EQ(run.err, "line 11: Invalid Data Format (data line cannot be read; skipped)\n");
}

TEST_F(ShowCommandTest, JsonCarriesTheSameContent) {
    const CliRun run = Show({path, "--json"});
    EXPECT_EQ(run.exitCode, 0);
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

TEST_F(ShowCommandTest, MissingArgumentIsAUsageError) {
    EXPECT_EQ(Show({}).exitCode, kExitUsage);
}

} // namespace
} // namespace halvane::cli
