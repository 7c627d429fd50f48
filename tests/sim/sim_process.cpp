/*
 * Starts a program as a child process and talks to the terminal whose path it prints, in real
 * time. The first line of the child's output, read through a pipe, becomes the port path; an empty
 * path means that no complete line came. The port side opens such a path raw and non-blocking, so
 * writes retry and reads poll up to a deadline. The child is ended by signal and collected at the
 * latest in the destructor.
 */
#include "sim_process.h"

#include "sim/termios_speed.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace halvane::sim::testing {

SimProcess::SimProcess(const std::vector<std::string>& args) {
    int out[2];
    // Close-on-exec: a process that another test thread starts meanwhile must not hold
    // this pipe open (its reader would wait for that process to end).
    if (pipe2(out, O_CLOEXEC) != 0) {
        return;
    }
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (auto& a : copy) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        // The copy made by dup2 does not carry the close-on-exec flag, so standard output survives
        // execv.
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // With the write end still open here, the read below would not see the end of a child that
    // exits early.
    close(out[1]);
    // The first line, within five seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::string line;
    while (std::chrono::steady_clock::now() < deadline && line.find('\n') == std::string::npos) {
        pollfd p{out[0], POLLIN, 0};
        if (poll(&p, 1, 100) > 0) {
            char c;
            if (read(out[0], &c, 1) != 1) {
                break;
            }
            line.push_back(c);
        }
    }
    close(out[0]);
    if (const auto nl = line.find('\n'); nl != std::string::npos) {
        portPath_ = line.substr(0, nl);
    }
}

SimProcess::~SimProcess() {
    Terminate();
}

int SimProcess::Terminate() {
    // Lets the destructor call again after an explicit end, and keeps kill from getting -1, which
    // addresses every process it may signal.
    if (pid_ <= 0) {
        return -1;
    }
    kill(pid_, SIGTERM);
    int status = 0;
    // 300 tries 10 ms apart give the child about 3 s before SIGKILL.
    for (int i = 0; i < 300; ++i) {
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        usleep(10000);
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return -1;
}

PcPort::PcPort(const std::string& path, int baud) {
    fd_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd_ >= 0) {
        SetBaud(baud);
    }
}

PcPort::~PcPort() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

void PcPort::SetBaud(int baud) {
    termios t{};
    tcgetattr(fd_, &t);
    cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    cfsetispeed(&t, sim::SpeedConstant(baud));
    cfsetospeed(&t, sim::SpeedConstant(baud));
    tcsetattr(fd_, TCSANOW, &t);
}

void PcPort::Write(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd_, bytes.data() + done, bytes.size() - done);
        // A full buffer or an interrupted call is tried again; other errors give up on the rest.
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return;
        }
        done += n > 0 ? static_cast<std::size_t>(n) : 0;
    }
}

std::string PcPort::ReadUntil(const std::string& marker, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::string out;
    while (std::chrono::steady_clock::now() < deadline && out.find(marker) == std::string::npos) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, 20) > 0) {
            char buffer[1024];
            const ssize_t n = read(fd_, buffer, sizeof buffer);
            if (n > 0) {
                out.append(buffer, static_cast<std::size_t>(n));
            }
        }
    }
    return out;
}

std::string PcPort::ReadFor(std::chrono::milliseconds duration) {
    // The marker begins with a zero byte, which text output does not contain, so the read lasts
    // the full duration.
    return ReadUntil(std::string(1, '\0') + "never", duration);
}

} // namespace halvane::sim::testing
