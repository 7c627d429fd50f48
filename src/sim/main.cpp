// halvane-sim: a simulated family-A or family-B instrument on a pseudo-terminal. Prints
// the path of the port to open on its first line and serves it until interrupted.

#include "sim/instrument_factory.h"
#include "sim/pseudo_terminal.h"
#include "sim/pty_driver.h"

#include "app/baud_rates.h"
#include "core/date_time.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Carries a stop request from the signal handler to the driver: the handler writes to end 1 and
// the driver polls end 0, so a signal that arrives before the poll is still seen by it. It sits at
// file scope because a handler gets no argument through which to reach it.
int stopPipe[2] = {-1, -1};

// Does nothing but write, which is one of the few calls allowed inside a signal handler. The
// result is dropped on purpose: if the pipe is full, the bytes already in it will wake the driver.
extern "C" void OnStopSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(stopPipe[1], &byte, 1);
}

// Points `link` at `target`, replacing an older symbolic link but never a real file.
bool MakeLink(const std::string& link, const std::string& target, std::string& error) {
    struct stat info {};
    // lstat looks at the link itself, so a dangling link left by an earlier run is found and
    // replaced. With stat it would look absent and symlink would then fail.
    if (lstat(link.c_str(), &info) == 0) {
        if (!S_ISLNK(info.st_mode)) {
            error = link + " exists and is not a symbolic link";
            return false;
        }
        unlink(link.c_str());
    }
    if (symlink(target.c_str(), link.c_str()) != 0) {
        error = "cannot create " + link + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// Whether `program` can be run: a path that is executable, or a name found on PATH.
bool CanRun(const std::string& program) {
    // A name with a slash is taken as a path, and PATH is not searched, which is how the exec
    // functions that use PATH treat it too.
    if (program.find('/') != std::string::npos) {
        return access(program.c_str(), X_OK) == 0;
    }
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    std::size_t start = 0;
    // The last directory has no colon after it, so find returns npos and min turns that into the
    // length of the string. For "/bin:/usr/bin" (13 characters) the passes cover 0 to 4 and 5 to
    // 13, then start becomes 14 and the loop ends.
    while (start <= dirs.size()) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string candidate = dirs.substr(start, end - start) + "/" + program;
        // An empty entry is skipped, as it would otherwise give a candidate in the root directory.
        if (end > start && access(candidate.c_str(), X_OK) == 0) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

// Deletes the link only while it still points at this run's port, so one that another simulator
// has since taken over stays. readlink adds no terminating zero, hence the string built from n. It
// fails with -1 on a missing path or a real file, and then nothing is removed.
void RemoveLinkIfOurs(const std::string& link, const std::string& target) {
    char buffer[4096];
    const ssize_t n = readlink(link.c_str(), buffer, sizeof buffer - 1);
    if (n > 0 && std::string(buffer, static_cast<std::size_t>(n)) == target) {
        unlink(link.c_str());
    }
}

} // namespace

int main(int argc, char** argv) {
    using namespace halvane::sim;
    CLI::App app{"Simulated oceanographic instrument on a pseudo-terminal"};
    app.set_version_flag("--version", "halvane-sim " HALVANE_VERSION);
    // Options that need no conversion are bound straight to the recipe and keep its defaults when
    // absent. The others go through the locals below and are copied after parsing, only if they
    // were given.
    InstrumentRecipe recipe;
    std::string family;
    std::string preset;
    std::string code;
    std::string revision;
    int baud = 0;
    std::string link;
    std::string szProgram = "sz";
    bool verbose = false;
    bool nonStandard = false;
    double initialisingSeconds = 120.0;
    // A negative value means the option was not given. The checks on both silent options refuse
    // negative input, so the user cannot produce it by accident.
    int silentAfter = -1;
    double silentAfterRunSeconds = -1.0;

    app.add_option("--family", family, "Instrument family")->check(CLI::IsMember({"A", "B", "a", "b"}));
    app.add_option("--preset", preset, "Instrument preset")->check(CLI::IsMember(AllPresetNames()));
    app.add_option("--code", code, "Software code (a preset of that code is used when there is one)");
    app.add_option("--revision", revision, "Software revision letter");
    app.add_option("--baud", baud, "The instrument's line speed (19200 family A, 115200 family B)")
        ->check(CLI::IsMember(halvane::app::InstrumentBaudRates()));
    app.add_option("--logger-files", recipe.loggerFiles, "Files in the logger memory at start")
        ->check(CLI::Range(0, 500));
    app.add_option("--logger-records", recipe.loggerFileRecords,
                   "Records in each of those files (family A; sizes grow with the position otherwise)")
        ->check(CLI::Range(1, 10000000));
    app.add_option("--logger-file-name", recipe.loggerFileNames,
                   "Name of logger file 1, 2, ... in place of its own (repeat in order)");
    app.add_option("--empty-logger-file", recipe.emptyLoggerFiles, "Logger file (1-based) that holds no data")
        ->check(CLI::PositiveNumber);
    app.add_option("--seed", recipe.options.seed, "Seed of the simulated noise and faults");
    app.add_option("--link", link, "Also make a symbolic link to the port here");
    app.add_flag("--non-standard", nonStandard, "Start with option switches the PC will want to restore");
    app.add_option("--drop", recipe.options.faults.dropRate, "Probability that a byte sent is lost")
        ->check(CLI::Range(0.0, 1.0));
    app.add_option("--garble", recipe.options.faults.garbleRate, "Probability that a byte sent is damaged")
        ->check(CLI::Range(0.0, 1.0));
    app.add_option("--damage-after", recipe.options.faults.damageAfterCommands,
                   "Lose and damage bytes (--drop, --garble) only after this many command lines")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--error-rate", recipe.options.faults.errorRate, "Probability that a command is refused")
        ->check(CLI::Range(0.0, 1.0));
    app.add_option("--silent-after", silentAfter, "Fall silent after this many command lines")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--silent-after-run", silentAfterRunSeconds,
                   "Fall silent this many seconds after being told to run")
        ->check(CLI::Range(0.0, 1.0e6));
    app.add_flag("--silent", recipe.options.faults.silent, "Never answer");
    app.add_flag("--power-on-message", recipe.options.faults.powerOnMessage,
                 "Report a new power source when first spoken to");
    app.add_option("--initialise-seconds", initialisingSeconds, "How long it then initialises")
        ->check(CLI::Range(0.0, 3600.0));
    bool shortUpload = false;
    bool paddedUpload = false;
    auto* shortOption =
        app.add_flag("--short-upload", shortUpload, "Send only the first half of each uploaded file");
    // Giving both upload flags is a parse error, so the choice of uploadSize further down never
    // has to settle a conflict.
    app.add_flag("--padded-upload", paddedUpload, "Send 5000 bytes more than each uploaded file holds")
        ->excludes(shortOption);
    app.add_option("--sz", szProgram, "The Zmodem sender to run");
    app.add_flag("--verbose", verbose, "Report transfers and show sz's messages");
    // Returns from main on a bad option, and also after --help or --version, before any port or
    // link has been made.
    CLI11_PARSE(app, argc, argv);

    if (!family.empty()) {
        // toupper is undefined for negative values other than EOF, hence the cast to unsigned char
        // first.
        recipe.family = static_cast<char>(std::toupper(static_cast<unsigned char>(family[0])));
    }
    if (!preset.empty()) {
        recipe.preset = preset;
    }
    if (!code.empty()) {
        recipe.code = code;
    }
    if (!revision.empty()) {
        recipe.revision = revision;
    }
    if (baud > 0) {
        recipe.baudRate = baud;
    }
    if (silentAfter >= 0) {
        recipe.options.faults.silentAfterCommands = silentAfter;
    }
    if (silentAfterRunSeconds >= 0.0) {
        // Whole milliseconds, with any smaller fraction cut off: 2.5 seconds becomes 2500.
        recipe.options.faults.silentAfterRunMs = static_cast<std::int64_t>(silentAfterRunSeconds * 1000.0);
    }
    recipe.nonStandard = nonStandard;
    // Set on every run, unlike the optional values above, so the default of 120 seconds replaces
    // whatever the recipe held.
    recipe.options.faults.initialisingMs = static_cast<std::int64_t>(initialisingSeconds * 1000.0);
    // The instrument's clock starts at the PC's local time.
    recipe.options.clockAtStart = halvane::SystemClock().Now();

    std::string error;
    // A recipe that cannot be built exits with 2, while failures of the port, the link or the pipe
    // exit with 1, so a calling script can tell them apart.
    auto built = BuildInstrument(recipe, error);
    if (!built) {
        std::fprintf(stderr, "halvane-sim: %s\n", error.c_str());
        return 2;
    }

    // Only a warning, because sz is not needed until the first upload.
    if (!CanRun(szProgram)) {
        std::fprintf(stderr, "halvane-sim: warning: %s not found; uploads will fail\n", szProgram.c_str());
    }

    PseudoTerminal pty;
    if (!pty.Open(built->instrument->BaudRate(), error)) {
        std::fprintf(stderr, "halvane-sim: %s\n", error.c_str());
        return 1;
    }
    if (!link.empty() && !MakeLink(link, pty.SlavePath(), error)) {
        std::fprintf(stderr, "halvane-sim: %s\n", error.c_str());
        return 1;
    }

    // The pipe has to exist before the handlers are installed, since OnStopSignal writes to it.
    // The write end is made non-blocking so that a full pipe cannot hang the handler.
    if (pipe(stopPipe) != 0) {
        std::perror("halvane-sim: pipe");
        return 1;
    }
    fcntl(stopPipe[1], F_SETFL, fcntl(stopPipe[1], F_GETFL) | O_NONBLOCK);
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // If sz exits while bytes are still being written to it, the write now fails with EPIPE, which
    // PtyDriver::FlushToSz deals with. The default action of SIGPIPE would end the simulator.
    std::signal(SIGPIPE, SIG_IGN);

    // Printed once the link and the handlers are in place, so a script that waits for this line
    // can use both at once. The flush matters when stdout is a pipe, where the line would
    // otherwise sit in the buffer.
    std::printf("%s\n", pty.SlavePath().c_str());
    std::fflush(stdout);
    std::fprintf(stderr, "halvane-sim: %s on %s\n", built->description.c_str(), pty.SlavePath().c_str());

    DriverOptions driverOptions;
    driverOptions.szProgram = szProgram;
    driverOptions.verbose = verbose;
    driverOptions.faults = recipe.options.faults;
    driverOptions.uploadSize = shortUpload    ? UploadSizeFault::Short
                               : paddedUpload ? UploadSizeFault::Padded
                                              : UploadSizeFault::None;
    driverOptions.seed = recipe.options.seed;
    int code_ = 0;
    {
        // The inner block destroys the driver before the link is removed and before the terminal
        // and instrument it works on go out of scope.
        PtyDriver driver(*built->instrument, pty, driverOptions);
        code_ = driver.Run(stopPipe[0]);
    }
    if (!link.empty()) {
        RemoveLinkIfOurs(link, pty.SlavePath());
    }
    return code_;
}
