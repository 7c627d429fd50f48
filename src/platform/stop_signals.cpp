/*
 * Carries SIGINT and SIGTERM from the signal handler to onStop in stages: the handler leaves a
 * mark in static storage or a socket, an object of the event loop notices it, and its lambda sets
 * requested_ and calls onStop. A signal that comes while the event loop is not running stays
 * marked until it runs. However many signals arrive, requested_ limits onStop to one call per
 * instance.
 */
#include "platform/stop_signals.h"

#include <QTimer>

#include <csignal>

#ifdef _WIN32

namespace halvane {
namespace {
// A signal handler can only reach static storage; the flag belongs to the one instance.
volatile std::sig_atomic_t stopFlag = 0;
extern "C" void OnStopSignal(int) {
    stopFlag = 1;
}
} // namespace

struct StopSignals::Impl {
    QTimer poll;
    void (*previousInt)(int) = nullptr;
    void (*previousTerm)(int) = nullptr;
};

StopSignals::StopSignals(std::function<void()> onStop) : impl_(std::make_unique<Impl>()) {
    // Clears a stop left over from an earlier instance before the new handler can set the flag.
    stopFlag = 0;
    impl_->previousInt = std::signal(SIGINT, OnStopSignal);
    impl_->previousTerm = std::signal(SIGTERM, OnStopSignal);
    impl_->poll.setInterval(100);
    QObject::connect(&impl_->poll, &QTimer::timeout, [this, onStop = std::move(onStop)] {
        // stopFlag stays set, so without requested_ the callback would run again at each 100 ms
        // tick. requested_ is set before the call because onStop may let events run itself.
        if (stopFlag != 0 && !requested_) {
            requested_ = true;
            onStop();
        }
    });
    impl_->poll.start();
}

StopSignals::~StopSignals() {
    // SIG_ERR marks a failed installation and is no handler that could be put back, so the default
    // takes its place.
    std::signal(SIGINT, impl_->previousInt == SIG_ERR ? SIG_DFL : impl_->previousInt);
    std::signal(SIGTERM, impl_->previousTerm == SIG_ERR ? SIG_DFL : impl_->previousTerm);
}

bool StopSignals::Installed() const {
    return impl_->previousInt != SIG_ERR && impl_->previousTerm != SIG_ERR;
}

} // namespace halvane

#else

#include <QSocketNotifier>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace halvane {
namespace {
// A signal handler can only reach static storage: the write end of the one instance's
// socket pair.
volatile std::sig_atomic_t signalWriteFd = -1;

extern "C" void OnStopSignal(int) {
    const int fd = signalWriteFd;
    if (fd >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = write(fd, &byte, 1);
    }
}
} // namespace

struct StopSignals::Impl {
    int fds[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier;
    struct sigaction previousInt {};
    struct sigaction previousTerm {};
    bool installed = false;
};

StopSignals::StopSignals(std::function<void()> onStop) : impl_(std::make_unique<Impl>()) {
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, impl_->fds) != 0) {
        return;
    }
    for (const int fd : impl_->fds) {
        // Non-blocking at both ends: the handler must not hang on a full buffer, and the read loop
        // that drains the socket has to end when it is empty.
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    impl_->notifier = std::make_unique<QSocketNotifier>(impl_->fds[1], QSocketNotifier::Read);
    QObject::connect(impl_->notifier.get(), &QSocketNotifier::activated, [this, onStop = std::move(onStop)] {
        char buffer[16];
        while (read(impl_->fds[1], buffer, sizeof buffer) > 0) {
        }
        if (!requested_) {
            requested_ = true;
            onStop();
        }
    });
    // Set before the handlers go in, so that the first signal already finds a descriptor to write
    // to.
    signalWriteFd = impl_->fds[0];
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    impl_->installed = sigaction(SIGINT, &action, &impl_->previousInt) == 0 &&
                       sigaction(SIGTERM, &action, &impl_->previousTerm) == 0;
}

StopSignals::~StopSignals() {
    if (impl_->fds[0] >= 0) {
        // The old handlers return first, so that no later signal writes to a closed descriptor;
        // the notifier goes before the descriptor it watches.
        sigaction(SIGINT, &impl_->previousInt, nullptr);
        sigaction(SIGTERM, &impl_->previousTerm, nullptr);
        signalWriteFd = -1;
        impl_->notifier.reset();
        close(impl_->fds[0]);
        close(impl_->fds[1]);
    }
}

bool StopSignals::Installed() const {
    return impl_->installed;
}

} // namespace halvane

#endif
