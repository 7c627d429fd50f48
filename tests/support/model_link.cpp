/*
 * Connects protocol code to an instrument model in the same process, with a virtual clock
 * supplying the time. Send passes bytes to the model at once and logs them, while the model's
 * replies wait until the clock calls RunDue, which takes them out, applies the simulated line
 * damage and delivers them to the listener. NextDue tells the clock when the model next has
 * something to do. Both directions depend on the open flag, and each side has its own line speed.
 */
#include "support/model_link.h"

namespace halvane {

ModelLink::ModelLink(VirtualClock& clock, sim::InstrumentModel& model) : clock_(clock), model_(model) {
    clock_.AddSource(this);
}

ModelLink::~ModelLink() {
    clock_.RemoveSource(this);
}

bool ModelLink::Open() {
    if (unplugged_) {
        return false; // lastError_ still says why
    }
    open_ = true;
    lastError_.clear();
    return true;
}

void ModelLink::Close() {
    open_ = false;
}

void ModelLink::Unplug() {
    const bool wasOpen = open_;
    // The state and error text are set before the listener is told, so a callback that queries the
    // link already sees it closed. A second Unplug notifies nobody.
    open_ = false;
    unplugged_ = true;
    lastError_ = "the device was removed";
    if (wasOpen) {
        NotifyLost(lastError_);
    }
}

bool ModelLink::SetBaudRate(int baud) {
    if (baud <= 0) {
        lastError_ = "invalid baud rate";
        return false;
    }
    baud_ = baud;
    return true;
}

bool ModelLink::Send(std::string_view bytes) {
    if (!open_) {
        lastError_ = "port not open";
        return false;
    }
    if (failWrites_) {
        lastError_ = "write failed";
        return false;
    }
    writes_.push_back({clock_.NowMs(), std::string(bytes), baud_});
    model_.Receive(bytes, baud_, clock_.NowMs());
    return true;
}

void ModelLink::FlushInput() {
    // What the model has already sent is gone; what it sends later still arrives.
    model_.Advance(clock_.NowMs());
    (void)model_.TakeOutput(clock_.NowMs());
    NotifyInputFlushed();
}

std::optional<std::int64_t> ModelLink::NextDue() const {
    return model_.NextEventTime();
}

void ModelLink::RunDue(std::int64_t nowMs) {
    model_.Advance(nowMs);
    // The output is taken even when the line is closed or cut, so those bytes are lost and not
    // delivered late.
    std::string out = model_.TakeOutput(nowMs);
    if (!open_ || out.empty() || inputCut_) {
        return;
    }
    if (digitsDamaged_) {
        for (char& c : out) {
            if (c >= '0' && c <= '9') {
                c = '?';
            }
        }
    }
    if (baud_ != model_.BaudRate()) {
        // Framing errors: the PC sees noise that never forms a line break or a prompt.
        for (char& c : out) {
            // The high nibble is forced to F, so CR (0x0D) becomes 0xFD and '>' (0x3E) becomes
            // 0xFE.
            c = static_cast<char>(0xF0 | (static_cast<unsigned char>(c) & 0x0F));
        }
    }
    Deliver(out);
}

std::string ModelLink::WrittenText() const {
    std::string text;
    for (const Write& w : writes_) {
        text += w.bytes;
    }
    return text;
}

std::vector<std::string> ModelLink::WrittenCommands() const {
    std::vector<std::string> commands;
    // Cutting the joined text, not the single writes, keeps a command sent in several pieces as
    // one entry.
    const std::string text = WrittenText();
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t at = text.find("\r\n", from);
        if (at == std::string::npos) {
            commands.push_back(text.substr(from));
            break;
        }
        commands.push_back(text.substr(from, at - from));
        from = at + 2;
    }
    return commands;
}

} // namespace halvane
