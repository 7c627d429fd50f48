/*
 * Steps simulated time from event to event, so a wait costs only the work of its handlers. Timers
 * register themselves as sources with the clock; RunUntil repeatedly asks the sources for their
 * due times, moves nowMs_ to the earliest and runs it. The public waits differ only in the end
 * time and condition they pass to RunUntil. Handlers may wait again, so RunUntil can be nested,
 * with all levels sharing nowMs_ and sources_.
 */
#include "protocol/virtual_clock.h"

#include <algorithm>
#include <functional>

namespace halvane {
namespace {

// At most this many events run within one wait before time moves on regardless.
constexpr int kMaxEventsPerWait = 1'000'000;

// Keeps a reference to the clock and unregisters in its destructor, so the clock must outlive its
// timers.
class VirtualTimer final : public Timer, public VirtualEventSource {
public:
    explicit VirtualTimer(VirtualClock& clock) : clock_(clock) { clock_.AddSource(this); }
    ~VirtualTimer() override { clock_.RemoveSource(this); }

    // At least 1 ms, since an interval of 0 would make the timer due again at the same instant and
    // hold time still. A running timer keeps its present due time until it next fires or is
    // started.
    void SetInterval(int ms) override { interval_ = std::max(ms, 1); }
    int Interval() const override { return interval_; }
    void Start() override {
        active_ = true;
        due_ = clock_.NowMs() + interval_;
    }
    void Stop() override { active_ = false; }
    bool IsActive() const override { return active_; }
    void SetHandler(std::function<void()> handler) override { handler_ = std::move(handler); }

    std::optional<std::int64_t> NextDue() const override {
        // A timer whose handler is still running is not due, so a wait inside the handler cannot
        // enter it again.
        if (!active_ || running_) {
            return std::nullopt;
        }
        return due_;
    }

    void RunDue(std::int64_t nowMs) override {
        // Set before the handler runs, so that a Start() inside the handler has the last word.
        due_ = nowMs + interval_;
        if (!handler_) {
            return;
        }
        running_ = true;
        struct Reset {
            bool& flag;
            ~Reset() { flag = false; }
        } reset{running_};
        handler_();
    }

private:
    VirtualClock& clock_;
    int interval_ = 1000;
    bool active_ = false;
    bool running_ = false;
    std::int64_t due_ = 0;
    std::function<void()> handler_;
};

} // namespace

VirtualClock::VirtualClock(CivilDateTime start) : start_(EncodeDateTime(start)) {}

VirtualClock::~VirtualClock() = default;

DateTime VirtualClock::Now() const {
    return start_ + static_cast<double>(nowMs_) / 86'400'000.0;
}

std::unique_ptr<Timer> VirtualClock::CreateTimer() {
    return std::make_unique<VirtualTimer>(*this);
}

void VirtualClock::AddSource(VirtualEventSource* source) {
    sources_.push_back(source);
}

void VirtualClock::RemoveSource(VirtualEventSource* source) {
    // Leave a hole while events may be running; holes are skipped and compacted later.
    std::replace(sources_.begin(), sources_.end(), source, static_cast<VirtualEventSource*>(nullptr));
}

void VirtualClock::WaitWithMessages(int ms) {
    RunUntil(nowMs_ + std::max(ms, 0));
}

void VirtualClock::LetMessagesRun() {
    RunUntil(nowMs_);
}

bool VirtualClock::WaitUntil(const std::function<bool()>& done, int ms) {
    if (done()) {
        return true;
    }
    return RunUntil(nowMs_ + std::max(ms, 0), &done);
}

bool VirtualClock::RunUntil(std::int64_t endMs, const std::function<bool()>* done) {
    bool held = false;
    for (int events = 0; events < kMaxEventsPerWait; ++events) {
        VirtualEventSource* next = nullptr;
        std::int64_t nextDue = 0;
        for (VirtualEventSource* source : sources_) {
            if (source == nullptr) {
                continue;
            }
            const auto due = source->NextDue();
            if (due && *due <= endMs && (next == nullptr || *due < nextDue)) {
                next = source;
                nextDue = *due;
            }
        }
        if (next == nullptr) {
            break;
        }
        // An overdue event runs at the present time, never in the past: a 100 ms timer firing at
        // 100 whose handler waits 350 ms is due at 200 but runs at 450.
        nowMs_ = std::max(nowMs_, nextDue);
        ++eventsRun_;
        next->RunDue(nowMs_);
        if (done != nullptr && (*done)()) {
            held = true;
            break;
        }
    }
    if (!held) {
        // A nested wait may already have gone past the end of this one.
        nowMs_ = std::max(nowMs_, endMs);
    }
    sources_.erase(std::remove(sources_.begin(), sources_.end(), nullptr), sources_.end());
    return held || (done != nullptr && (*done)());
}

} // namespace halvane
