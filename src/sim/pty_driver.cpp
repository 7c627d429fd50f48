/*
 * Runs a single poll loop that moves bytes between the PC's port, the instrument model and the sz
 * process. Bytes from the PC go to the model, or to sz while uploading_ is set. Output from either
 * one is collected in toPc_ and written to the port as it accepts it. StartUploadIfRequested sets
 * uploading_, and EndUploadIfOver clears it once sz has been reaped.
 */
#include "sim/pty_driver.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <poll.h>
#include <unistd.h>

namespace halvane::sim {

namespace {

constexpr std::size_t kMaxPendingToPc = 65536;
// An upload is given up after ninety seconds in which no byte passed in either direction.
constexpr std::int64_t kRelayIdleLimitMs = 90000;
constexpr std::size_t kRelayChunk = 256;

} // namespace

// The seed is changed by a fixed mask so that the driver's random stream differs from one started
// on the plain seed. Model time counts from here on the steady clock, so setting the PC's clock
// does not disturb it.
PtyDriver::PtyDriver(InstrumentModel& model, PseudoTerminal& pty, DriverOptions options)
    : model_(model), pty_(pty), options_(std::move(options)), random_(options_.seed ^ 0x5A5A5A5AULL),
      start_(std::chrono::steady_clock::now()) {}

std::int64_t PtyDriver::NowMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_)
        .count();
}

// An unknown speed becomes 0, which differs from any real rate and so makes the bytes arrive as
// garbage.
int PtyDriver::PcBaud() const {
    return pty_.PcLineSpeed().value_or(0);
}

void PtyDriver::QueueForPc(std::string bytes, int pcBaud) {
    if (pcBaud != model_.BaudRate()) {
        // Sent at another speed, the characters arrive as framing garbage.
        for (char& c : bytes) {
            // The top bit is always set, so the garbage lies between 0x80 and 0xFF and can never
            // pass for an ASCII character or a line end.
            c = static_cast<char>(0x80 | (random_.Byte() & 0x7F));
        }
    }
    toPc_ += bytes;
    if (toPc_.size() > kMaxPendingToPc) {
        // Nobody is reading the port: like a real line, the oldest output is lost.
        toPc_.erase(0, toPc_.size() - kMaxPendingToPc);
    }
}

void PtyDriver::FlushToPc() {
    while (!toPc_.empty()) {
        const ssize_t n = write(pty_.MasterFd(), toPc_.data(), toPc_.size());
        if (n <= 0) {
            return; // full (EAGAIN) or no reader; try again later
        }
        toPc_.erase(0, static_cast<std::size_t>(n));
    }
}

void PtyDriver::FlushToSz() {
    while (!toSz_.empty() && sender_.ToSzFd() >= 0) {
        const ssize_t n = write(sender_.ToSzFd(), toSz_.data(), toSz_.size());
        if (n <= 0) {
            if (n < 0 && errno != EAGAIN && errno != EINTR) {
                toSz_.clear(); // sz has gone
            }
            return;
        }
        toSz_.erase(0, static_cast<std::size_t>(n));
    }
}

void PtyDriver::ReadFromPc(std::int64_t nowMs) {
    char buffer[4096];
    while (true) {
        const ssize_t n = read(pty_.MasterFd(), buffer, sizeof buffer);
        if (n <= 0) {
            return;
        }
        // Read again for each chunk, as the PC may change its speed between two reads.
        const int pcBaud = PcBaud();
        std::string bytes(buffer, static_cast<std::size_t>(n));
        if (uploading_) {
            // The model is given the PC's speed and sz is not, so for sz a mismatch has to be
            // turned into garbage here.
            if (pcBaud != model_.BaudRate()) {
                for (char& c : bytes) {
                    c = static_cast<char>(0x80 | (random_.Byte() & 0x7F));
                }
            }
            toSz_ += bytes;
            lastRelayActivityMs_ = nowMs;
            FlushToSz();
        } else {
            model_.Receive(bytes, pcBaud, nowMs);
        }
    }
}

void PtyDriver::StartUploadIfRequested(std::int64_t nowMs) {
    auto request = model_.TakeUploadRequest();
    if (!request) {
        return;
    }
    request->content = ContentAsSent(request->content, options_.uploadSize);
    std::string error;
    if (!sender_.Start(*request, options_.szProgram, options_.verbose, error)) {
        std::fprintf(stderr, "halvane-sim: upload of %s failed: %s\n", request->fileName.c_str(),
                     error.c_str());
        // A failed start is reported with the same call as a finished transfer, and uploading_
        // stays false, so bytes from the PC keep going to the model.
        model_.FinishUpload(nowMs);
        return;
    }
    if (options_.verbose) {
        std::fprintf(stderr, "halvane-sim: sending %s (%zu bytes)\n", request->fileName.c_str(),
                     request->content.size());
    }
    uploading_ = true;
    toSz_.clear();
    relayLineFreeNs_ = nowMs * 1000000;
    lastRelayActivityMs_ = nowMs;
}

