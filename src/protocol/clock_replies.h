#pragma once
// Clock and delayed-start replies, read the same way by both families: a day-first date
// and a time, "dd/MM/yyyy HH:mm:ss".

#include <string>

#include "protocol/protocol_context.h"

namespace halvane {

// Sets ClockText, InstrumentClock and ClockOffsetMs (instrument minus PC); an unreadable
// clock sets " Instrument Time Incorrect" and leaves the clock as it was.
void ApplyClockReply(ProtocolContext& ctx, const std::string& reply);

// "time;enabled": sets DelayStartText, DelayStartEnabled and DelayStartTime (plus the
// warm-up period); an unreadable part sets " Instrument Alarm Time Incorrect".
void ApplyDelayedStartReply(ProtocolContext& ctx, const std::string& reply);

} // namespace halvane
