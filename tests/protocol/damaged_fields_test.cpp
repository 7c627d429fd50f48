// Fixed-form configuration fields under line damage, on the virtual clock: a simulated
// instrument whose given replies arrive damaged on their first sends. A damaged reply is
// asked again and the instrument's true value stored; one damaged on every send is not
// stored at all but reported as not read; either way the read says the line was noisy.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine_fixture.h"
#include "model_fixture.h"

namespace halvane::test {
namespace {

// Passes a simulated instrument through, except that the replies to one command arrive
// with a text replaced: a different damage for each send in the list, then whole again.
class DamagingModel final : public sim::InstrumentModel {
public:
    using Damage = std::pair<std::string, std::string>; // text in the reply -> what arrives

    DamagingModel(sim::InstrumentModel& inner, std::string command, std::vector<Damage> damages)
        : inner_(inner), command_(std::move(command)), damages_(std::move(damages)) {}

    int Damaged() const { return damaged_; }

    void Receive(std::string_view bytes, int pcBaud, std::int64_t nowMs) override {
        for (const char c : bytes) {
            // The instrument answers at the CR; the LF may follow a character later.
            if (c == '\r' || c == '\n') {
                const std::string line = line_;
                line_.clear();
                if (line.empty()) {
                    continue;
                }
                holding_ = line == command_ && sends_ < damages_.size();
                if (holding_) {
                    damage_ = damages_[sends_];
                }
                sends_ += line == command_ ? 1 : 0;
            } else {
                line_ += c;
            }
        }
        inner_.Receive(bytes, pcBaud, nowMs);
    }
    void Advance(std::int64_t nowMs) override { inner_.Advance(nowMs); }
    std::string TakeOutput(std::int64_t nowMs) override {
        std::string out = inner_.TakeOutput(nowMs);
        if (!holding_) {
            return out;
        }
        // The whole reply is held until its prompt, then handed on damaged.
        held_ += out;
        if (held_.size() < 3 || held_.back() != '>') {
            return {};
        }
        std::string reply = std::move(held_);
        held_.clear();
        holding_ = false;
        const std::size_t at = reply.find(damage_.first);
        if (at == std::string::npos) {
            throw std::runtime_error("the reply to " + command_ + " holds no \"" + damage_.first +
                                     "\": " + reply);
        }
        reply.replace(at, damage_.first.size(), damage_.second);
        ++damaged_;
        return reply;
    }
    std::optional<std::int64_t> NextEventTime() const override { return inner_.NextEventTime(); }
    int BaudRate() const override { return inner_.BaudRate(); }

private:
    sim::InstrumentModel& inner_;
    std::string command_;
    std::vector<Damage> damages_;
    std::string line_;
    std::size_t sends_ = 0;
    bool holding_ = false;
    Damage damage_;
    std::string held_;
    int damaged_ = 0;
};

struct DamagedFixture {
    DamagedFixture(const char* preset, std::string command, std::vector<DamagingModel::Damage> damages)
        : built(BuildOrThrow(Preset(preset))),
          model(*built.instrument, std::move(command), std::move(damages)) {
        state.Config.BaudRate = built.instrument->BaudRate();
        link.SetBaudRate(state.Config.BaudRate);
        engine.SetDataLineHandler(&data);
    }