void PtyDriver::RelayFromSz(std::int64_t nowMs) {
    if (!uploading_ || sender_.FromSzFd() < 0) {
        return;
    }
    // Paced at the instrument's rate: read from sz only what the line can carry by now,
    // so sz itself is held back by the pipe.
    const std::int64_t charNs = 10LL * 1000000000LL / std::max(model_.BaudRate(), 1);
    const std::int64_t nowNs = nowMs * 1000000;
    // After a pause the line may catch up by 20 ms at most, so sz cannot send a long burst on the
    // strength of idle time. At 19200 baud that allows 20000000 / 520833 + 1 = 39 bytes.
    relayLineFreeNs_ = std::max(relayLineFreeNs_, nowNs - 20 * 1000000);
    while (relayLineFreeNs_ <= nowNs) {
        // The added 1 keeps the size above zero when the line has only just become free. A read of
        // zero bytes would return 0 and be taken for the end of sz's output.
        const auto allowed = static_cast<std::size_t>(
            std::min<std::int64_t>(kRelayChunk, (nowNs - relayLineFreeNs_) / charNs + 1));
        char buffer[kRelayChunk];
        const ssize_t n = read(sender_.FromSzFd(), buffer, allowed);
        if (n == 0) {
            sender_.CloseFromSz();
            return;
        }
        if (n < 0) {
            if (errno != EAGAIN && errno != EINTR) {
                sender_.CloseFromSz();
            }
            return;
        }
        std::string bytes;
        for (ssize_t i = 0; i < n; ++i) {
            if (random_.Chance(options_.faults.dropRate)) {
                continue;
            }
            bytes.push_back(random_.Chance(options_.faults.garbleRate) ? static_cast<char>(random_.Byte())
                                                                       : buffer[i]);
        }
        // Counts the bytes read, not those left after the drops, because a lost byte has still
        // taken its time on the line.
        relayLineFreeNs_ += n * charNs;
        lastRelayActivityMs_ = nowMs;
        QueueForPc(std::move(bytes), PcBaud());
    }
}

void PtyDriver::EndUploadIfOver(std::int64_t nowMs) {
    if (!uploading_) {
        return;
    }
    if (nowMs - lastRelayActivityMs_ > kRelayIdleLimitMs) {
        std::fprintf(stderr, "halvane-sim: transfer stalled; ending sz\n");
        // uploading_ stays set until Reap reports that sz has ended, which may take further passes
        // of the loop.
        sender_.Stop();
    }
    if (sender_.Reap()) {
        uploading_ = false;
        toSz_.clear();
        model_.FinishUpload(nowMs);
        if (options_.verbose) {
            std::fprintf(stderr, "halvane-sim: transfer over\n");
        }
    }
}

// Picks the shortest wait that any pending work needs, with 200 ms as the limit. An event already
// past gives 0, so poll returns at once.
int PtyDriver::PollTimeoutMs(std::int64_t nowMs) const {
    std::int64_t timeout = 200;
    if (const auto next = model_.NextEventTime()) {
        timeout = std::min(timeout, std::max<std::int64_t>(*next - nowMs, 0));
    }
    if (uploading_) {
        // Until the relayed bytes have had time to cross the line.
        const std::int64_t untilFreeMs = (relayLineFreeNs_ - nowMs * 1000000 + 999999) / 1000000;
        // The time left is rounded up so the loop does not wake just too early: 2300000 ns gives 3
        // ms. The lower bound of 1 avoids a busy loop when the line is already free.
        timeout = std::min<std::int64_t>(timeout, std::clamp<std::int64_t>(untilFreeMs, 1, 10));
    }
    // Poll does not watch for room to write to the port, so waiting output is tried again within
    // 20 ms.
    if (!toPc_.empty()) {
        timeout = std::min<std::int64_t>(timeout, 20);
    }
    return static_cast<int>(timeout);
}

int PtyDriver::Run(int stopFd) {
    while (true) {
        const std::int64_t now = NowMs();
        pollfd fds[3] = {{stopFd, POLLIN, 0}, {pty_.MasterFd(), POLLIN, 0}, {sender_.FromSzFd(), POLLIN, 0}};
        // sz is only listened to while the line has room, so pacing never spins.
        const bool relayReady = uploading_ && sender_.FromSzFd() >= 0 && relayLineFreeNs_ <= now * 1000000;
        const nfds_t count = relayReady ? 3 : 2;
        const int ready = poll(fds, count, PollTimeoutMs(now));
        if (ready < 0 && errno != EINTR) {
            std::perror("halvane-sim: poll");
            return 1;
        }
        // Checked before any other work, so a stop request ends the loop at once and output still
        // queued is not sent.
        if (fds[0].revents != 0) {
            return 0;
        }
        // Taken afresh because poll may have slept, then shared by every step so that one pass
        // works with a single time.
        const std::int64_t t = NowMs();
        ReadFromPc(t);
        StartUploadIfRequested(t);
        RelayFromSz(t);
        FlushToSz();
        EndUploadIfOver(t);
        const std::string out = model_.TakeOutput(t);
        if (!out.empty()) {
            QueueForPc(out, PcBaud());
        }
        // Asked a second time so that a request raised while TakeOutput runs starts in this pass
        // instead of after another poll.
        StartUploadIfRequested(t);
        FlushToPc();
    }
}

} // namespace halvane::sim
