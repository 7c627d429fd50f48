/*
 * Plays one instrument's side of a serial line against a clock supplied by the caller. Receive,
 * TakeOutput and FinishUpload first catch up through Advance with the samples and speed changes
 * that fell due. Received bytes pass the checks for line speed, power-on, sleep and character gap;
 * Feed then assembles them into a line, and CompleteLine answers it or hands it to the family's
 * handler. What is sent back goes through Send, which applies the faults, into a paced queue.
 * Uploads are only recorded here: the driver collects the request and must call FinishUpload
 * before the instrument listens again.
 */
#include "sim/simulated_instrument.h"

#include <algorithm>

namespace halvane::sim {

namespace {
constexpr std::size_t kMaxLineLength = 250;
constexpr std::int64_t kNsPerMs = 1000000;
} // namespace

SimulatedInstrument::SimulatedInstrument(const InstrumentOptions& options)
    : options_(options), random_(options.seed), clock_(options.clockAtStart), output_(options.link.baudRate),
      baudRate_(options.link.baudRate) {}

void SimulatedInstrument::ApplyPendingBaudRate(std::int64_t nowMs) {
    if (pendingBaudRate_ && nowMs * kNsPerMs >= baudSwitchAtNs_) {
        baudRate_ = *pendingBaudRate_;
        output_.SetBaudRate(baudRate_);
        pendingBaudRate_.reset();
    }
}

void SimulatedInstrument::Advance(std::int64_t nowMs) {
    ApplyPendingBaudRate(nowMs);
    if (silentFromMs_ && nowMs >= *silentFromMs_) {
        silenced_ = true;
    }
    // Catches up on all samples due by now, giving each its own due time rather than the current
    // one, so a late call does not shift the data.
    while (running_ && nextSampleMs_ <= nowMs) {
        const std::int64_t at = nextSampleMs_;
        const auto next = TakeSample(at);
        if (!next) {
            running_ = false;
            OnRunStopped(at);
            break;
        }
        // Time must move on by at least 1 ms, or a family returning the same time again would keep
        // this loop going forever.
        nextSampleMs_ = std::max(*next, at + 1);
    }
}

std::string SimulatedInstrument::TakeOutput(std::int64_t nowMs) {
    Advance(nowMs);
    return output_.Take(nowMs);
}

std::optional<std::int64_t> SimulatedInstrument::NextEventTime() const {
    std::optional<std::int64_t> next = output_.NextDueMs();
    auto consider = [&next](std::int64_t t) { next = next ? std::min(*next, t) : t; };
    if (running_) {
        consider(nextSampleMs_);
    }
    if (pendingBaudRate_) {
        // Rounded up to a whole millisecond, or a caller waking at that time would find the switch
        // not yet due: 1,500,000 ns gives 2 ms.
        consider((baudSwitchAtNs_ + kNsPerMs - 1) / kNsPerMs);
    }
    return next;
}

// Not a plain query: the call that finds the instrument asleep also starts its wake-up. The bytes
// that wake it are lost, and so are those arriving before wakeUpMs has passed. A running
// instrument does not fall asleep, and a sleepAfterIdleMs of 0 turns sleeping off.
bool SimulatedInstrument::Awake(std::int64_t nowMs) {
    if (nowMs < busyUntilMs_ || nowMs < wakeUntilMs_) {
        return false;
    }
    const auto& link = options_.link;
    if (!running_ && link.sleepAfterIdleMs > 0 && nowMs - lastActivityMs_ >= link.sleepAfterIdleMs) {
        // Asleep: what arrives now only wakes the instrument.
        wakeUntilMs_ = nowMs + link.wakeUpMs;
        // Counts as activity so that the idle time restarts here; otherwise the first bytes after
        // waking would find the instrument asleep again.
        lastActivityMs_ = nowMs;
        return false;
    }
    return true;
}

void SimulatedInstrument::Receive(std::string_view bytes, int pcBaud, std::int64_t nowMs) {
    Advance(nowMs);
    if (bytes.empty() || uploading_ || options_.faults.silent || silenced_) {
        return;
    }
    if (pcBaud != baudRate_) {
        // Framing errors: whatever was being typed is lost as well.
        line_.clear();
        lineOverflow_ = false;
        return;
    }
    const auto& faults = options_.faults;
    const std::string powerOnLine = std::string("\r\n").append(kPowerOnMessage).append("\r\n");
    // Under this fault the first bytes only start the initialising period. The time stays set
    // after it has passed, so the period is not entered twice.
    if (faults.powerOnMessage && !initialisingUntilMs_) {
        initialisingUntilMs_ = nowMs + faults.initialisingMs;
        Send(powerOnLine, nowMs + ReplyLatencyMs());
        lastActivityMs_ = nowMs;
        return;
    }
    if (initialisingUntilMs_ && nowMs < *initialisingUntilMs_) {
        if (bytes.find('\r') != std::string_view::npos) {
            Send(powerOnLine, nowMs + ReplyLatencyMs());
        }
        lastActivityMs_ = nowMs;
        return;
    }
    if (!Awake(nowMs)) {
        return;
    }
    std::string_view heard = bytes;
    if (const auto gap = options_.link.minCharGapMs; gap > 0) {
        // A slow interpreter catches one character, then needs a moment.
        heard = nowMs - lastCharMs_ < gap ? std::string_view() : bytes.substr(0, 1);
    }
    // Updated even when the bytes were dropped, so the PC must really pause: with a gap of 20 ms,
    // bytes every 10 ms are lost after the first.
    lastCharMs_ = nowMs;
    for (char c : heard) {
        Feed(c, nowMs);
        if (uploading_ || silenced_) {
            break;
        }
    }
    lastActivityMs_ = nowMs;
}

void SimulatedInstrument::Feed(char c, std::int64_t nowMs) {
    if (running_) {
        // While sampling only the attention character is heard; it stops the run.
        if (c != '#') {
            return;
        }
        // The "#" that stops a run is not used up: it goes on to open a fresh line, so a carriage
        // return after it gets the bare "#" answer.
        running_ = false;
        OnRunStopped(nowMs);
        line_.clear();
        lineOverflow_ = false;
    }
    if (c == '\r') {
        CompleteLine(nowMs);
        return;
    }
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 && c != '\t') {
        return; // line feeds and other control characters mean nothing here
    }
    // Further characters are dropped, and the flag makes CompleteLine answer ERROR instead of
    // running a truncated command.
    if (line_.size() >= kMaxLineLength) {
        lineOverflow_ = true;
        return;
    }
    line_.push_back(c);
}

