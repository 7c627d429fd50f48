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

void QtEventPump::LetMessagesRun() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

std::unique_ptr<Timer> QtEventPump::CreateTimer() {
    return std::make_unique<QtTimer>();
}

} // namespace halvane
