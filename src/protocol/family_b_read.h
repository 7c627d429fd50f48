#pragma once
// ReadConfigB: the interrogation of a Vesk-series (family B) instrument, and the read-step
// part of ParseReplyB. With IdentifyOnly it sends just "$CODE" and "#032", which tells
// any instrument's family.

#include <optional>
#include <string>

#include "protocol/exchange_cycle.h"
#include "protocol/read_steps.h"

namespace halvane {

inline constexpr int kFamilyBReadLimit = 26;

class FamilyBRead final : public StepSequence {
public:
    explicit FamilyBRead(ProtocolContext& context) : ctx_(context) {}

    SequenceKind Kind() const override { return SequenceKind::Read; }
    int Limit() const override { return kFamilyBReadLimit; }
    std::optional<PreparedStep> Prepare(int step, ExchangeCycle& cycle) override;
    int SettlingPauseMs(bool slowLink) const override { return slowLink ? 2000 : 0; }
    // A family-B instrument that refuses a query twice does not know it.
    int LastRefusedSend() const override { return 2; }
    void HandleReply(int step, const std::string& reply) override;

private:
    ProtocolContext& ctx_;
};

bool HandleFamilyBReadReply(ProtocolContext& ctx, int step, const std::string& reply);

// The read's step table: commands, statuses, reply shapes and the fields each step sets.
std::span<const ReadStep> FamilyBReadSteps();

} // namespace halvane
