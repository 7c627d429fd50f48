// Runs the built halvane-cli the way scripts do and checks its output against the library.
#include "cli/cli_support.h"
#include "seawater/seawater.h"

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace halvane::cli {
namespace {

// The exit code starts at -1, so a run that did not finish normally differs from success and from
// a usage error.
struct ProcessResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Starts the program directly, without a shell, so spaces, parentheses and ampersands in an
// argument such as a formula name arrive unchanged and need no quoting. The call blocks until the
// process ends or the wait runs out.
ProcessResult RunHalvaneCli(const std::vector<std::string>& arguments) {
    QStringList list;
    for (const auto& argument : arguments) {
        list << QString::fromStdString(argument);
    }
    QProcess process;
    process.start(QStringLiteral(HALVANE_CLI_PATH), list);
    ProcessResult result;
    // The wait is limited to 10 seconds so that a hanging program fails its test instead of
    // stalling the whole run. A program that cannot be started also ends up here.
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit) {
        // After the kill, a short second wait lets the process end before the QProcess object is
        // destroyed. The result goes back with exit code -1 and empty texts.
        process.kill();
        process.waitForFinished(1000);
        return result;
    }
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput().toStdString();
    result.err = process.readAllStandardError().toStdString();
    return result;
}

// Ratio between a temperature on the IPTS-68 scale and the same one on ITS-90. Cases with --ipts68
// divide by it before calling the library: 40 becomes about 39.9904.
constexpr double kT68 = 1.00024;

// The expected value is a callable, so each case states the library call that its command line
// should lead to, with the arguments in the library's order.
struct ValueCase {
    std::vector<std::string> arguments;
    std::function<double()> expected;
};

// Runs each case twice, plain and with --json, and compares the whole output. The cases also cover
// the default formula, negative values given as separate arguments, options in a different order,
// and a salinity of 0, for which 0 is expected.
TEST(SeawaterCommand, PrintsTheLibraryValueAloneInShortestForm) {
    const std::vector<ValueCase> cases = {
        {{"seawater", "sound-speed", "--temperature=40", "--ipts68", "--pressure=10000", "--salinity=40",
          "--latitude=0"},
         [] { return ChenMillero1977(40.0 / kT68, 10000.0, 40.0); }},
        {{"seawater", "sound-speed", "--temperature=12.5", "--pressure=800", "--salinity=34.5",
          "--latitude=60", "--formula=Del Grosso 1974"},
         [] { return DelGrosso1974(12.5, 800.0, 34.5, 60.0); }},
        {{"seawater", "sound-speed", "--temperature", "-2", "--pressure", "10", "--salinity", "35",
          "--latitude", "-45", "--formula", "Wilson (Simple) Oct 1960"},
         [] { return WilsonSimple1960(-2.0, 10.0, 35.0, -45.0); }},
        {{"seawater", "sound-speed", "--temperature=-2", "--pressure=10", "--salinity=0", "--latitude=0"},
         [] { return 0.0; }},
        {{"seawater", "salinity", "--temperature=15", "--ipts68", "--pressure=0", "--conductivity=42.914"},
         [] { return PracticalSalinity(15.0 / kT68, 0.0, 42.914); }},
        {{"seawater", "salinity", "--temperature=-1.5", "--pressure=2000", "--conductivity=30"},
         [] { return PracticalSalinity(-1.5, 2000.0, 30.0); }},
        {{"seawater", "conductivity", "--salinity=35", "--temperature=15", "--ipts68", "--pressure=0"},
         [] { return ConductivityFromSalinity(35.0, 15.0 / kT68, 0.0); }},
        {{"seawater", "density-anomaly", "--temperature=25", "--ipts68", "--pressure=10000", "--salinity=35"},
         [] { return DensityAnomaly(25.0 / kT68, 10000.0, 35.0); }},
        {{"seawater", "depth", "--pressure=10000", "--latitude=30"},
         [] { return UnescoDepth(10000.0, 30.0); }},
        {{"seawater", "depth", "--latitude", "-30", "--pressure", "-5"},
         [] { return UnescoDepth(-5.0, -30.0); }},
    };
    for (const auto& c : cases) {
        // The shortest text reads back to the same double, so matching it means the program
        // reached exactly the library's result; no tolerance is involved. Expected values
        // therefore need the same arithmetic, such as dividing by kT68 and not multiplying by a
        // rounded inverse.
        const std::string expected = FormatShortest(c.expected());
        const ProcessResult plain = RunHalvaneCli(c.arguments);
        // The second argument is the subcommand and labels the failure, so each case needs at
        // least two arguments.
        EXPECT_EQ(plain.exitCode, kExitOk) << c.arguments[1] << ": " << plain.err;
        EXPECT_EQ(plain.out, expected + "\n") << c.arguments[1];

        auto withJson = c.arguments;
        withJson.push_back("--json");
        const ProcessResult json = RunHalvaneCli(withJson);
        EXPECT_EQ(json.exitCode, kExitOk) << c.arguments[1] << ": " << json.err;
        EXPECT_EQ(json.out, "{\"value\": " + expected + "}\n") << c.arguments[1];
    }
}

// The comparison with the library would still pass if the library itself were wrong. This test
// ties two results to fixed numbers instead.
TEST(SeawaterCommand, ReproducesPublishedCheckValues) {
    const ProcessResult speed = RunHalvaneCli({"seawater", "sound-speed", "--temperature=40", "--ipts68",
                                               "--pressure=10000", "--salinity=40", "--latitude=0"});
    // The tolerance is half a unit of the third decimal: 1731.9954 passes, 1731.9956 does not. If
    // the run fails and prints nothing, std::stod throws and the test fails as well.
    EXPECT_NEAR(std::stod(speed.out), 1731.995, 0.0005);
    const ProcessResult depth = RunHalvaneCli({"seawater", "depth", "--pressure=10000", "--latitude=30"});
    EXPECT_NEAR(std::stod(depth.out), 9712.653, 0.0005);
}

TEST(SeawaterCommand, EveryFormulaNameSelectsItsFormula) {
    // Looping over the library's own list means a formula added there is tested here without a new
    // case.
    for (std::string_view name : kSoundVelocityFormulas) {
        const ProcessResult result =
            RunHalvaneCli({"seawater", "sound-speed", "--temperature=8", "--pressure=1500", "--salinity=35",
                           "--latitude=50", "--formula=" + std::string(name)});
        EXPECT_EQ(result.exitCode, kExitOk) << name << ": " << result.err;
        EXPECT_EQ(result.out, FormatShortest(SoundVelocity(8.0, 1500.0, 35.0, 50.0, name)) + "\n") << name;
    }
}

// Covers missing, malformed, empty, non-finite, repeated and misplaced options, as well as a
// formula name in the wrong case and an unknown subcommand. Each must give the usage status and a
// message on the error stream.
TEST(SeawaterCommand, RejectsBadCommandLinesWithStatusTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"seawater"},
        {"seawater", "depth", "--latitude=30"},
        {"seawater", "depth", "--pressure=abc", "--latitude=30"},
        {"seawater", "depth", "--pressure=", "--latitude=30"},
        {"seawater", "depth", "--pressure=nan", "--latitude=30"},
        {"seawater", "depth", "--pressure=1e999", "--latitude=30"},
        {"seawater", "depth", "--pressure=10", "--latitude=30", "--ipts68"},
        {"seawater", "depth", "--pressure=10", "--pressure=20", "--latitude=30"},
        {"seawater", "salinity", "--temperature=15", "--pressure=0"},
        {"seawater", "sound-speed", "--temperature=10", "--pressure=0", "--salinity=35", "--latitude=0",
         "--formula=del grosso 1974"},
        {"seawater", "sound-speed", "--temperature=10", "--pressure=0", "--salinity=35", "--latitude=0",
         "--formula="},
        {"seawater", "tide"},
    };
    for (const auto& arguments : cases) {
        // Rebuilds the command line for the failure messages; it stays empty for the case without
        // arguments.
        std::string line;
        for (const auto& argument : arguments) {
            line += argument + ' ';
        }
        const ProcessResult result = RunHalvaneCli(arguments);
        EXPECT_EQ(result.exitCode, kExitUsage) << line;
        // Standard output must stay empty, so a script that captures it cannot take an error text
        // for a value.
        EXPECT_TRUE(result.out.empty()) << line << "printed: " << result.out;
        EXPECT_NE(result.err.find("Error: "), std::string::npos) << line;
    }
}

