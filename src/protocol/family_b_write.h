#pragma once
// WriteConfigB: the Vesk-series counterpart of WriteConfigA. It always sends the
// operating mode; the other steps follow the operator's requests and the restore flag.

#include <optional>
#include <string>

#include "protocol/exchange_cycle.h"

namespace halvane {

inline constexpr int kFamilyBWriteLimit = 15;

class FamilyBWrite final : public StepSequence {
public:
    explicit FamilyBWrite(ProtocolContext& context) : ctx_(context) {}

    SequenceKind Kind() const override { return SequenceKind::Write; }
    int Limit() const override { return kFamilyBWriteLimit; }
    std::optional<PreparedStep> Prepare(int step, ExchangeCycle& cycle) override;
    int SettlingPauseMs(bool slowLink) const override { return slowLink ? 2000 : 500; }
    // A write the instrument refuses is skipped at once.
    int LastRefusedSend() const override { return 1; }
    // Every reply is an acknowledgement.
    void HandleReply(int, const std::string&) override { ctx_.Status(0, "Set Parameter"); }

private:
    ProtocolContext& ctx_;
};

// "#018;" argument for a pressure unit text, or "" for a unit the instrument has no code for.
std::string PressureUnitCode(const std::string& unit);

// The Vesk clock text: day;month;century;year;hours;minutes;seconds, two digits each.
std::string VeskClockText(DateTime now);

// The Vesk operating-mode argument for a sampling mode ("M4", "B20", "P0.5"), "" when
// the mode has none.
std::string VeskModeArgument(const TInstrumentConfig& config);

} // namespace halvane
