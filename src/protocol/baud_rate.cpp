// Keeping the PC and the instrument on one line rate: the search that tries rate after
// rate while interrupting, and the change that moves a connected instrument to a new rate.

#include <algorithm>
#include <string>

#include "protocol/protocol_engine.h"

namespace halvane {
namespace {
constexpr int kPortRestartPauseMs = 150;
} // namespace

bool ProtocolEngine::RestartPortAtBaudRate() {
    LineBusyGuard busy(state_.Link);
    Pump& pump = ctx_.pump;
    port_.Close();
    pump.WaitWithMessages(kPortRestartPauseMs);
    pump.LetMessagesRun();
    bool ok = port_.SetBaudRate(state_.Config.BaudRate);
    pump.WaitWithMessages(kPortRestartPauseMs);
    pump.LetMessagesRun();
    ok = port_.Open() && ok;
    pump.WaitWithMessages(kPortRestartPauseMs);
    pump.LetMessagesRun();
    return ok;
}

void ProtocolEngine::TryNextBaudRate() {
    TLinkState& link = state_.Link;
    const int index = std::clamp(link.BaudSearchIndex, 0, static_cast<int>(kBaudSearchRates.size()) - 1);
    state_.Config.BaudRate = kBaudSearchRates[index];
    RestartPortAtBaudRate();
    link.BaudSearchIndex = index + 1;
    ctx_.Status(1, "Trying Baud Rate " + std::to_string(state_.Config.BaudRate));
    lineMatcher_.Enable();
    interruptTick_->Start();
}

bool ProtocolEngine::ChangeInstrumentBaud() {
    LineBusyGuard busy(state_.Link);
    ctx_.ui.SetBusy(true);
    keepAlive_->Stop();

    const std::string rate = std::to_string(state_.Config.BaudRate);
    const std::string command = ctx_.CompactFamily() ? "#059;" + rate + ";1\r\n" : "#059;" + rate + "\r\n";
    ctx_.Status(0, "Changing Instrument Baud Rate");
    ctx_.Status(1, command);
    if (!ctx_.Transmit(command)) {
        ctx_.FlushBoth();
    }
    ctx_.pump.LetMessagesRun();
    ctx_.pump.WaitWithMessages(1000); // the instrument switches; it does not answer

    RestartPortAtBaudRate();
    const bool answered = InterruptInstrument(AfterInterrupt::Nothing);

    ctx_.Status(0, "Baud Rate Changed to " + rate + " baud");
    ctx_.Status(1, "");
    ctx_.ui.SetBusy(false);
    return answered;
}

} // namespace halvane