TEST(SeawaterCommand, NamesTheFaultyOption) {
    const ProcessResult missing = RunHalvaneCli({"seawater", "depth", "--latitude=30"});
    EXPECT_NE(missing.err.find("--pressure"), std::string::npos) << missing.err;
    // The middle character is the letter O, not a zero. The message has to repeat the text as
    // typed, so that such a slip can be spotted.
    const ProcessResult text = RunHalvaneCli({"seawater", "depth", "--pressure=1O0", "--latitude=30"});
    EXPECT_NE(text.err.find("--pressure: '1O0' is not a number"), std::string::npos) << text.err;
}

TEST(SeawaterCommand, HelpExitsWithZero) {
    // The first element names its type because the loop deduces the list's element type from it;
    // the bare braces after it give nothing to deduce from.
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"--help"},
                                                      {"seawater", "--help"},
                                                      {"seawater", "sound-speed", "--help"}}) {
        const ProcessResult result = RunHalvaneCli(arguments);
        EXPECT_EQ(result.exitCode, kExitOk);
        EXPECT_NE(result.out.find("Usage:"), std::string::npos) << result.out;
    }
    // Help for sound-speed must also name a formula, since --formula needs the exact spelling.
    const ProcessResult formula = RunHalvaneCli({"seawater", "sound-speed", "--help"});
    EXPECT_NE(formula.out.find("Chen & Millero 1977"), std::string::npos);
}

} // namespace
} // namespace halvane::cli
