// Feeds arbitrary bytes to the reply handlers of both families, as replies to any read
// step, write acknowledgements and data lines, and through the packet framing. Nothing
// may crash, hang or leave the channel store inconsistent.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "protocol/family_a_replies.h"
#include "protocol/family_b_replies.h"
#include "protocol/protocol_engine.h"
#include "protocol/virtual_clock.h"

namespace {

using namespace halvane;

class NullLink final : public Link {
public:
    bool Open() override { return true; }
    void Close() override {}
    bool IsOpen() const override { return true; }
    bool SetBaudRate(int) override { return true; }
    int BaudRate() const override { return 19200; }
    bool Send(std::string_view) override { return true; }
    void FlushInput() override { NotifyInputFlushed(); }
    void FlushOutput() override {}
    std::size_t OutputPending() const override { return 0; }
    std::string LastError() const override { return {}; }
    void Receive(std::string_view bytes) { Deliver(bytes); }
};

class NullUi final : public Ui {
public:
    void SetStatus(int, const std::string&) override {}
    void SetBusy(bool) override {}
    Answer Ask(const std::string&, const std::string&, Buttons) override { return Answer::Ok; }
    void ShowError(const std::string&) override {}
    void ShowMessage(const std::string&, const std::string&) override {}
};

class CountingHandler final : public DataLineHandler {
public:
    void OnDataLine(const std::string&) override { ++lines; }
    int lines = 0;
};

constexpr const char* kStandardModules = "11;STP/THT;2;3\n49;COND;1;5\n20;EMXY;2;1";

const ChannelStore& StandardChannels() {
    static const ChannelStore store = [] {
        ChannelStore s;
        ApplyDevicesFitted(ParseDevicesFitted(kStandardModules), s);
        return s;
    }();
    return store;
}

void CheckStore(const ChannelStore& store) {
    if (store.ChannelCount() > MaxChannels || store.MeasuredChannelCount > MaxChannels) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) {
        return 0;
    }
    const bool compact = (data[0] & 1) != 0;
    const int step = data[1] % 45;
    const bool logger = (data[2] & 1) != 0;
    const std::string reply(reinterpret_cast<const char*>(data + 3), size - 3);

    // Built once: a channel store is large, and most inputs never change its channels.
    static VirtualClock clock;
    static NullLink link;
    static NullUi ui;
    static CountingHandler handler;
    static InstrumentState state;
    static StopToken stop;
    static ProtocolEngine engine(state, clock, clock, link, ui, clock, stop);
    static ChannelStore store;

    engine.SetDataLineHandler(&handler);
    engine.UseCommandFraming();
    engine.LineMatcher().Disable();
    state.Config = TInstrumentConfig{};
    state.Link = TLinkState{};
    state.Flags = SessionFlags{};
    state.Config.CompactFamily = FamilyFromCompact(compact);
    state.Config.DirectReadingOnly = logger ? 0 : 1;
    state.Config.SoftwareCode = compact ? "3816630" : "3815720";
    // Channels of every role, so every reply handler has work. Emptying a store costs
    // far more than a run, so it happens only when a run changed the channel list.
    if (state.Store.ChannelNames() != StandardChannels().ChannelNames()) {
        state.Store.Empty(0, 0);
        ApplyDevicesFitted(ParseDevicesFitted(kStandardModules), state.Store);
    }
    for (int slot = 0; slot < MaxChannels; ++slot) {
        state.Store.SetChannelUnit(slot, "");
        state.Store.SetChannelUserCal(slot, "");
    }
    state.Store.MeasuredChannelCount = StandardChannels().MeasuredChannelCount;
    if (store.ChannelCount() != 0) {
        store.Empty(0, 0);
    }
    store.MeasuredChannelCount = 0;

    // As a reply packet of the given step.
    state.Link.ExchangeStep = step;
    state.Link.AttemptCount = 2 + data[2] % 5;
    state.Link.UserCalChannel = data[2] % 31;
    engine.OnReplyPacket(reply);
    CheckStore(state.Store);

    // Through the framing, as command replies and as data lines.
    engine.ReplyMatcher().Enable();
    link.Receive(reply);
    state.Link.ExchangeStep = kStepRunning;
    engine.ReplyMatcher().SetLineFraming();
    engine.ReplyMatcher().Enable();
    link.Receive(reply);
    engine.LineMatcher().Enable();
    link.Receive(reply);
    CheckStore(state.Store);

    // The parsers on their own, where they keep what they read.
    TInstrumentConfig config;
    try {
        ApplyDevicesFitted(ParseDevicesFitted(reply), store);
    } catch (const std::exception&) {
    }
    MergeUnits(reply, reply.substr(reply.size() / 2), logger, store, config);
    ApplyChannelSetup(store, config);
    (void)ParseFileTableA(reply);
    (void)ParseDirListing(reply);
    CheckStore(store);
    return 0;
}
