#pragma once
// What the family-A and family-B reads share: a table of numbered query steps, each with
// its command, its status texts, the condition under which it is sent and the handler of
// its reply; and the conditions and reply handlers both families use alike.

#include <span>
#include <string>
#include <string_view>

#include "protocol/exchange_cycle.h"
#include "protocol/family_a_replies.h"
#include "protocol/reply_shapes.h"

namespace halvane {

struct ReadStep {
    using Condition = bool (*)(const ProtocolContext&);
    using Handler = void (*)(ProtocolContext&, const std::string&);

    int step;
    const char* command;
    const char* sentStatus;
    const char* receivedStatus;
    Condition condition;
    Handler handle;
    // What a reply that may be stored looks like; a free-text step is kept without its
    // control characters.
    ReplyShape shape;
    // With verified readings, the reply must come twice alike before it is taken (a byte
    // lost on the line keeps the shape of a serial number, but not the same one twice).
    bool confirm;
    // The configuration fields the reply sets ("Channels": the channel list), blank-separated.
    const char* fields;
};

// Step `step` of the table when it is there and its condition holds; nullptr otherwise.
const ReadStep* FindDueReadStep(std::span<const ReadStep> steps, int step, const ProtocolContext& ctx);

// The table's entry for `step` whatever its condition; nullptr when there is none.
const ReadStep* FindReadStep(std::span<const ReadStep> steps, int step);

// Checks the reply against the step's shape (throwing ReplyMisfit when it does not fit or
// still waits for the confirmation verified readings ask for), then shows the step's received status and
// hands the reply to its handler; false when the table has no such step. The handler's ReplyFormatError
// passes through.
bool HandleReadStepReply(std::span<const ReadStep> steps, ProtocolContext& ctx, int step,
                         const std::string& reply);

// --- conditions both families use ----------------------------------------------------

// A full read rather than a short one.
bool IsFullRead(const ProtocolContext& c);
// A full read, or the read before an upload: the steps that say who the instrument is.
bool ReadsIdentity(const ProtocolContext& c);
bool WantsPressureTare(const ProtocolContext& c);

// --- reply handlers both families use -------------------------------------------------

// Stores the code, revision and sub-revision of a "#032" reply and returns them.
SoftwareIdentity StoreSoftwareIdentity(ProtocolContext& c, const std::string& reply);
void StoreSerialNumber(ProtocolContext& c, const std::string& reply);
void StoreSiteInfo(ProtocolContext& c, const std::string& reply);
// Keeps an option switch's reply in `option`; any value but `standard` asks for the
// standard values to be restored.
void StoreOption(ProtocolContext& c, std::string TInstrumentConfig::*option, const std::string& reply,
                 std::string_view standard);
// Anything but a TAB separator asks for the standard values to be restored.
void StoreStringSeparator(ProtocolContext& c, const std::string& reply);
// The bytes used and in total are words `usedWord` and `totalWord` of the reply.
void StoreMemoryFigures(ProtocolContext& c, const std::string& reply, int usedWord, int totalWord);

} // namespace halvane
