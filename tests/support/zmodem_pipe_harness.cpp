/*
 * Runs a sending program as a child on two non-blocking pipes and drives a ZmodemReceiver against
 * it in a single thread. Replies from the receiver enter a queue through Outlet, and Run
 * alternates between writing that queue, polling the pipes, feeding what was read and ticking the
 * receiver's clock. Optional filters may damage either direction, for which LineNoise supplies
 * reproducible errors. PipedChild owns the descriptors and the process, and remembers the exit
 * status once the child has been reaped.
 */
#include "support/zmodem_pipe_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace halvane::testing {
namespace {

void SetNonBlocking(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// Resetting the descriptor to -1 makes a repeated close harmless and marks the pipe as gone for
// the pump.
void CloseFd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

} // namespace

std::int64_t MonotonicMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string RandomBytes(std::size_t size, std::uint64_t seed) {
    std::mt19937_64 random(seed);
    std::string bytes(size, '\0');
    std::size_t i = 0;
    while (i < size) {
        // Each generator word yields eight bytes, lowest first, so the result does not depend on
        // the host's byte order. A size of 10 uses all of the first word and two bytes of the
        // second.
        std::uint64_t word = random();
        for (int k = 0; k < 8 && i < size; ++k, ++i) {
            bytes[i] = static_cast<char>(word & 0xffu);
            word >>= 8;
        }
    }
    return bytes;
}

bool ChildExit::ExitedNormally() const {
    return WIFEXITED(status);
}
int ChildExit::ExitCode() const {
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

PipedChild::PipedChild(const std::vector<std::string>& argv, const std::filesystem::path& workDir,
                       const std::filesystem::path& stderrPath) {
    // A write to a sender that has gone must fail with EPIPE, not end the test process.
    ::signal(SIGPIPE, SIG_IGN);
    int input[2];
    int output[2];
    if (::pipe(input) != 0 || ::pipe(output) != 0) {
        throw std::runtime_error("pipe failed");
    }
    // The argument array is built before the fork, so the child needs no allocation before exec.
    // It borrows the strings of `argv`, and execvp needs the closing null pointer.
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid_ == 0) {
        ::dup2(input[0], STDIN_FILENO);
        ::dup2(output[1], STDOUT_FILENO);
        // Opened before the chdir below, so a relative path refers to the parent's folder, not to
        // `workDir`.
        const int err = ::open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err >= 0) {
            ::dup2(err, STDERR_FILENO);
        }
        // This also closes the child's copies of the original pipe ends. If it kept the write end
        // of its own stdin, it would never see end of file there.
        for (int fd = 3; fd < 256; ++fd) {
            ::close(fd);
        }
        if (::chdir(workDir.c_str()) != 0) {
            ::_exit(126);
        }
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    ::close(input[0]);
    ::close(output[1]);
    toChild_ = input[1];
    fromChild_ = output[0];
    ::fcntl(toChild_, F_SETFD, FD_CLOEXEC);
    ::fcntl(fromChild_, F_SETFD, FD_CLOEXEC);
    SetNonBlocking(toChild_);
    SetNonBlocking(fromChild_);
}

PipedChild::~PipedChild() {
    CloseToChild();
    CloseFromChild();
    if (pid_ > 0 && !exit_) {
        ::kill(pid_, SIGKILL);
        WaitForExit(5000);
    }
}

void PipedChild::CloseToChild() {
    CloseFd(toChild_);
}
void PipedChild::CloseFromChild() {
    CloseFd(fromChild_);
}

void PipedChild::Signal(int signal) const {
    // After reaping, the system may give the same pid to another process, so no signal is sent
    // once the exit is known.
    if (pid_ > 0 && !exit_) {
        ::kill(pid_, signal);
    }
}

std::optional<ChildExit> PipedChild::WaitForExit(std::int64_t timeoutMs) {
    // A child can be reaped only once, so later calls must answer from the stored result.
    if (exit_) {
        return exit_;
    }
    const std::int64_t deadline = MonotonicMs() + timeoutMs;
    for (;;) {
        ChildExit result;
        const pid_t reaped = ::wait4(pid_, &result.status, WNOHANG, &result.usage);
        if (reaped == pid_) {
            exit_ = result;
            return exit_;
        }
        // The deadline is checked after the attempt, so a timeout of 0 still makes one
        // non-blocking check.
        if (reaped < 0 || MonotonicMs() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

LineNoise::LineNoise(std::uint64_t seed, std::uint64_t corruptOneIn, std::uint64_t dropOneIn,
                     std::uint64_t cleanPrefix)
    : random_(seed), corruptOneIn_(corruptOneIn), dropOneIn_(dropOneIn) {
    // A gap is at least 1, so with a prefix of 100 the earliest damage is at zero-based offset
    // 101.
    nextCorrupt_ = cleanPrefix + NextGap(corruptOneIn_);
    nextDrop_ = cleanPrefix + NextGap(dropOneIn_);
}

std::uint64_t LineNoise::NextGap(std::uint64_t oneIn) {
    if (oneIn == 0) {
        // Half the range puts the event out of reach while leaving room to add the prefix without
        // wrapping round.
        return UINT64_MAX / 2;
    }
    // Gaps are spread evenly over 1 to 2 * oneIn: for 100 that is 1 to 200, about 100 on average.
    return 1 + random_() % (2 * oneIn);
}

// Compacts the chunk in place. `seen_` counts input bytes across calls, dropped ones included, so
// the damage falls on the same bytes however the stream is cut into chunks.
void LineNoise::Apply(std::string& chunk) {
    std::size_t out = 0;
    for (std::size_t i = 0; i < chunk.size(); ++i, ++seen_) {
        char c = chunk[i];
        const bool drop = seen_ == nextDrop_;
        if (drop) {
            nextDrop_ += NextGap(dropOneIn_);
            ++dropped_;
        }
        if (seen_ == nextCorrupt_) {
            nextCorrupt_ += NextGap(corruptOneIn_);
            // The mask is 1 to 255, never 0, so the byte really changes. A byte that is also
            // dropped counts only as dropped.
            c = static_cast<char>(c ^ static_cast<char>(1 + random_() % 255));
            corrupted_ += drop ? 0 : 1;
        }
        if (!drop) {
            chunk[out++] = c;
        }
    }
    chunk.resize(out);
}

ReceiverPump::ReceiverPump(PipedChild& sender) : sender_(sender) {}

ZmodemReceiver::SendBytes ReceiverPump::Outlet() {
    return [this](std::string_view bytes) {
        if (options_ != nullptr && options_->receiverToSender) {
            std::string damaged(bytes);
            options_->receiverToSender(damaged);
            toSender_ += damaged;
        } else {
            toSender_.append(bytes);
        }
    };
}

// Writes until the queue is empty or the pipe is full; `toSenderOffset_` keeps the place after a
// partial write. Once the pipe is closed, the rest of the queue is discarded.
void ReceiverPump::WritePending() {
    while (toSenderOffset_ < toSender_.size() && sender_.ToChild() >= 0) {
        const ssize_t n = ::write(sender_.ToChild(), toSender_.data() + toSenderOffset_,
                                  toSender_.size() - toSenderOffset_);
        if (n > 0) {
            toSenderOffset_ += static_cast<std::size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            return;
        } else {
            sender_.CloseToChild(); // the sender has gone
        }
    }
    if (toSenderOffset_ == toSender_.size() || sender_.ToChild() < 0) {
        toSender_.clear();
        toSenderOffset_ = 0;
    }
}

namespace {
constexpr std::size_t kGatherBelowBytes = 16 * 1024;
constexpr int kGatherMicroseconds = 250;
} // namespace

PumpReport ReceiverPump::Run(ZmodemReceiver& receiver, const PumpOptions& options) {
    // Set before Start, so that replies sent from there on already pass through the filter. The
    // pointer is valid only during this call and is cleared at the end.
    options_ = &options;
    PumpReport report;
    const std::int64_t start = MonotonicMs();
    const std::int64_t deadline = start + options.timeoutMs;
    std::optional<std::int64_t> finishedAt;
    std::string chunk;
    chunk.reserve(64 * 1024);

    receiver.Start(MonotonicMs());
    for (;;) {
        WritePending();
        const std::int64_t now = MonotonicMs();
        if (receiver.Finished()) {
            if (!finishedAt) {
                finishedAt = now;
            }
            // The zero timeout only polls for the exit, so the loop keeps moving bytes while the
            // sender winds up.
            if (sender_.WaitForExit(0) || now - *finishedAt >= options.senderExitGraceMs) {
                break;
            }
        }
        if (now >= deadline) {
            report.timedOut = true;
            break;
        }
        // Sleeps at most 50 ms, so a sender's exit is noticed soon. With a receiver deadline 12 ms
        // away the wait is 12, and with one already past it is 0.
        std::int64_t wait = std::min<std::int64_t>(deadline - now, 50);
        if (const auto next = receiver.NextDeadline()) {
            wait = std::clamp<std::int64_t>(*next - now, 0, wait);
        }
        pollfd fds[2];
        nfds_t count = 0;
        if (sender_.FromChild() >= 0) {
            fds[count++] = {sender_.FromChild(), POLLIN, 0};
        }
        // Write readiness is requested only with bytes queued; an idle pipe is nearly always
        // writable and would make poll return at once.
        if (sender_.ToChild() >= 0 && !toSender_.empty()) {
            fds[count++] = {sender_.ToChild(), POLLOUT, 0};
        }
        if (count == 0) {
            // Both pipes closed: only the receiver's clock is left to run.
            std::this_thread::sleep_for(std::chrono::milliseconds(std::max<std::int64_t>(wait, 1)));
        } else {
            ::poll(fds, count, static_cast<int>(wait));
        }
        // The read side is added first, so while it is open it is entry 0.
        if (sender_.FromChild() >= 0 && count > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            chunk.resize(chunk.capacity());
            const ssize_t n = ::read(sender_.FromChild(), chunk.data(), chunk.size());
            if (n > 0) {
                chunk.resize(static_cast<std::size_t>(n));
                // Counted before the filter runs, so dropped bytes are included.
                report.bytesFromSender += static_cast<std::uint64_t>(n);
                if (options.senderToReceiver) {
                    options.senderToReceiver(chunk);
                }
                receiver.Feed(chunk, MonotonicMs());
                if (options.afterChunk) {
                    options.afterChunk(report.bytesFromSender);
                }
                if (static_cast<std::size_t>(n) < kGatherBelowBytes && !receiver.Finished()) {
                    // As a serial driver's receive timer does: let a streaming sender's
                    // next blocks gather rather than waking for each one.
                    std::this_thread::sleep_for(std::chrono::microseconds(kGatherMicroseconds));
                }
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                sender_.CloseFromChild();
            }
        }
        receiver.Tick(MonotonicMs());
    }
    WritePending();
    // End of file on its stdin may let a lingering sender finish by itself before it is killed.
    sender_.CloseToChild();
    report.senderExit = sender_.WaitForExit(report.timedOut ? 0 : 200);
    if (!report.senderExit) {
        sender_.Signal(SIGKILL);
        // Reaps the killed child without filling `report.senderExit`, which stays empty to show
        // that force was needed.
        sender_.WaitForExit(5000);
    }
    report.elapsedMs = MonotonicMs() - start;
    options_ = nullptr;
    return report;
}

std::string FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const std::filesystem::path candidate = std::filesystem::path(folder) / name;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate.string();
        }
    }
    return {};
}

} // namespace halvane::testing
