// The Qt adapters against a real pseudo-terminal: the serial link, the event pump and
// its timers, port discovery, and the protocol engine driving a simulated instrument
// through them in real time.

#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "core/date_time.h"
#include "platform/port_discovery.h"
#include "platform/qt_event_pump.h"
#include "platform/qt_serial_link.h"
#include "protocol/instrument_session.h"
#include "pty_pair.h"
#include "qt_test_environment.h"
#include "sim/instrument_factory.h"
#include "support/recording_ui.h"

namespace halvane::test {
namespace {

// Registering during static initialisation makes sure SetUp creates the QCoreApplication before a
// test body builds a notifier, timer or pump. GoogleTest owns the environment and deletes it, so
// nothing here may.
const auto* const kQt = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

class CollectingSink final : public ByteSink {
public:
    void OnBytes(std::string_view bytes) override { received.append(bytes); }
    void OnInputFlushed() override { ++flushes; }
    std::string received;
    int flushes = 0;
};

TEST(QtSerialLink, CarriesBytesBothWaysOnAPseudoTerminal) {
    PtyPair pty;
    QtSerialLink link(pty.Path());
    CollectingSink sink;
    link.SetByteSink(&sink);
    // The rate is accepted while the port is still closed; the end of the test changes it on the
    // open one.
    ASSERT_TRUE(link.SetBaudRate(38400));
    ASSERT_TRUE(link.Open()) << link.LastError();

    ASSERT_TRUE(link.Send("#032\r\n"));
    ASSERT_TRUE(link.SendChar('#'));
    // The marker is the whole expected text: a bare "#" would match the first byte and could end
    // the read before the byte from SendChar arrives.
    EXPECT_EQ(pty.ReadUntil("#032\r\n#", std::chrono::seconds(2)), "#032\r\n#");

    pty.Write("\r\n3815610M1\r\n>");
    QtEventPump pump;
    // The reply is 14 bytes: CR LF, nine characters, CR LF and the prompt. The loop stops as soon
    // as they are in and gives up after 100 waits of 10 ms, leaving the comparison below to report
    // what is short.
    for (int i = 0; i < 100 && sink.received.size() < 14; ++i) {
        pump.WaitWithMessages(10);
    }
    EXPECT_EQ(sink.received, "\r\n3815610M1\r\n>");
    EXPECT_TRUE(link.SetBaudRate(115200)); // re-rating an open port
}

TEST(QtSerialLink, PortIsOpenedExclusively) {
    PtyPair pty;
    QtSerialLink first(pty.Path());
    QtSerialLink second(pty.Path());
    ASSERT_TRUE(first.Open()) << first.LastError();
    EXPECT_FALSE(second.Open());
    EXPECT_NE(second.LastError().find(pty.Path()), std::string::npos);
    // The refused link is tried again as it stands, so a failed Open must leave the object fit for
    // another attempt.
    first.Close();
    EXPECT_TRUE(second.Open()) << second.LastError();
}

TEST(QtSerialLink, FlushInputDropsWhatHadArrivedAndTellsTheSink) {
    PtyPair pty;
    QtSerialLink link(pty.Path());
    CollectingSink sink;
    ASSERT_TRUE(link.Open());
    // No Qt events run between this write and the flush, so the bytes are still waiting when
    // FlushInput is called. The sleep only gives the terminal time to pass them to the slave side.
    pty.Write("stale bytes");
    ::usleep(20000);
    // Attached only after Open, so the count of flushes starts with the explicit call below.
    link.SetByteSink(&sink);
    link.FlushInput();
    QtEventPump pump;
    // Bytes that survived the flush would be delivered during this wait; without it the empty
    // result would prove nothing.
    pump.WaitWithMessages(50);
    EXPECT_EQ(sink.received, "");
    EXPECT_EQ(sink.flushes, 1);
}

TEST(QtSerialLink, ADeviceThatGoesAwayIsReportedOnceAndClosesTheLine) {
    PtyPair pty;
    QtSerialLink link(pty.Path());
    CollectingSink sink;
    link.SetByteSink(&sink);
    std::vector<std::string> reasons;
    link.SetLostListener([&](const std::string& reason) { reasons.push_back(reason); });
    ASSERT_TRUE(link.Open()) << link.LastError();
    // Closing the master hangs up the slave even though PtyPair still holds a slave descriptor of
    // its own.
    pty.CloseMaster();
    QtEventPump pump;
    for (int i = 0; i < 200 && reasons.empty(); ++i) {
        pump.WaitWithMessages(10);
    }
    // The loop ends at the first report, so this further wait is what would let a second one show
    // up.
    pump.WaitWithMessages(50);
    ASSERT_EQ(reasons.size(), 1u);
    EXPECT_NE(reasons.front().find(pty.Path()), std::string::npos) << reasons.front();
    EXPECT_FALSE(link.IsOpen());
    EXPECT_FALSE(link.Send("#\r\n"));
}

TEST(QtSerialLink, MissingDeviceAndClosedPortFailWithAReason) {
    QtSerialLink link("/dev/halvane-no-such-port");
    EXPECT_FALSE(link.Open());
    EXPECT_NE(link.LastError().find("/dev/halvane-no-such-port"), std::string::npos);
    EXPECT_FALSE(link.Send("#\r\n"));
    EXPECT_FALSE(QtSerialLink().Open());
}

TEST(QtEventPump, WaitsRealTimeWhileTimersTick) {
    QtEventPump pump;
    auto timer = pump.CreateTimer();
    int ticks = 0;
    timer->SetInterval(20);
    timer->SetHandler([&] { ++ticks; });
    timer->Start();
    QElapsedTimer elapsed;
    elapsed.start();
    pump.WaitWithMessages(200);
    // The 5 ms of slack allows for timer rounding. Ten ticks of 20 ms fit into the 200 ms, but
    // only five are asked for, so that a busy machine does not fail the test.
    EXPECT_GE(elapsed.elapsed(), 195);
    EXPECT_GE(ticks, 5);
    timer->Stop();
    EXPECT_FALSE(timer->IsActive());

    // A wait of nothing lets what is due run and returns: it does not wait for the next
    // timer (a minute away; a wait for it would end the test at its time limit).
    auto later = pump.CreateTimer();
    int laterTicks = 0;
    later->SetInterval(60'000);
    later->SetHandler([&] { ++laterTicks; });
    later->Start();
    pump.WaitWithMessages(0);
    EXPECT_EQ(laterTicks, 0);
    later->Stop();
}

TEST(QtEventPump, TimerDoesNotReenterItsOwnHandler) {
    QtEventPump pump;
    auto timer = pump.CreateTimer();
    int depth = 0;
    int maxDepth = 0;
    timer->SetInterval(10);
    // The handler waits 50 ms on a 10 ms timer, so further ticks fall due while it is still
    // running. If one were delivered inside that wait, depth would reach 2 and maxDepth would keep
    // it.
    timer->SetHandler([&] {
        maxDepth = std::max(maxDepth, ++depth);
        pump.WaitWithMessages(50);
        --depth;
    });
    timer->Start();
    pump.WaitWithMessages(200);
    timer->Stop();
    EXPECT_EQ(maxDepth, 1);
}

TEST(PortDiscovery, NamedPortsComeFirstAndTheListHoldsAtMostTen) {
    // Both spellings of the option count, in the order given; the program name and the unknown
    // option are passed over.
    EXPECT_EQ(PortsFromArguments({"halvane", "--port", "/dev/a", "--port=/dev/b", "--other"}),
              (std::vector<std::string>{"/dev/a", "/dev/b"}));
    // The leading, doubled and trailing colons would each give an empty name; those are dropped.
    EXPECT_EQ(SplitPortList(":/dev/x::/dev/y:"), (std::vector<std::string>{"/dev/x", "/dev/y"}));
    ::setenv("HALVANE_PORTS", "/dev/p1:/dev/p2", 1);
    EXPECT_EQ(PortsFromEnvironment(), (std::vector<std::string>{"/dev/p1", "/dev/p2"}));
    ::unsetenv("HALVANE_PORTS");

    PtyPair pty;
    // Thirteen names go in, the pty and twelve more, so the list has to be cut and the pty must
    // keep its place at the front.
    std::vector<std::string> named = {pty.Path()};
    for (int i = 0; i < 12; ++i) {
        named.push_back("/dev/named" + std::to_string(i));
    }
    const auto ports = ScanComPorts(named);
    ASSERT_EQ(ports.size(), kMaxListedPorts);
    EXPECT_EQ(ports.front(), pty.Path());
    EXPECT_TRUE(PortOpens(pty.Path())); // the scan closed what it probed
}

// A simulated instrument on the master side of the pty, in real time.
class PtyInstrument {
public:
    // Both references must outlive this object. It acts only while Qt events run, so it is the
    // engine's own waits on the pump that let the instrument hear and answer.
    PtyInstrument(PtyPair& pty, sim::InstrumentModel& model)
        : pty_(pty), model_(model), notifier_(pty.Master(), QSocketNotifier::Read) {
        clock_.start();
        QObject::connect(&notifier_, &QSocketNotifier::activated, [this] {
            const std::string bytes = pty_.ReadAvailable();
            // A pty carries bytes whatever the rate, so the model is given its own rate as the
            // PC's, and a baud mismatch cannot arise here.
            model_.Receive(bytes, model_.BaudRate(), clock_.elapsed());
        });
        QObject::connect(&tick_, &QTimer::timeout, [this] {
            // Time moves on before output is taken, so a reply that has just fallen due leaves on
            // this tick and not 2 ms later.
            model_.Advance(clock_.elapsed());
            const std::string out = model_.TakeOutput(clock_.elapsed());
            if (!out.empty()) {
                pty_.Write(out);
            }
        });
        tick_.start(2);
    }

private:
    PtyPair& pty_;
    sim::InstrumentModel& model_;
    QSocketNotifier notifier_;
    QTimer tick_;
    QElapsedTimer clock_;
};

TEST(EngineOverPty, InterruptsAndIdentifiesASimulatedInstrument) {
    PtyPair pty;
    sim::InstrumentRecipe recipe;
    recipe.preset = "vesk-svp";
    std::string error;
    auto built = sim::BuildInstrument(recipe, error);
    ASSERT_TRUE(built) << error;
    PtyInstrument instrument(pty, *built->instrument);

    InstrumentState state;
    QtEventPump pump;
    QtSerialLink link(pty.Path());
    RecordingUi ui;
    SystemClock clock;
    StopToken stop;
    // The pump fills both places that VirtualClock fills in EngineFixture, so timers and waits
    // here take real time.
    ProtocolEngine engine(state, pump, pump, link, ui, clock, stop);
    InstrumentSession session(engine);
    ASSERT_TRUE(session.ChooseBaud("115200"));

    // The test never opens the link itself; that is left to the session.
    const ConnectResult result = session.Identify();
    ASSERT_EQ(result.interrupt, InterruptOutcome::Acknowledged) << ui.Current(0);
    EXPECT_TRUE(result.read.Succeeded());
    EXPECT_EQ(state.Config.CompactFamily, InstrumentFamily::Vesk);
    EXPECT_EQ(state.Config.SoftwareCode, "3816510");
    EXPECT_EQ(ui.Current(0), "Instrument Interrogated");
}

} // namespace
} // namespace halvane::test
