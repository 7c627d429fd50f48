// halvane-cli's files, upload and erase against halvane-sim on a pseudo-terminal: the
// files come through lrzsz's sz and our receiver, family-A files are translated.

#include "sim_process.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace halvane::e2e {
namespace {

namespace fs = std::filesystem;
using sim::testing::SimProcess;
using ::testing::HasSubstr;
using ::testing::Not;

// exitCode stays -1 unless the program ended by itself, so a crash or an overrun cannot be
// mistaken for one of the statuses the tests expect.
struct CliRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// A program folder of its own for each test, removed afterwards.
class ProgramHome {
public:
    // The counter separates homes made within one process, the clock reading those of different
    // processes.
    ProgramHome() {
        static std::atomic<int> counter{0};
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        // One level down, so that anything escaping the program folder would still land
        // in a folder we look at.
        outer_ = fs::temp_directory_path() /
                 ("halvane-upload-e2e-" + std::to_string(stamp) + "-" + std::to_string(counter++));
        path_ = outer_ / "home";
        fs::create_directories(path_);
    }
    // Takes the error code version because a destructor must not throw; a folder that cannot be
    // removed does not fail the test.
    ~ProgramHome() {
        std::error_code ec;
        fs::remove_all(outer_, ec);
    }
    // A copy would own the same folder, and whichever object went first would delete it under the
    // other.
    ProgramHome(const ProgramHome&) = delete;
    ProgramHome& operator=(const ProgramHome&) = delete;
    const fs::path& Path() const { return path_; }
    const fs::path& Outer() const { return outer_; }

private:
    fs::path outer_;
    fs::path path_;
};

// Runs halvane-cli with its program folder in `home`; killed when it overruns.
CliRun RunCli(const ProgramHome& home, const std::vector<std::string>& arguments, int timeoutMs = 120000) {
    QStringList list;
    for (const auto& argument : arguments) {
        list << QString::fromStdString(argument);
    }
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HALVANE_HOME", QString::fromStdString(home.Path().string()));
    // The rest of the environment is inherited, so a port list set on the developer's machine is
    // taken out to keep it from reaching the program.
    environment.remove("HALVANE_PORTS");
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(HALVANE_CLI_PATH), list);
    CliRun run;
    // waitForFinished is also false when the program could not be started, so a failed start, an
    // overrun and a crash all end here, with the reason left in err.
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        // kill only sends the signal; this short wait lets the process end before its remaining
        // error output is read.
        process.waitForFinished(2000);
        run.err = "halvane-cli did not finish: " + process.readAllStandardError().toStdString();
        return run;
    }
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    return run;
}

// Binary mode keeps each CR LF and every data byte as stored, so the size of the string is the
// size of the file. A file that cannot be opened gives an empty string.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Lists regular files only, as sorted paths relative to root, so one comparison with a set shows
// both missing and surplus files. A root that does not exist throws, which is why callers first
// check that DayFolder found something.
std::set<std::string> FilesBelow(const fs::path& root) {
    std::set<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (e.is_regular_file()) {
            files.insert(fs::relative(e.path(), root).generic_string());
        }
    }
    return files;
}

// The size column of row `number` of a "files" listing.
std::string ListedSize(const std::string& listing, int number) {
    std::istringstream in(listing);
    std::string line;
    // The space after the number keeps row 1 from matching row 10. A row that is not found gives
    // an empty string, which no number turned into text can equal.
    const std::string start = std::to_string(number) + " ";
    while (std::getline(in, line)) {
        if (line.rfind(start, 0) == 0) {
            std::istringstream fields(line);
            std::string no, name, size;
            fields >> no >> name >> size;
            return size;
        }
    }
    return {};
}

// Takes the rest of the line, so a folder name with spaces survives. The result is empty when
// nothing was reported as saved.
std::string DayFolder(const std::string& out) {
    std::smatch m;
    static const std::regex saved("Data Saved in ([^\n]+)");
    return std::regex_search(out, m, saved) ? m[1].str() : std::string();
}

std::vector<std::string> Port(const SimProcess& sim) {
    return {"--port", sim.PortPath(), "--baud", "115200"};
}

