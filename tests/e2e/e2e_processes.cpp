/*
 * Runs command-line programs as child processes and captures what they write, next to helpers for
 * scratch folders, listening on a port and running scenarios in parallel. CliProcess forks in its
 * constructor; WaitForOutput and Wait both gather output through Collect into one shared result,
 * so text read while waiting for a phrase is still part of what Wait returns. Wait also reaps the
 * child and resets pid_, which leaves the destructor no process to end.
 */
#include "e2e_processes.h"

#include "sim/termios_speed.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <poll.h>
#include <random>
#include <sstream>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

extern char** environ;

namespace halvane::e2e {
namespace {

// Ends a child: SIGTERM, then SIGKILL if it has not gone within `grace`.
int EndProcess(pid_t pid, std::chrono::milliseconds grace) {
    kill(pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + grace;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        // With WNOHANG, waitpid gives 0 while the child still runs and its pid once it has ended;
        // that call also reaps it, so no zombie stays behind.
        if (waitpid(pid, &status, WNOHANG) == pid) {
            return status;
        }
        usleep(10'000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return status;
}

// Builds the null-terminated array that execve expects. The pointers lead into the strings
// themselves, so `texts` must outlive the result and stay unchanged while it is used.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

TempFolder::TempFolder() {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() /
            ("halvane-e2e-" + std::to_string(getpid()) + "-" + std::to_string(random()));
    std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
    // The error_code overload reports failure without throwing; an exception leaving a destructor
    // would end the whole test program.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

namespace {
std::vector<std::string> SimCommandLine(const std::vector<std::string>& options) {
    std::vector<std::string> commandLine{HALVANE_SIM_PATH};
    commandLine.insert(commandLine.end(), options.begin(), options.end());
    return commandLine;
}
} // namespace

SimProcess::SimProcess(const std::vector<std::string>& options) : process_(SimCommandLine(options)) {}

CliProcess::CliProcess(const std::vector<std::string>& arguments, const std::filesystem::path& home) {
    int out[2];
    int err[2];
    // Close-on-exec (dup2 clears it on the child's 1 and 2): a process that another test
    // thread starts meanwhile must not inherit these pipes, or reading them to their end
    // waits for that process too, and a command seems to take as long as the other one.
    if (pipe2(out, O_CLOEXEC) != 0) {
        return;
    }
    if (pipe2(err, O_CLOEXEC) != 0) {
        close(out[0]);
        close(out[1]);
        return;
    }
    std::vector<std::string> argv{HALVANE_CLI_PATH};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        // rfind from position 0 can match only at the start, so this is a prefix test. Dropping
        // the inherited HALVANE_HOME keeps the one added below from being a second entry.
        if (entry.rfind("HALVANE_HOME=", 0) != 0 && entry.rfind("HALVANE_PORTS=", 0) != 0) {
            env.push_back(entry);
        }
    }
    env.push_back("HALVANE_HOME=" + home.string());
    // Both arrays are built before the fork: other test threads may hold the allocator's lock at
    // that moment, and a child that allocated memory could wait for it forever.
    auto argPointers = Pointers(argv);
    auto envPointers = Pointers(env);
    start_ = std::chrono::steady_clock::now();
    pid_ = fork();
    if (pid_ == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        close(out[0]);
        close(out[1]);
        close(err[0]);
        close(err[1]);
        execve(argPointers[0], argPointers.data(), envPointers.data());
        // Reached only when execve fails. _exit skips the exit handlers and stream buffers copied
        // from the test program.
        _exit(127);
    }
    // While the parent held a write end open, read would not report the end of the output.
    close(out[1]);
    close(err[1]);
    outFd_ = out[0];
    errFd_ = err[0];
}

CliProcess::~CliProcess() {
    if (pid_ > 0) {
        EndProcess(pid_, 1s);
    }
    for (const int fd : {outFd_, errFd_}) {
        if (fd >= 0) {
            close(fd);
        }
    }
}

void CliProcess::Signal(int signal) {
    if (pid_ > 0) {
        kill(pid_, signal);
    }
}

void CliProcess::Collect(int timeoutMs) {
    // A pipe already closed is -1 here; poll ignores negative descriptors, so the other pipe can
    // still be collected.
    pollfd fds[2] = {{outFd_, POLLIN, 0}, {errFd_, POLLIN, 0}};
    if (poll(fds, 2, timeoutMs) <= 0) {
        return;
    }
    std::string* targets[2] = {&result_.out, &result_.err};
    for (int i = 0; i < 2; ++i) {
        if (fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP)) != 0) {
            char buffer[4096];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                targets[i]->append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0) {
                close(fds[i].fd);
                (i == 0 ? outFd_ : errFd_) = -1;
            }
        }
    }
}

bool CliProcess::WaitForOutput(const std::string& text, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The search covers everything collected so far, so a phrase split between two reads is found,
    // and so is one that arrived before this call.
    while (result_.out.find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline &&
           (outFd_ >= 0 || errFd_ >= 0)) {
        Collect(50);
    }
    return result_.out.find(text) != std::string::npos;
}

CliResult CliProcess::Wait(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    bool ended = false;
    while (!ended && std::chrono::steady_clock::now() < deadline) {
        // Output is drained while waiting, because a child blocked on a full pipe would not end.
        Collect(50);
        ended = waitpid(pid_, &status, WNOHANG) == pid_;
    }
    if (!ended) {
        result_.timedOut = true;
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
    }
    pid_ = -1;
    // What is still in the pipes.
    while (outFd_ >= 0 || errFd_ >= 0) {
        Collect(100);
        // Bounds the drain if some other process still holds a pipe open. It counts from the
        // deadline, not the child's end: with a limit of 20 s, draining may go on until about 22
        // s.
        if (std::chrono::steady_clock::now() > deadline + 2s) {
            break;
        }
    }
    result_.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result_.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    return result_;
}

CliResult RunCli(const std::vector<std::string>& arguments, const std::filesystem::path& home,
                 std::chrono::milliseconds limit) {
    CliProcess process(arguments, home);
    return process.Wait(limit);
}

std::string ListenOnPort(const std::string& port, int baud, std::chrono::milliseconds duration) {
    const int fd = open(port.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return "cannot open " + port + ": " + std::strerror(errno);
    }
    termios t{};
    tcgetattr(fd, &t);
    cfmakeraw(&t);
    // CLOCAL ignores the modem control lines and CREAD enables the receiver.
    t.c_cflag |= CLOCAL | CREAD;
    cfsetispeed(&t, sim::SpeedConstant(baud));
    cfsetospeed(&t, sim::SpeedConstant(baud));
    tcsetattr(fd, TCSANOW, &t);
    std::string received;
    const auto deadline = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 20) > 0) {
            char buffer[1024];
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n > 0) {
                received.append(buffer, static_cast<std::size_t>(n));
            }
        }
    }
    close(fd);
    return received;
}

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void RunTogether(const std::vector<Scenario>& scenarios) {
    std::vector<std::future<void>> running;
    for (const Scenario& scenario : scenarios) {
        // Without launch::async the body could be deferred until get(), and the scenarios would
        // run one after another. The trace is set inside the lambda because it applies per thread.
        running.push_back(std::async(std::launch::async, [&scenario] {
            SCOPED_TRACE(scenario.name);
            scenario.body();
        }));
    }
    for (auto& done : running) {
        done.get();
    }
}

} // namespace halvane::e2e
