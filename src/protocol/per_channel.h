#pragma once
// Steps that exchange one command per measured channel (user calibrations, user units):
// all channels but the last are sent by the step itself, the last goes through the
// ordinary send of the exchange cycle.

#include <functional>
#include <optional>
#include <string>

#include "protocol/exchange_cycle.h"

namespace halvane {

// How many channels a per-channel step covers: the measured channels that are defined.
int PerChannelCount(const ChannelStore& store);

// A channel whose command is empty is left out; when that is the last channel the step
// sends nothing through the cycle.
std::optional<PreparedStep> PreparePerChannelStep(ProtocolContext& ctx, ExchangeCycle& cycle,
                                                  SequenceKind kind, const std::string& status,
                                                  const std::function<std::string(int slot)>& command);

} // namespace halvane