// command is a copy that grows by the second list: {"files"} with Port(sim) becomes files --port,
// the path, --baud 115200.
std::vector<std::string> Args(std::vector<std::string> command, const std::vector<std::string>& more) {
    command.insert(command.end(), more.begin(), more.end());
    return command;
}

// One simulator and one home serve all the steps, and their order counts: the later uploads need
// the files of the first, and erasing comes last because it takes away what they read.
TEST(UploadEndToEnd, FamilyAFilesAreReceivedTranslatedKeptOrReplacedAndErased) {
    // Of the four entries, the first is an ordinary file, the second has a name that climbs out of
    // its folder, the third is empty and the fourth is ordinary again.
    SimProcess sim({HALVANE_SIM_PATH, "--family", "A", "--baud", "115200", "--logger-files", "4",
                    "--logger-file-name", "FILE0001", "--logger-file-name", "../../EVIL",
                    "--empty-logger-file", "3"});
    ASSERT_FALSE(sim.PortPath().empty());
    ProgramHome home;

    const CliRun files = RunCli(home, Args({"files"}, Port(sim)));
    ASSERT_EQ(files.exitCode, 0) << files.err;
    EXPECT_THAT(files.out, HasSubstr("File table: 4 files"));
    EXPECT_THAT(files.out, HasSubstr("../../EVIL"));
    EXPECT_EQ(ListedSize(files.out, 3), "0");
    EXPECT_THAT(files.out, HasSubstr("Memory Fitted: "));

    // The hostile entry is refused (status 1), the empty one skipped, the others received
    // with their header and translated.
    const CliRun upload = RunCli(home, Args({"upload", "--all", "--prefix", "SITE"}, Port(sim)));
    // One refused entry is enough for status 1, although both ordinary files have arrived. Hence
    // EXPECT and not ASSERT: the received files are still examined.
    EXPECT_EQ(upload.exitCode, 1) << upload.out << upload.err;
    EXPECT_THAT(upload.out, HasSubstr("FILE0003: skipped, the file is empty"));
    EXPECT_THAT(upload.err, HasSubstr("\"../../EVIL\" not uploaded: the name holds a path separator"));
    const fs::path day = DayFolder(upload.out);
    ASSERT_FALSE(day.empty()) << upload.out;
    EXPECT_EQ(day.parent_path().parent_path(), home.Path() / "Data");
    // The prefix replaces the letters and the number stays, so FILE0001 becomes SITE0001. The
    // numbers 2 and 3 are absent, so neither the refused nor the skipped entry left a file.
    EXPECT_EQ(FilesBelow(day), (std::set<std::string>{"SITE0001.000", "SITE0001.BIN", "SITE0001.HDR",
                                                      "SITE0004.000", "SITE0004.BIN", "SITE0004.HDR"}));
    // Counted from the folder above the home: "../../EVIL" taken from the data folder would end up
    // exactly there, out of reach of the check on the day folder.
    EXPECT_EQ(FilesBelow(home.Outer()).size(), 7u); // those six and the settings file
    const std::string bin1 = ReadBytes(day / "SITE0001.BIN");
    // The listing came from the instrument before the upload, so equal sizes mean that the
    // transfer neither lost bytes nor added padding.
    EXPECT_EQ(std::to_string(bin1.size()), ListedSize(files.out, 1));
    EXPECT_EQ(std::to_string(ReadBytes(day / "SITE0004.BIN").size()), ListedSize(files.out, 4));
    const std::string text = ReadBytes(day / "SITE0001.000");
    EXPECT_THAT(text, HasSubstr("Model Name :\t"));
    EXPECT_THAT(text, HasSubstr("File Name :\tFILE0001"));
    EXPECT_THAT(upload.out, HasSubstr("FILE0001: translated "));
    EXPECT_THAT(ReadBytes(day / "SITE0001.HDR"),
                ::testing::StartsWith("File Number\r\n0\r\n\r\nModel Name\r\n"));

    // Without --yes-to-all an existing file stays as it is.
    std::ofstream(day / "SITE0001.BIN", std::ios::binary) << "LOCAL";
    // "LOCAL" is already on disk, since the unnamed stream closes at the end of its own statement.
    // Keeping the existing file is no failure, so the status is 0.
    const CliRun kept = RunCli(home, Args({"upload", "--files", "1", "--prefix", "SITE"}, Port(sim)));
    EXPECT_EQ(kept.exitCode, 0) << kept.out << kept.err;
    EXPECT_THAT(kept.out, HasSubstr("exists; not replaced"));
    EXPECT_EQ(ReadBytes(day / "SITE0001.BIN"), "LOCAL");

    const CliRun replaced =
        RunCli(home, Args({"upload", "--files", "1", "--prefix", "SITE", "--yes-to-all"}, Port(sim)));
    EXPECT_EQ(replaced.exitCode, 0) << replaced.out << replaced.err;
    // Compared inside EXPECT_TRUE so that a mismatch does not print two whole binary files.
    EXPECT_TRUE(ReadBytes(day / "SITE0001.BIN") == bin1);

    const CliRun refused = RunCli(home, Args({"erase"}, Port(sim)));
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_THAT(refused.err, HasSubstr("--yes"));

    const CliRun erased = RunCli(home, Args({"erase", "--yes"}, Port(sim)));
    EXPECT_EQ(erased.exitCode, 0) << erased.out << erased.err;
    EXPECT_THAT(erased.out, HasSubstr("Memory erased"));

    // Asks the instrument again with a new connection instead of relying on the message that erase
    // printed.
    const CliRun empty = RunCli(home, Args({"files"}, Port(sim)));
    EXPECT_EQ(empty.exitCode, 0) << empty.err;
    EXPECT_THAT(empty.out, HasSubstr("File table: empty"));
    EXPECT_THAT(empty.out, Not(HasSubstr("FILE0001")));
}

