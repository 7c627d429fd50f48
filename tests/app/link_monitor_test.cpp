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
        sent += bytes;
        return open;
    }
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
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0].Direction, LineDirection::Note);
    EXPECT_EQ(heard[1].Ms, 1250);
    EXPECT_EQ(heard[1].Text, "#001<CR><LF>");
    EXPECT_EQ(heard[2].Direction, LineDirection::Received);
    EXPECT_EQ(heard[2].Text, "OK<CR><LF>>");

    // A file transfer borrows the line from the monitor and gives it back.
    CollectingSink transfer;
    monitor.SetByteSink(&transfer);
    line.Receive("**");
    EXPECT_EQ(transfer.received, "**");
    EXPECT_EQ(router.received, "OK\r\n>");
}

TEST(MonitoredLink, KeepsOnlyTheNewestNotes) {
    RecordingLine line;
    MonitoredLink monitor(line);
    for (std::size_t i = 0; i < MonitoredLink::kKeptNotes + 10; ++i) {
        monitor.Send(std::to_string(i));
    }
    ASSERT_EQ(monitor.Notes().size(), MonitoredLink::kKeptNotes);
    EXPECT_EQ(monitor.Notes().front().Text, "10");
}

} // namespace
} // namespace halvane::app
