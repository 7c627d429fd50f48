#pragma once
// A look at the serial line for the operator: a Link that passes everything through to
// the real one and notes, with the time, what was sent and what came back. Bytes are
// gathered into lines (up to and with a line feed) before they are noted, however the
// port hands them over; a line is noted unfinished when the other side starts, when
// something else is noted, or when the line has been quiet a while (FlushIdle). The
// communications monitor window shows the notes; control characters are made readable.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "protocol/link.h"

namespace halvane::app {

enum class LineDirection { Sent, Received, Note };

struct LineTraffic {
    std::int64_t Ms = 0; // since the monitor was made
    LineDirection Direction = LineDirection::Sent;
    std::string Text; // readable: "#001<CR><LF>"
};

// "<CR>", "<LF>", "<TAB>", "<ESC>" and "<0xNN>" for the other control characters and
// bytes above 126; printable characters unchanged.
std::string ReadableBytes(std::string_view bytes);

class MonitoredLink final : public Link, private ByteSink {
public:
    // `clockMs` gives the time of each note (a test passes its own).
    explicit MonitoredLink(Link& line, std::function<std::int64_t()> clockMs = {});
    ~MonitoredLink() override;

    // Called for every note as it is made; the newest notes are also kept (at most
    // kKeptNotes).
    void SetListener(std::function<void(const LineTraffic&)> listener) { listener_ = std::move(listener); }
    const std::deque<LineTraffic>& Notes() const { return notes_; }
    static constexpr std::size_t kKeptNotes = 2000;
    // A line longer than this is noted in parts.
    static constexpr std::size_t kLongestLine = 240;

    // Notes the unfinished line when nothing has come for `idleMs`.
    void FlushIdle(std::int64_t idleMs);

    bool Open() override;
    void Close() override;
    bool IsOpen() const override { return line_.IsOpen(); }
    bool SetBaudRate(int baud) override;
    int BaudRate() const override { return line_.BaudRate(); }
    bool Send(std::string_view bytes) override;
    bool SendChar(char c) override;
    void FlushInput() override;
    void FlushOutput() override;
    std::size_t OutputPending() const override { return line_.OutputPending(); }
    std::string LastError() const override { return line_.LastError(); }

private:
    void OnBytes(std::string_view bytes) override;
    void OnBytesArrived(std::string_view bytes, DateTime arrivedAt) override;
    void OnInputFlushed() override;
    void Note(LineDirection direction, std::string text);
    void Note(LineDirection direction, std::string text, std::int64_t ms);
    std::int64_t Now() const;
    // Gathers bytes going one way into lines.
    void Gather(LineDirection direction, std::string_view bytes);
    void FlushPending();

    Link& line_;
    std::function<std::int64_t()> clockMs_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::function<void(const LineTraffic&)> listener_;
    std::deque<LineTraffic> notes_;
    std::string pending_; // raw bytes of the unfinished line
    LineDirection pendingDirection_ = LineDirection::Received;
    std::int64_t pendingMs_ = 0; // when its first byte went or came
    std::int64_t lastByteMs_ = 0;
};

} // namespace halvane::app
