/*
 * Sits between a caller and the real line: commands go down to `line_`, while bytes, input flushes
 * and a lost port come back up through it, and a readable copy of the traffic is taken on the way.
 * Both directions share one buffer of raw bytes, which Gather fills and FlushPending turns into a
 * note. Whatever would upset the order of the notes empties that buffer first. The wrapped line
 * must outlive the monitor, whose destructor still calls it.
 */
#include "app/link_monitor.h"

#include <cstdio>

namespace halvane::app {

std::string ReadableBytes(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        // Where char is signed, 0xE9 would be negative and format as FFFFFFE9; as unsigned it
        // gives <0xE9>.
        const auto byte = static_cast<unsigned char>(c);
        switch (byte) {
        case '\r':
            text += "<CR>";
            break;
        case '\n':
            text += "<LF>";
            break;
        case '\t':
            text += "<TAB>";
            break;
        case 0x1B:
            text += "<ESC>";
            break;
        default:
            if (byte < 0x20 || byte > 0x7E) {
                char code[8];
                std::snprintf(code, sizeof code, "<0x%02X>", byte);
                text += code;
            } else {
                text += c;
            }
        }
    }
    return text;
}

MonitoredLink::MonitoredLink(Link& line, std::function<std::int64_t()> clockMs)
    : line_(line), clockMs_(std::move(clockMs)) {
    line_.SetByteSink(this);
    line_.SetLostListener([this](const std::string& reason) {
        Note(LineDirection::Note, "port lost: " + reason);
        NotifyLost(reason);
    });
}

// The lost listener captures `this`, so it must go before the monitor does. The sink is cleared
// only while it is still this object, leaving one set since in place.
MonitoredLink::~MonitoredLink() {
    line_.SetLostListener(nullptr);
    if (line_.CurrentByteSink() == this) {
        line_.SetByteSink(nullptr);
    }
}

std::int64_t MonitoredLink::Now() const {
    return clockMs_ ? clockMs_()
                    : std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                            start_)
                          .count();
}

void MonitoredLink::Note(LineDirection direction, std::string text) {
    FlushPending();
    Note(direction, std::move(text), Now());
}

void MonitoredLink::Gather(LineDirection direction, std::string_view bytes) {
    if (!pending_.empty() && pendingDirection_ != direction) {
        FlushPending();
    }
    const std::int64_t now = Now();
    // One chunk may hold several lines: "a\nb" notes "a<LF>" and leaves "b" pending. Without a
    // line feed, 500 bytes give two notes of 240 and leave 20.
    for (const char c : bytes) {
        if (pending_.empty()) {
            pendingDirection_ = direction;
            pendingMs_ = now;
        }
        pending_ += c;
        if (c == '\n' || pending_.size() >= kLongestLine) {
            FlushPending();
        }
    }
    lastByteMs_ = now;
}

void MonitoredLink::FlushPending() {
    if (pending_.empty()) {
        return;
    }
    std::string text = ReadableBytes(pending_);
    // Emptied before the note goes out, so a listener that calls back in finds nothing to note
    // twice. The three-argument Note is used because the other one flushes first and would come
    // back here.
    pending_.clear();
    Note(pendingDirection_, std::move(text), pendingMs_);
}

void MonitoredLink::FlushIdle(std::int64_t idleMs) {
    if (!pending_.empty() && Now() - lastByteMs_ >= idleMs) {
        FlushPending();
    }
}

void MonitoredLink::Note(LineDirection direction, std::string text, std::int64_t ms) {
    LineTraffic traffic;
    traffic.Ms = ms;
    traffic.Direction = direction;
    traffic.Text = std::move(text);
    notes_.push_back(traffic);
    if (notes_.size() > kKeptNotes) {
        notes_.pop_front();
    }
    if (listener_) {
        listener_(notes_.back());
    }
}

bool MonitoredLink::Open() {
    const bool opened = line_.Open();
    Note(LineDirection::Note, opened ? "port opened at " + std::to_string(line_.BaudRate()) + " baud"
                                     : "port not opened: " + line_.LastError());
    return opened;
}

void MonitoredLink::Close() {
    line_.Close();
    Note(LineDirection::Note, "port closed");
}

bool MonitoredLink::SetBaudRate(int baud) {
    const bool set = line_.SetBaudRate(baud);
    Note(LineDirection::Note, "baud rate " + std::to_string(baud) + (set ? "" : " refused"));
    return set;
}

bool MonitoredLink::Send(std::string_view bytes) {
    // Gathered before the line is called, so a reply delivered during the call is still noted
    // after its command.
    Gather(LineDirection::Sent, bytes);
    return line_.Send(bytes);
}

bool MonitoredLink::SendChar(char c) {
    Gather(LineDirection::Sent, std::string_view(&c, 1));
    return line_.SendChar(c);
}

void MonitoredLink::FlushInput() {
    line_.FlushInput();
}

void MonitoredLink::FlushOutput() {
    line_.FlushOutput();
}

void MonitoredLink::OnBytes(std::string_view bytes) {
    // Gathered before delivery: a receiver that answers at once then has its answer noted after
    // these bytes.
    Gather(LineDirection::Received, bytes);
    Deliver(bytes);
}

void MonitoredLink::OnBytesArrived(std::string_view bytes, DateTime arrivedAt) {
    Gather(LineDirection::Received, bytes);
    Deliver(bytes, arrivedAt);
}

void MonitoredLink::OnInputFlushed() {
    NotifyInputFlushed();
}

} // namespace halvane::app
