/*
 * Waits by running the Qt event loop, so timers, serial signals and other handlers run during a
 * wait and may change state the caller relies on. WaitWithMessages uses up its whole time,
 * WaitUntil can return as soon as its condition holds, and LetMessagesRun handles what is pending
 * without sleeping. TickMs counts from the pump's construction.
 */
#include "platform/qt_event_pump.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace halvane {
namespace {

class QtTimer final : public Timer {
public:
    QtTimer() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (handler_) {
                handler_();
            }
        });
    }
    // Members are destroyed in reverse order, handler_ before timer_, so the connection is cut
    // first and no timeout can reach a dead handler.
    ~QtTimer() override { timer_.disconnect(); }

    void SetInterval(int ms) override { timer_.setInterval(ms); }
    int Interval() const override { return timer_.interval(); }
    void Start() override { timer_.start(); }
    void Stop() override { timer_.stop(); }
    bool IsActive() const override { return timer_.isActive(); }
    void SetHandler(std::function<void()> handler) override { handler_ = std::move(handler); }

private:
    QTimer timer_;
    std::function<void()> handler_;
};

} // namespace

QtEventPump::QtEventPump() {
    elapsed_.start();
}

void QtEventPump::WaitWithMessages(int ms) {
    // A zero or negative time returns without handling any events.
    if (ms <= 0) {
        return;
    }
    QEventLoop loop;
    QTimer done;
    done.setSingleShot(true);
    done.setTimerType(Qt::PreciseTimer);
    QObject::connect(&done, &QTimer::timeout, &loop, &QEventLoop::quit);
    done.start(ms);
    loop.exec();
}

bool QtEventPump::WaitUntil(const std::function<bool()>& done, int ms) {
    // Tested before any event is handled, so a condition that already holds costs no wait; with ms
    // <= 0 this is the one test made.
    if (done()) {
        return true;
    }
    if (ms <= 0) {
        return false;
    }
    // Sleeps until events arrive, handles them and looks again; the single-shot timer
    // wakes the loop at the end of the time.
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    deadline.start(ms);
    while (deadline.isActive()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (done()) {
            return true;
        }
    }
    return done();
}

void QtEventPump::LetMessagesRun() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

std::unique_ptr<Timer> QtEventPump::CreateTimer() {
    return std::make_unique<QtTimer>();
}

} // namespace halvane
