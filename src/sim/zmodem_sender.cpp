/*
 * Hands one file to an external `sz` process and looks after that process until it is gone. Start
 * writes the content to a fresh temporary folder, joins a forked child to two pipes and keeps the
 * parent's ends for the caller to relay through. A normal end needs two things, in either order:
 * the caller closes the pipe from the child, and Reap collects the exited child. Reap cleans up
 * and returns true only when both have happened. Stop, which the destructor also runs, forces the
 * same end.
 */
#include "sim/zmodem_sender.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace halvane::sim {

namespace {

// File names come from the instrument's memory; keep them to one harmless path part.
std::string SafeFileName(const std::string& name) {
    std::string safe;
    for (char c : name) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                        c == '.' || c == '_' || c == '-';
        safe.push_back(ok ? c : '_');
    }
    // Without leading dots neither "." nor ".." can come out as the name: "../a" has become ".._a"
    // by now and ends as "_a".
    while (!safe.empty() && safe.front() == '.') {
        safe.erase(safe.begin());
    }
    return safe.empty() ? std::string("FILE") : safe;
}

void SetNonBlocking(int fd) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

} // namespace

std::vector<std::string> SzArguments(const UploadRequest& request) {
    std::vector<std::string> args = {"--zmodem", "--binary"};
    // With large blocks a count of 4 gives --packetlen=4096, and a count of 20 is cut to 8 and
    // gives 8192.
    const int count = std::clamp(request.blockCount, 1, 8);
    if (request.largeBlocks) {
        args.push_back("--start-8k");
        args.push_back("--packetlen=" + std::to_string(count * 1024));
    } else {
        args.push_back("--packetlen=1024");
    }
    return args;
}

std::string ContentAsSent(const std::string& content, UploadSizeFault fault) {
    switch (fault) {
    case UploadSizeFault::Short:
        return content.substr(0, content.size() / 2);
    case UploadSizeFault::Padded: {
        // Bytes that read as records of nonsense, not as the end of the file.
        std::string padded = content;
        for (std::size_t i = 0; i < kUploadPadding; ++i) {
            // Cycles through printable characters from 0x21 to 0x7A; the first three are 0x21,
            // 0x46 and 0x6B.
            padded.push_back(static_cast<char>(0x21 + (i * 37) % 90));
        }
        return padded;
    }
    case UploadSizeFault::None:
        break;
    }
    return content;
}

ZmodemSender::~ZmodemSender() {
    Stop();
}

bool ZmodemSender::Start(const UploadRequest& request, const std::string& szProgram, bool showDiagnostics,
                         std::string& error) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/halvane-sim-XXXXXX";
    // mkdtemp fills in the X's in place, so afterwards `pattern` holds the real folder name.
    if (mkdtemp(pattern.data()) == nullptr) {
        error = std::string("cannot create a temporary folder: ") + std::strerror(errno);
        return false;
    }
    folder_ = pattern;
    filePath_ = folder_ + "/" + SafeFileName(request.fileName);
    {
        std::ofstream file(filePath_, std::ios::binary);
        file.write(request.content.data(), static_cast<std::streamsize>(request.content.size()));
        if (!file) {
            error = "cannot write " + filePath_;
            Cleanup();
            return false;
        }
    }
    int toChild[2];
    int fromChild[2];
    if (pipe(toChild) != 0) {
        error = std::string("cannot create a pipe: ") + std::strerror(errno);
        Cleanup();
        return false;
    }
    if (pipe(fromChild) != 0) {
        error = std::string("cannot create a pipe: ") + std::strerror(errno);
        close(toChild[0]);
        close(toChild[1]);
        Cleanup();
        return false;
    }
    std::vector<std::string> args = {szProgram};
    for (auto& a : SzArguments(request)) {
        args.push_back(a);
    }
    args.push_back(filePath_);
    // These pointers lead into the strings of `args`, which must therefore stay unchanged until
    // the exec.
    std::vector<char*> argv;
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);

    pid_ = fork();
    if (pid_ == 0) {
        dup2(toChild[0], STDIN_FILENO);
        dup2(fromChild[1], STDOUT_FILENO);
        if (!showDiagnostics) {
            const int devNull = open("/dev/null", O_WRONLY);
            if (devNull >= 0) {
                dup2(devNull, STDERR_FILENO);
            }
        }
        // The child must drop its copy of toChild[1] above all: while it held that write end, its
        // own input could not reach end of file.
        for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) {
            close(fd);
        }
        execvp(argv[0], argv.data());
        // Reached only when the exec fails; _exit leaves out the exit handlers and stream flushing
        // that belong to the parent.
        _exit(127);
    }
    // The parent must give up its copy of fromChild[1], or reading the other end would not report
    // end of file after sz exits.
    close(toChild[0]);
    close(fromChild[1]);
    if (pid_ < 0) {
        error = std::string("cannot start sz: ") + std::strerror(errno);
        close(toChild[1]);
        close(fromChild[0]);
        Cleanup();
        return false;
    }
    toSz_ = toChild[1];
    fromSz_ = fromChild[0];
    SetNonBlocking(toSz_);
    SetNonBlocking(fromSz_);
    return true;
}

void ZmodemSender::CloseFromSz() {
    if (fromSz_ >= 0) {
        close(fromSz_);
        fromSz_ = -1;
    }
}

bool ZmodemSender::Reap() {
    if (pid_ > 0) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
        }
    }
    // The child's exit is not enough, since the pipe may still hold bytes to relay; CloseFromSz
    // marks that side as done.
    if (pid_ <= 0 && fromSz_ < 0) {
        Cleanup();
        return true;
    }
    return false;
}

void ZmodemSender::Stop() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        // Give it two seconds to go, then insist.
        for (int i = 0; i < 200 && waitpid(pid_, &status, WNOHANG) == 0; ++i) {
            usleep(10000);
        }
        // Zero means the child is still running. If the loop has already reaped it, waitpid fails
        // with -1 and no signal goes to an id that may be in use again.
        if (waitpid(pid_, &status, WNOHANG) == 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
        pid_ = -1;
    }
    CloseFromSz();
    Cleanup();
}

// Clears what it releases, so a repeated call does nothing. The file goes before the folder
// because rmdir removes only an empty one.
void ZmodemSender::Cleanup() {
    if (toSz_ >= 0) {
        close(toSz_);
        toSz_ = -1;
    }
    if (!filePath_.empty()) {
        unlink(filePath_.c_str());
        filePath_.clear();
    }
    if (!folder_.empty()) {
        rmdir(folder_.c_str());
        folder_.clear();
    }
}

} // namespace halvane::sim
