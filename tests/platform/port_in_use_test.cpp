// A port another program holds: every opener of this program is refused, whatever name
// it uses for the device and even as root (which TIOCEXCL does not stop), with the words
// "in use by another program"; the holder's line is not disturbed.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/file.h>

#include "platform/qt_event_pump.h"
#include "platform/qt_serial_link.h"
#include "pty_pair.h"
#include "support/temp_folder.h"

namespace halvane::test {
namespace {

constexpr const char* kInUse = "the port is in use by another program";

class Collect final : public ByteSink {
public:
    void OnBytes(std::string_view bytes) override { received.append(bytes); }
    void OnInputFlushed() override {}
    std::string received;
};

// The holder opens the port under `holderName`, the second opener under `secondName`.
struct Opener {
    const char* name;
    bool holderUsesLink;
    bool secondUsesLink;
};

class PortInUse : public ::testing::TestWithParam<Opener> {};

TEST_P(PortInUse, SecondOpenerIsRefusedAndTheFirstKeepsItsLine) {
    PtyPair pty;
    TempFolder dir;
    const std::filesystem::path link = dir / "instrument-port";
    std::filesystem::create_symlink(pty.Path(), link);
    const std::string linkName = link.string();

    QtSerialLink holder(GetParam().holderUsesLink ? linkName : pty.Path());
    Collect sink;
    holder.SetByteSink(&sink);
    ASSERT_TRUE(holder.Open()) << holder.LastError();

    const std::string secondName = GetParam().secondUsesLink ? linkName : pty.Path();
    QtSerialLink second(secondName);
    EXPECT_FALSE(second.Open());
    EXPECT_NE(second.LastError().find(kInUse), std::string::npos) << second.LastError();
    EXPECT_NE(second.LastError().find(secondName), std::string::npos) << second.LastError();

    // The holder still has every byte of the line.
    pty.Write("1.25\t2.50\r\n");
    QtEventPump pump;
    for (int i = 0; i < 200 && sink.received.size() < 11; ++i) {
        pump.WaitWithMessages(10);
    }
    EXPECT_EQ(sink.received, "1.25\t2.50\r\n");
    ASSERT_TRUE(holder.Send("#\r\n"));
    EXPECT_EQ(pty.ReadUntil("#\r\n", std::chrono::seconds(2)), "#\r\n");

    holder.Close();
    EXPECT_TRUE(second.Open()) << second.LastError();
}

INSTANTIATE_TEST_SUITE_P(Names, PortInUse,
                         ::testing::Values(Opener{"SamePath", false, false},
                                           Opener{"LinkThenDevice", true, false},
                                           Opener{"DeviceThenLink", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Another program that holds the device locked but took no lock file: the lock on the
// device still refuses the port, although TIOCEXCL would let root through.
TEST(PortInUseByLock, ALockOnTheDeviceRefusesThePort) {
    PtyPair pty;
    const int other = ::open(pty.Path().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    QtSerialLink link(pty.Path());
    EXPECT_FALSE(link.Open());
    EXPECT_NE(link.LastError().find(kInUse), std::string::npos) << link.LastError();
    EXPECT_FALSE(link.IsOpen());
    ::close(other);
    EXPECT_TRUE(link.Open()) << link.LastError();
}

} // namespace
} // namespace halvane::test
