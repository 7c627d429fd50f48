// halvane-cli's file commands as a user runs them: special files are refused at once,
// files without data fail with a message that names them, memory stays bounded on a huge
// line, and text from a hostile header file reaches the terminal escaped.

#include <sys/resource.h>
#include <sys/stat.h>

#include <fstream>

#include <gtest/gtest.h>

#include "e2e_processes.h"
#include "translate/logged_file_generator.h"

namespace halvane::e2e {
namespace {

void Write(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Gives the same bytes on each run, as the seed is fixed. The unsigned arithmetic wraps modulo
// 2^32, and the top byte is taken because the low bits of such a generator repeat quickly. The
// first state is 87628868, whose top byte is 5.
std::string RandomBytes(std::size_t size) {
    std::string bytes(size, '\0');
    std::uint32_t state = 12345;
    for (char& c : bytes) {
        state = state * 1664525u + 1013904223u;
        c = static_cast<char>(state >> 24);
    }
    return bytes;
}

// A FIFO without a writer or a device never ends: a command that opened one to read would
// still be waiting at its limit.
TEST(FileCommands, SpecialFilesAreRefusedWithoutBeingRead) {
    TempFolder dir;
    // Mode 0600 lets the owner read and write the FIFO, so a refusal comes from the kind of file
    // and not from its permissions.
    ASSERT_EQ(::mkfifo((dir / "f.000").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((dir / "g.bin").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "d.bin");
    const std::string fifo = (dir / "f.000").string();
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"show", fifo}, "\"" + fifo + "\": it is a FIFO (named pipe), not a regular file"},
        {{"show", "/dev/zero"}, "\"/dev/zero\": it is a device, not a regular file"},
        {{"convert", fifo, "--format", "hypack"}, "\"" + fifo + "\": it is a FIFO"},
        {{"convert", "/dev/zero", "--format", "neptune"}, "\"/dev/zero\": it is a device"},
        {{"translate", (dir / "g.bin").string()}, "\"" + (dir / "g.bin").string() + "\": it is a FIFO"},
        {{"translate", (dir / "d.bin").string()}, "\"" + (dir / "d.bin").string() + "\": it is a directory"},
    };
    for (const auto& c : cases) {
        const CliResult run = RunCli(c.arguments, dir.Path(), 30s);
        EXPECT_FALSE(run.timedOut) << c.arguments[0] << ' ' << c.arguments[1];
        EXPECT_EQ(run.exitCode, 1);
        // The message is searched for inside the error output, so a case may give only its
        // beginning, as the convert and translate cases do.
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

TEST(FileCommands, FilesWithoutDataFailAndConvertWritesNothing) {
    TempFolder dir;
    Write(dir / "empty.000", "");
    Write(dir / "random.000", RandomBytes(64 << 10));
    // A data file of an instrument the program does not know: no channels.
    Write(dir / "LOG00001.TXT", "Now: 15/03/2024 10:00:00\r\nBattery Level: 12.5V\r\nVeskLog: S/N 1\r\n"
                                "Site info: A\r\nCalibrated: 01/02/2023\r\nLatitude: 50\r\nMode: M2\r\n"
                                "Tare: 0\r\nPressure units: m\r\n1\t2\t3\r\n");
    for (const std::string name : {"empty.000", "random.000", "LOG00001.TXT"}) {
        const std::string file = (dir / name).string();
        const CliResult shown = RunCli({"show", file}, dir.Path(), 20s);
        EXPECT_EQ(shown.exitCode, 1) << name;
        // The full path must follow "Error: ", so a general failure that does not name the file
        // would not pass.
        EXPECT_NE(shown.err.find("Error: \"" + file + "\": "), std::string::npos) << shown.err;
        const CliResult converted = RunCli({"convert", file, "--format", "neptune"}, dir.Path(), 20s);
        EXPECT_EQ(converted.exitCode, 1) << name;
        EXPECT_NE(converted.err.find("Error: \"" + file + "\": "), std::string::npos) << converted.err;
    }
    // Goes through the folder instead of testing one expected name, so an .asvp file under any
    // base name is noticed. Subfolders are not searched.
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        EXPECT_NE(entry.path().extension(), ".asvp") << entry.path();
    }
}

TEST(FileCommands, AHugeLineKeepsMemoryBounded) {
    TempFolder dir;
    constexpr std::size_t kSize = 100u << 20;
    {
        std::ofstream out(dir / "oneline.000", std::ios::binary);
        const std::string block(1 << 20, 'x');
        // Writes 100 blocks of 1 MiB, 104857600 bytes in all, without a line break anywhere, so
        // the file is a single unfinished line. Writing by blocks spares the test from holding the
        // line itself.
        for (std::size_t written = 0; written < kSize; written += block.size()) {
            out << block;
        }
    }
    const std::string file = (dir / "oneline.000").string();
    for (const std::string command : {"show", "convert"}) {
        std::vector<std::string> arguments = {command, file};
        if (command == "convert") {
            arguments.insert(arguments.end(), {"--format", "reson"});
        }
        const CliResult run = RunCli(arguments, dir.Path(), 60s);
        EXPECT_EQ(run.exitCode, 1) << command;
        EXPECT_NE(run.err.find("not a data file"), std::string::npos) << run.err;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "oneline.log"));
    // Largest resident size of any program this test ran, in kilobytes.
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    // RUSAGE_CHILDREN counts children that have ended and been waited for, which RunCli has done
    // by now. The figure is the largest single child, not a sum, and includes children of tests
    // run earlier in the same process. The bound is 81920 KB, or 80 MiB: below the 100 MiB line,
    // so a command that kept the whole line in memory would exceed it.
    EXPECT_LT(usage.ru_maxrss, 80 * 1024) << "memory grows with the line";
}

TEST(FileCommands, EscapesInAHostileHeaderFileArePrintedEscaped) {
    TempFolder dir;
    LoggedFileDescription d;
    GeneratedModule m;
    m.address = 12;
    // The units text holds two terminal sequences: ESC ]0; up to the BEL (\a) sets the window
    // title, and ESC [2J clears the screen. Printed raw, they would act on the user's terminal.
    m.parameters = {{"SOUND VELOCITY", "M/SEC", 1, "\x1b]0;PWNED\a\x1b[2J"}};
    d.modules = {m};
    const GeneratedLoggedFile file = GenerateLoggedFile(d, {});
    Write(dir / "A.bin", file.binary);
    // The header shares the base name A with the data file; the command below is given only the
    // .bin path.
    Write(dir / "A.HDR", file.hdr);
    const CliResult run = RunCli({"translate", (dir / "A.bin").string()}, dir.Path(), 20s);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << run.err;
    // Needed beside the check above, which would also pass if the text were dropped altogether.
    // Each control byte must appear as \x and two uppercase hex digits, ESC as \x1B and BEL as
    // \x07, with the printable characters between them unchanged.
    EXPECT_NE(run.err.find("\\x1B]0;PWNED\\x07\\x1B[2J"), std::string::npos) << run.err;
}

} // namespace
} // namespace halvane::e2e
