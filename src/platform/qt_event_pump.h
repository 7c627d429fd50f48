#pragma once
// Waiting in the programs: a nested event loop ended by a single-shot timer, so the
// interface, the serial port and the timers keep working while a sequence waits. Needs
// a QCoreApplication (or QApplication) on the calling thread.

#include <QElapsedTimer>

#include "protocol/pump.h"

namespace halvane {

class QtEventPump final : public Pump, public TimerFactory {
public:
    QtEventPump();

    void WaitWithMessages(int ms) override;
    void LetMessagesRun() override;
    bool WaitUntil(const std::function<bool()>& done, int ms) override;
    std::int64_t TickMs() const override { return elapsed_.elapsed(); }
    std::unique_ptr<Timer> CreateTimer() override;

private:
    QElapsedTimer elapsed_;
};

} // namespace halvane
