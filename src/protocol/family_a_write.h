#pragma once
// WriteConfigA: sends a family-A instrument the settings the operator asked to change
// and, after a read found non-standard settings, the program's standard values.

#include <optional>
#include <string>

#include "protocol/exchange_cycle.h"

namespace halvane {

inline constexpr int kFamilyAWriteLimit = 27;

class FamilyAWrite final : public StepSequence {
public:
    explicit FamilyAWrite(ProtocolContext& context) : ctx_(context) {}

    SequenceKind Kind() const override { return SequenceKind::Write; }
    int Limit() const override { return kFamilyAWriteLimit; }
    std::optional<PreparedStep> Prepare(int step, ExchangeCycle& cycle) override;
    int SettlingPauseMs(bool slowLink) const override { return slowLink ? 2000 : 500; }
    // A write the instrument refuses is skipped at once.
    int LastRefusedSend() const override { return 1; }
    // Every reply is an acknowledgement.
    void HandleReply(int, const std::string&) override { ctx_.Status(0, "Set Parameter"); }

private:
    ProtocolContext& ctx_;
};

} // namespace halvane
