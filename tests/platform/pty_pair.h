#pragma once
// A pseudo-terminal pair for tests: the program opens the slave path as its serial
// port; the test plays the instrument on the master side.

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <string_view>

#include <QCoreApplication>

namespace halvane::test {

class PtyPair {
public:
    PtyPair() {
        int slave = -1;
        char name[256] = {};
        if (::openpty(&master_, &slave, name, nullptr, nullptr) != 0) {
            throw std::runtime_error("openpty failed");
        }
        // Keep the slave open so the master does not see a hang-up between opens.
        slave_ = slave;
        path_ = name;
        ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    }
    ~PtyPair() {
        CloseMaster();
        ::close(slave_);
    }
    // The instrument's side goes away, as an unplugged adaptor does.
    void CloseMaster() {
        if (master_ >= 0) {
            ::close(master_);
            master_ = -1;
        }
    }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    const std::string& Path() const { return path_; }
    int Master() const { return master_; }

    void Write(std::string_view bytes) const {
        if (::write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
            throw std::runtime_error("write to pty master failed");
        }
    }

    std::string ReadAvailable() const {
        std::string out;
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            out.append(buffer, static_cast<std::size_t>(n));
        }
        return out;
    }

    // Reads until `marker` shows up or `timeout` passes, letting Qt events run.
    std::string ReadUntil(std::string_view marker, std::chrono::milliseconds timeout) const {
        std::string out;
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (out.find(marker) == std::string::npos && std::chrono::steady_clock::now() < end) {
            QCoreApplication::processEvents();
            out += ReadAvailable();
            ::usleep(2000);
        }
        return out;
    }

private:
    int master_ = -1;
    int slave_ = -1;
    std::string path_;
};

} // namespace halvane::test
