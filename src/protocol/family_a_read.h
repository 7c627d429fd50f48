#pragma once
// ReadConfigA: the fixed sequence of queries that interrogates a family-A instrument, and
// the read-step part of ParseReplyA that turns each reply into configuration and channels.

#include <optional>
#include <string>

#include "protocol/exchange_cycle.h"
#include "protocol/read_steps.h"

namespace halvane {

inline constexpr int kFamilyAReadLimit = 41;
inline constexpr int kFamilyAUserCalStep = 11;

class FamilyARead final : public StepSequence {
public:
    explicit FamilyARead(ProtocolContext& context) : ctx_(context) {}

    SequenceKind Kind() const override { return SequenceKind::Read; }
    int Limit() const override { return kFamilyAReadLimit; }
    std::optional<PreparedStep> Prepare(int step, ExchangeCycle& cycle) override;
    int SettlingPauseMs(bool slowLink) const override { return slowLink ? 1000 : 0; }
    // A refused query is sent again until its sends run out.
    int LastRefusedSend() const override { return 5; }
    void HandleReply(int step, const std::string& reply) override;

private:
    ProtocolContext& ctx_;
};

// Handles the reply to read step `step`; false when there is no such step. Throws
// ReplyFormatError (or another std::exception) when the reply does not convert.
bool HandleFamilyAReadReply(ProtocolContext& ctx, int step, const std::string& reply);

// The read's step table: commands, statuses, reply shapes and the fields each step sets.
std::span<const ReadStep> FamilyAReadSteps();

} // namespace halvane
