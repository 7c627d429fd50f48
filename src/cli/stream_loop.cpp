/*
 * Runs a Qt event loop until there is a reason to stop. Finish, the signal handler and both timers
 * go through Stop, which records the reason and quits the loop if it is running.
 */
#include "cli/stream_loop.h"

#include <QEventLoop>
#include <QTimer>

#include <cmath>

namespace halvane::cli {

StreamLoop::StreamLoop(std::function<bool()> portOpen)
    : portOpen_(std::move(portOpen)), signals_([this] {
          Stop(StopReason::Signal);
          if (signalHook_) {
              signalHook_();
          }
      }) {}

void StreamLoop::Finish() {
    Stop(StopReason::Finished);
}

// The first reason wins; later ones only quit.
void StreamLoop::Stop(StopReason reason) {
    if (!reason_) {
        reason_ = reason;
    }
    if (quit_) {
        quit_();
    }
}

StopReason StreamLoop::Run(std::optional<double> seconds) {
    // A stop that came before Run ends it without waiting.
    if (reason_) {
        return *reason_;
    }
    QEventLoop loop;
    QTimer timeUp;
    timeUp.setSingleShot(true);
    QObject::connect(&timeUp, &QTimer::timeout, [this] { Stop(StopReason::TimeUp); });
    if (seconds) {
        // Negative times count as zero; 1.5 becomes 1500.
        timeUp.start(static_cast<int>(std::lround(std::max(0.0, *seconds) * 1000.0)));
    }
    QTimer portCheck;
    portCheck.setInterval(250);
    QObject::connect(&portCheck, &QTimer::timeout, [this] {
        if (portOpen_ && !portOpen_()) {
            Stop(StopReason::PortLost);
        }
    });
    portCheck.start();
    quit_ = [&loop] { loop.quit(); };
    loop.exec();
    quit_ = nullptr;
    return reason_.value_or(StopReason::Finished);
}

} // namespace halvane::cli