TEST(UploadEndToEnd, CompactSeriesFilesAreReceivedByName) {
    SimProcess sim({HALVANE_SIM_PATH, "--family", "B", "--logger-files", "2"});
    ASSERT_FALSE(sim.PortPath().empty());
    ProgramHome home;

    const CliRun upload = RunCli(home, Args({"upload", "--all"}, Port(sim)));
    ASSERT_EQ(upload.exitCode, 0) << upload.out << upload.err;
    const fs::path day = DayFolder(upload.out);
    ASSERT_FALSE(day.empty()) << upload.out;
    EXPECT_EQ(FilesBelow(day), (std::set<std::string>{"FILE0001.TXT", "FILE0002.TXT"}));
    std::smatch m;
    // m keeps iterators into the searched string, so that string needs a name and has to live
    // until m[1] has been read.
    const std::string out = upload.out;
    ASSERT_TRUE(std::regex_search(out, m, std::regex("LOG00002.TXT: received ([0-9]+) bytes")));
    EXPECT_EQ(std::to_string(ReadBytes(day / "FILE0002.TXT").size()), m[1].str());
    // Rules out that the sizes above agree merely because both are 0.
    EXPECT_GT(ReadBytes(day / "FILE0002.TXT").size(), 0u);
    EXPECT_THAT(upload.out, Not(HasSubstr("translated")));
}

// No simulator is started: each command line is wrong in itself and must end with status 2, so
// /dev/null will do as the port and 10 s as the limit.
TEST(UploadEndToEnd, UploadWithoutAChoiceOfFilesIsAUsageError) {
    ProgramHome home;
    const CliRun run = RunCli(home, {"upload", "--port", "/dev/null"}, 10000);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_THAT(run.err, HasSubstr("--files 1,3 or --all"));
    const CliRun both = RunCli(home, {"upload", "--all", "--files", "1", "--port", "/dev/null"}, 10000);
    EXPECT_EQ(both.exitCode, 2);
    // The prefix becomes the start of a file name, so one with a path separator would lead out of
    // the day folder.
    const CliRun prefix = RunCli(home, {"upload", "--all", "--prefix", "../X", "--port", "/dev/null"}, 10000);
    EXPECT_EQ(prefix.exitCode, 2);
    EXPECT_THAT(prefix.err, HasSubstr("--prefix"));
}

} // namespace
} // namespace halvane::e2e
