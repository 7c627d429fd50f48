/*
 * Puts a MonitoredLink between a fake serial line and a byte sink, and checks that bytes pass
 * unchanged in both directions while a readable log of them is kept. Bytes sent go through the
 * monitor into the fake's record; bytes played with Receive travel the other way, to whichever
 * sink is set at that moment. A note is closed by a line end, by traffic in the other direction or
 * by FlushIdle, and carries the time of its first byte. Two of the tests supply that time from a
 * variable, which has to be set before the call it should apply to.
 */
#include "app/link_monitor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace halvane::app {
namespace {

// A line that records what is sent and lets the test play incoming bytes.
class RecordingLine final : public Link {
public:
    bool Open() override { return open = true; }
    void Close() override { open = false; }
    bool IsOpen() const override { return open; }
    bool SetBaudRate(int rate) override {
        baud = rate;
        return true;
    }
    int BaudRate() const override { return baud; }
    bool Send(std::string_view bytes) override {
        // The bytes are recorded even while the line is closed, and the result alone tells the
        // caller so. The test of the newest notes sends without opening the line.
        sent += bytes;
        return open;
    }
    // There is no input buffer to clear here, so the flush is just reported onward. That report is
    // what the sink counts as having come through the monitor.
    void FlushInput() override { NotifyInputFlushed(); }
    void FlushOutput() override {}
    std::size_t OutputPending() const override { return 0; }
    std::string LastError() const override { return "no such port"; }
    void Receive(std::string_view bytes) { Deliver(bytes); }

    bool open = false;
    int baud = 19200;
    std::string sent;
};

class CollectingSink final : public ByteSink {
public:
    void OnBytes(std::string_view bytes) override { received += bytes; }
    void OnInputFlushed() override { ++flushes; }
    std::string received;
    int flushes = 0;
};

TEST(ReadableBytes, ControlCharactersAndHighBytesBecomeNames) {
    EXPECT_EQ(ReadableBytes("#001\r\n"), "#001<CR><LF>");
    EXPECT_EQ(ReadableBytes(std::string("a\tb\x1b\x01\xff", 6)), "a<TAB>b<ESC><0x01><0xFF>");
    // The length has to be given: built from the bare literal, the string would end at the zero
    // byte and be empty.
    EXPECT_EQ(ReadableBytes(std::string("\0", 1)), "<0x00>");
}

TEST(MonitoredLink, PassesEverythingThroughAndNotesItWithTheTime) {
    RecordingLine line;
    std::int64_t now = 0;
    MonitoredLink monitor(line, [&now] { return now; });
    CollectingSink router;
    monitor.SetByteSink(&router);
    std::vector<LineTraffic> heard;
    monitor.SetListener([&heard](const LineTraffic& t) { heard.push_back(t); });

    now = 5;
    EXPECT_TRUE(monitor.Open());
    now = 1250;
    EXPECT_TRUE(monitor.Send("#001\r\n"));
    line.Receive("OK\r\n>");
    monitor.FlushInput();

    EXPECT_EQ(line.sent, "#001\r\n");
    EXPECT_EQ(router.received, "OK\r\n>");
    EXPECT_EQ(router.flushes, 1);
    // Three notes: the opening, the command and "OK" with its line end. The ">" that came in the
    // same call is still held back, and flushing the input does not push it out.
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0].Direction, LineDirection::Note);
    EXPECT_EQ(heard[1].Ms, 1250);
    EXPECT_EQ(heard[1].Text, "#001<CR><LF>");
    EXPECT_EQ(heard[2].Direction, LineDirection::Received);
    EXPECT_EQ(heard[2].Text, "OK<CR><LF>");
    monitor.FlushIdle(0); // the prompt, which ends no line
    ASSERT_EQ(heard.size(), 4u);
    EXPECT_EQ(heard[3].Text, ">");

    // A file transfer borrows the line from the monitor and gives it back.
    CollectingSink transfer;
    monitor.SetByteSink(&transfer);
    line.Receive("**");
    EXPECT_EQ(transfer.received, "**");
    EXPECT_EQ(router.received, "OK\r\n>");
}

TEST(MonitoredLink, GathersFragmentsIntoLinesWithTheTimeOfTheirFirstByte) {
    RecordingLine line;
    std::int64_t now = 0;
    MonitoredLink monitor(line, [&now] { return now; });
    CollectingSink router;
    monitor.SetByteSink(&router);
    EXPECT_TRUE(monitor.Open());
    // Opening leaves a note of its own, so the comparison below starts after the notes already
    // there.
    const std::size_t before = monitor.Notes().size();

    // The interrupt goes as "#" and, 200 ms later, the line end: one line sent.
    now = 100;
    monitor.SendChar('#');
    now = 300;
    monitor.Send("\r\n");
    // A reply and a data line handed over a byte or two at a time.
    const std::string reply = "KORVA CTD\r\n>\r\n   12.345\t  8.100\r\n";
    // Two-byte pieces cut across the line ends: the first CR arrives with the "D" at i = 8, its LF
    // with the ">" at i = 10. One piece can thus end a line and begin the next.
    for (std::size_t i = 0; i < reply.size(); i += 2) {
        now = 400 + static_cast<std::int64_t>(i);
        line.Receive(reply.substr(i, 2));
    }
    now = 500;
    monitor.FlushIdle(200); // quiet for less than 200 ms: nothing unfinished is held anyway
    // The next command cuts an unfinished reply short.
    line.Receive("ER");
    now = 600;
    monitor.Send("#033\r\n");

    std::vector<std::pair<LineDirection, std::string>> lines;
    std::vector<std::int64_t> times;
    for (std::size_t i = before; i < monitor.Notes().size(); ++i) {
        lines.emplace_back(monitor.Notes()[i].Direction, monitor.Notes()[i].Text);
        times.push_back(monitor.Notes()[i].Ms);
    }
    const std::vector<std::pair<LineDirection, std::string>> expected{
        {LineDirection::Sent, "#<CR><LF>"},     {LineDirection::Received, "KORVA CTD<CR><LF>"},
        {LineDirection::Received, "><CR><LF>"}, {LineDirection::Received, "   12.345<TAB>  8.100<CR><LF>"},
        {LineDirection::Received, "ER"},        {LineDirection::Sent, "#033<CR><LF>"},
    };
    EXPECT_EQ(lines, expected);
    ASSERT_EQ(times.size(), expected.size());
    EXPECT_EQ(times[0], 100);
    // The first reply line is stamped 400, when "KO" came, and not 410, when its LF completed it.
    EXPECT_EQ(times[1], 400);
    EXPECT_EQ(router.received, reply + "ER") << "bytes reach the matchers at once, not by line";
}

TEST(MonitoredLink, KeepsOnlyTheNewestNotes) {
    RecordingLine line;
    MonitoredLink monitor(line);
    // Ten notes more than are kept push out those numbered 0 to 9, which leaves "10" as the
    // oldest.
    for (std::size_t i = 0; i < MonitoredLink::kKeptNotes + 10; ++i) {
        monitor.Send(std::to_string(i) + "\n");
    }
    ASSERT_EQ(monitor.Notes().size(), MonitoredLink::kKeptNotes);
    EXPECT_EQ(monitor.Notes().front().Text, "10<LF>");
}

} // namespace
} // namespace halvane::app
