// InterruptInstrument and the events that serve it: a running or sleeping instrument is
// sent a bare "#" until it answers "ERROR" (a bad command, so it is listening), while the
// interrupt tick gives up or, in a baud search, moves the port to the next rate.

#include <algorithm>
#include <cstdint>
#include <exception>

#include "protocol/protocol_engine.h"
#include "protocol/reply_text.h"

namespace halvane {
namespace {

constexpr const char* kNewPowerSource = "New power source. Instrument initialising please wait.";
constexpr int kEnableTries = 5;
// After the cancel sequence the sender's last frames run out: the line must stay quiet
// this long, waiting at most kStrayDrainLimitMs.
constexpr std::int64_t kStrayQuietMs = 1000;
constexpr std::int64_t kStrayDrainLimitMs = 10000;
// A sender that keeps on after this many cancels is left to the interrupt's own limit
// (each cancel gives the instrument its full time to answer again).
constexpr int kMaxStrayCancels = 3;

} // namespace

bool ProtocolEngine::InterruptInstrument(AfterInterrupt after) {
    TLinkState& link = state_.Link;
    Pump& pump = ctx_.pump;
    bool acknowledged = false;
    try {
        ctx_.Status(0, "Attempting to Interrupt Instrument");
        ctx_.Status(1, "");
        link.InterruptAcknowledged = 0;
        link.PowerUpReported = 0;
        interruptGivenUp_ = false;
        lastIdentification_ = SequenceResult{};
        strayTransferCancelled_ = false;
        strayCancels_ = 0;
        frameSpotter_.Reset();
        spottingFrames_ = true;
        struct StopSpotting {
            bool& flag;
            ~StopSpotting() { flag = false; }
        } stopSpotting{spottingFrames_};
        lineMatcher_.Enable();
        for (int tries = 0; !lineMatcher_.IsEnabled() && tries < kEnableTries; ++tries) {
            pump.WaitWithMessages(1000);
            lineMatcher_.Enable();
        }
        interruptTick_->Start();
        link.AttemptCount = 0;
        bool gaveUp = false;
        const auto giveUp = [&] {
            gaveUp = true;
            link.AttemptCount = kStepFinished; // as observers know a failed interrupt by
        };
        ctx_.Status(0, "Attempting to Interrupt Instrument");

        // A line that refuses the bytes ends the attempt as a failure.
        const auto send = [&](std::string_view bytes, int thenWaitMs) {
            if (!port_.Send(bytes)) {
                giveUp();
                return false;
            }
            pump.WaitWithMessages(thenWaitMs);
            return true;
        };
        // The wait after a line end is the instrument's time to answer it: it ends once
        // the "ERROR" line that answers this send and the prompt after it have come (or at
        // its full length when none comes, as from an instrument still asleep), so neither
        // the next send nor the next program on the port meets an answer on its way.
        const auto sendLineEnd = [&](std::string_view bytes, int waitMs) {
            if (!port_.Send(bytes)) {
                link.AttemptCount = kStepFinished;
                return false;
            }
            const unsigned long long heard = errorLinesHeard_;
            pump.WaitUntil([&] { return errorLinesHeard_ > heard && promptLast_; }, waitMs);
            return true;
        };
        // Frames instead of a prompt (a transfer still running): the transfer is stopped
        // before the instrument is spoken to again, also when they came just as the
        // interrupt gave up.
        const auto strayFrames = [&] {
            return frameSpotter_.Heard() && strayCancels_ < kMaxStrayCancels &&
                   link.InterruptAcknowledged != 1 && link.PowerUpReported == 0 && !ctx_.stop.Requested() &&
                   link.PortLost == 0;
        };
        for (;;) {
            do {
                if (ctx_.stop.Requested() || link.PortLost == 1) {
                    giveUp(); // the operator stopped, or the port went away
                    break;
                }
                if (strayFrames()) {
                    break;
                }
                lineMatcher_.Enable();
                pump.LetMessagesRun();
                // The 200 ms after the bare "#" stays whole: nothing answers a lone
                // character, and a sleeping instrument needs the time to wake on it.
                if (!send("#", 200) || !sendLineEnd("\r\n", 1000) || !sendLineEnd("#\r\n", 1000)) {
                    break;
                }
                if (interruptGivenUp_) {
                    giveUp();
                }
            } while (link.InterruptAcknowledged != 1 && !gaveUp);
            if (!strayFrames()) {
                break;
            }
            if (!CancelStrayTransfer()) {
                giveUp();
                break;
            }
            // The instrument gets its whole time again once the transfer has stopped.
            gaveUp = false;
            interruptGivenUp_ = false;
            link.AttemptCount = 0;
        }

        lineMatcher_.Disable();
        interruptTick_->Stop();

        if (gaveUp || interruptGivenUp_) {
            giveUp();
            ctx_.Status(0, "Failed to Interrupt");
            if (ctx_.stop.Requested() || link.PortLost == 1) {
                link.Phase = LinkPhase::Stopped;
            }
        } else {
            ctx_.Status(0, "Interrupted Instrument");
            acknowledged = true;
            link.Phase = LinkPhase::Idle; // at its prompt
            if (after == AfterInterrupt::Identify) {
                Identify();
            }
        }
        keepAlive_->Start();
    } catch (const std::exception&) {
        acknowledged = false;
        link.AttemptCount = kStepFinished;
        ctx_.Status(0, "Failed to Interrupt");
        lineMatcher_.Disable();
        interruptTick_->Stop();
        ctx_.FlushBoth();
    }
    return acknowledged;
}

bool ProtocolEngine::CancelStrayTransfer() {
    TLinkState& link = state_.Link;
    Pump& pump = ctx_.pump;
    strayTransferCancelled_ = true;
    ++strayCancels_;
    ctx_.Status(0, "A file transfer was still running: cancelling it");
    // The time to answer starts again once the transfer has stopped.
    interruptTick_->Stop();
    if (!port_.Send(kZmodemCancelSequence)) {
        return false;
    }
    const std::int64_t start = pump.TickMs();
    link.LastByteTickMs = std::max<long long>(link.LastByteTickMs, start);
    while (pump.TickMs() - link.LastByteTickMs < kStrayQuietMs &&
           pump.TickMs() - start < kStrayDrainLimitMs && !ctx_.stop.Requested() && link.PortLost == 0) {
        pump.WaitWithMessages(100);
    }
    port_.FlushInput();
    frameSpotter_.Reset();
    interruptTick_->Start();
    ctx_.Status(0, "Attempting to Interrupt Instrument");
    return true;
}

void ProtocolEngine::Identify() {
    TLinkState& link = state_.Link;
    TInstrumentConfig& config = state_.Config;
    link.IdentifyOnly = 1;
    link.ReadScope = 1;
    config.SetPressureTare = 0;
    config.ZeroPressureTare = 0;
    config.EraseMemory = 0;
    // Any instrument answers "#032"; read as family B, the reply tells the true family.
    config.CompactFamily = InstrumentFamily::Vesk;
    lastIdentification_ = ReadConfigB();
    link.IdentifyOnly = 0;
}

void ProtocolEngine::OnLinePacket(const std::string& line) {
    TLinkState& link = state_.Link;
    if (Contains(line, "ERROR")) {
        link.InterruptAcknowledged = 1;
        ++errorLinesHeard_;
    }
    if (Contains(line, kNewPowerSource)) {
        interruptGivenUp_ = true;
        link.AttemptCount = kStepFinished;
        link.PowerUpReported = 1;
        ctx_.Status(1, line);
    }
}

void ProtocolEngine::OnInterruptTick() {
    if (inInterruptTick_) {
        return;
    }
    inInterruptTick_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{inInterruptTick_};

    TLinkState& link = state_.Link;
    // An instrument that has answered is not given up on.
    if (link.InterruptAcknowledged == 1) {
        return;
    }
    lineMatcher_.Disable();
    ctx_.pump.LetMessagesRun();
    ctx_.pump.WaitWithMessages(1000);
    if (link.BaudSearchIndex >= kBaudSearchEnd) {
        interruptGivenUp_ = true;
        link.AttemptCount = kStepFinished;
    } else {
        TryNextBaudRate();
    }
}

} // namespace halvane