    VirtualClock clock;
    sim::BuiltInstrument built;
    DamagingModel model;
    ModelLink link{clock, model};
    InstrumentState state;
    RecordingUi ui;
    CollectingDataHandler data;
    StopToken stop; // the operator's stop, as the operations own it
    ProtocolEngine engine{state, clock, clock, link, ui, clock, stop};
    InstrumentSession session{engine};
};

using Check = std::function<std::string(const InstrumentState&)>;

struct FieldCase {
    const char* name;
    const char* preset;
    const char* command;
    const char* field;   // as FieldsNotRead names it
    std::string whole;   // text of the true reply that damage replaces
    std::string damaged; // what arrives instead
    Check value;         // the field as stored, compared with a clean read
    // Damage that keeps the field's form is caught only by verified readings.
    bool verify = false;
};

std::string Restore(const InstrumentState& s) {
    return std::to_string(s.Config.RestoreDefaults);
}

std::string FileNames(const InstrumentState& s) {
    std::string names;
    for (const auto& entry : s.Config.FileTable) {
        names += entry.FileName + " ";
    }
    return names;
}

std::vector<FieldCase> Cases() {
    return {
        // Option words: a damaged standard value asks for no restore of the standard settings.
        {"AddressModeA", "ctd", "#006", "AddressMode", "OFF", "OF", Restore},
        {"IdentOptionA", "ctd", "#017", "IdentOption", "OFF", "FF", Restore},
        {"TripDirectionA", "ctd", "#070", "TripParameter", "ABS", "AS", Restore},
        {"TareOptionA", "ctd", "#066", "TareSettings", "TARE", "TAR", Restore},
        {"SalinityOptionA", "ctd", "#096", "SalinityParameters", "OFF;49", "ONF;49", Restore},
        // Flags 0/1 and numbers in range.
        {"Rs485OptionA", "ctd", "#134", "Rs485Option", "1", "7",
         [](const InstrumentState& s) { return s.Config.Rs485Option; }},
        {"SampleRateA", "ctd", "#004", "SampleRate", "CONT;1;", "CONT;7;",
         [](const InstrumentState& s) { return s.Config.SampleRate; }},
        {"PressureFittedB", "vesk-ctd", "#084", "PressureFitted", "1", "11",
         [](const InstrumentState& s) { return s.Config.PressureFitted; }},
        {"TemperatureFittedB", "vesk-svp", "#094", "TemperatureFitted", "ON", "OM",
         [](const InstrumentState& s) { return s.Config.TemperatureFitted; }},
        {"OperatingModeB", "vesk-ctd", "#029", "SamplingMode", ":M1", ":1",
         [](const InstrumentState& s) { return s.Config.SamplingMode + s.Config.SampleRate; }},
        // File names: a byte lost keeps the pattern ("FILE003"), one changed leaves it.
        {"FileNameLostByteA", "ctd", "#047", "FileTable", "FILE0002", "FILE002", FileNames, true},
        {"FileNameChangedByteA", "ctd", "#047", "FileTable", "FILE0001",
         "FIM\xb6"
         "E0001",
         FileNames},
        {"FileNameB", "vesk-ctd", "$DIR", "FileTable", "LOG00001.TXT", "LOG0001.TXT", FileNames, true},
    };
}

std::string CleanValue(const FieldCase& c) {
    ModelFixture clean(Preset(c.preset));
    clean.session.Communicate();
    return c.value(clean.state);
}

class DamagedField : public ::testing::TestWithParam<FieldCase> {};

// Damaged on the first send: asked again, the true value stored.
TEST_P(DamagedField, IsAskedAgainAndTheTrueValueStored) {
    const FieldCase& c = GetParam();
    DamagedFixture f(c.preset, c.command, {{c.whole, c.damaged}});
    f.engine.SetVerifyReadings(c.verify);
    const ConnectResult result = f.session.Communicate();
    ASSERT_TRUE(result.Connected());
    EXPECT_EQ(f.model.Damaged(), 1);
    EXPECT_TRUE(FieldsNotRead(result.read, f.state.Config.CompactFamily == InstrumentFamily::Vesk).empty());
    EXPECT_EQ(c.value(f.state), CleanValue(c));
    EXPECT_GE(result.damagedReplies, 1);
}

// Damaged on every send, a different damage each time: nothing of it stored, the field
// reported as not read.
TEST_P(DamagedField, DamagedOnEverySendIsReportedAsNotRead) {
    const FieldCase& c = GetParam();
    std::vector<DamagingModel::Damage> damages;
    for (std::size_t send = 0; send < 5; ++send) {
        damages.emplace_back(c.whole, c.damaged + std::string(send, '~'));
    }
    DamagedFixture f(c.preset, c.command, damages);
    f.engine.SetVerifyReadings(c.verify);
    const ConnectResult result = f.session.Communicate();
    ASSERT_TRUE(result.Connected());
    EXPECT_EQ(f.model.Damaged(), 5);
    const auto missing = FieldsNotRead(result.read, f.state.Config.CompactFamily == InstrumentFamily::Vesk);
    EXPECT_EQ(missing.count(c.field), 1u) << c.field;
    EXPECT_GE(result.damagedReplies, 4);
    EXPECT_EQ(c.value(f.state).find(c.damaged), std::string::npos) << c.value(f.state);
    EXPECT_EQ(f.state.Config.RestoreDefaults, 0);
}

INSTANTIATE_TEST_SUITE_P(Fields, DamagedField, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DamagedFieldRead, AWholeLineCountsNoDamage) {
    ModelFixture f(Preset("ctd"));
    const ConnectResult result = f.session.Communicate();
    ASSERT_TRUE(result.Connected());
    EXPECT_EQ(result.damagedReplies, 0);
}

} // namespace
} // namespace halvane::test