void SimulatedInstrument::CompleteLine(std::int64_t nowMs) {
    const std::string line = std::move(line_);
    const bool overflow = lineOverflow_;
    line_.clear();
    lineOverflow_ = false;
    ++commandCount_;
    const auto& faults = options_.faults;
    // Empty lines count too: with a limit of 3, the first three lines are processed and the fourth
    // silences the instrument.
    if (faults.silentAfterCommands && commandCount_ > *faults.silentAfterCommands) {
        silenced_ = true;
        return;
    }
    if (line.empty()) {
        Send("\r\n>", nowMs + ReplyLatencyMs());
    } else if (line == "#") {
        // The bare attention character: an empty line, then the usual refusal.
        Send("\r\n\r\nERROR\r\n>", nowMs + ReplyLatencyMs());
    } else if (overflow || random_.Chance(faults.errorRate)) {
        ReplyError(nowMs);
    } else {
        HandleCommand(line, nowMs);
    }
}

void SimulatedInstrument::Reply(std::string_view body, std::int64_t nowMs, std::int64_t extraDelayMs) {
    std::string framed = "\r\n";
    framed.append(body).append("\r\n>");
    Send(framed, nowMs + ReplyLatencyMs() + extraDelayMs);
}

void SimulatedInstrument::ReplyError(std::int64_t nowMs) {
    Reply("ERROR", nowMs);
}

void SimulatedInstrument::Send(std::string_view bytes, std::int64_t atMs) {
    if (options_.faults.silent || silenced_) {
        return;
    }
    const auto& faults = options_.faults;
    // The count rises before a line is answered, so with damageAfterCommands at 2 the immediate
    // replies to the first two lines stay intact.
    if ((faults.dropRate <= 0.0 && faults.garbleRate <= 0.0) || commandCount_ <= faults.damageAfterCommands) {
        output_.Send(bytes, atMs);
        return;
    }
    std::string damaged;
    damaged.reserve(bytes.size());
    for (char c : bytes) {
        if (random_.Chance(faults.dropRate)) {
            continue;
        }
        if (random_.Chance(faults.garbleRate)) {
            char other = static_cast<char>(random_.Byte());
            // The random byte may equal the original; flipping some of its bits then makes sure
            // the garbled byte differs.
            damaged.push_back(other == c ? static_cast<char>(c ^ 0x55) : other);
        } else {
            damaged.push_back(c);
        }
    }
    output_.Send(damaged, atMs);
}

void SimulatedInstrument::StartRunning(std::int64_t firstSampleMs) {
    running_ = true;
    nextSampleMs_ = firstSampleMs;
    if (options_.faults.silentAfterRunMs && !silentFromMs_) {
        silentFromMs_ = firstSampleMs + *options_.faults.silentAfterRunMs;
    }
}

void SimulatedInstrument::ChangeBaudRateAfterOutput(int baudRate) {
    pendingBaudRate_ = baudRate;
    // Taken at the moment of the call, so a command must queue its reply first for that reply to
    // leave at the old speed.
    baudSwitchAtNs_ = output_.LineFreeAtNs();
}

void SimulatedInstrument::BeginUpload(UploadRequest request) {
    uploading_ = true;
    pendingUpload_ = std::move(request);
}

std::optional<UploadRequest> SimulatedInstrument::TakeUploadRequest() {
    auto request = std::move(pendingUpload_);
    // A moved-from optional still holds a value; the reset is what makes a second call return
    // nullopt.
    pendingUpload_.reset();
    return request;
}

void SimulatedInstrument::FinishUpload(std::int64_t nowMs) {
    if (!uploading_) {
        return;
    }
    Advance(nowMs);
    uploading_ = false;
    pendingUpload_.reset();
    line_.clear();
    lineOverflow_ = false;
    lastActivityMs_ = nowMs;
    Send("\r\n>", nowMs + ReplyLatencyMs());
}

} // namespace halvane::sim
