#include "protocol/read_steps.h"

#include "protocol/family_a_replies.h"
#include "protocol/reply_text.h"

namespace halvane {

const ReadStep* FindDueReadStep(std::span<const ReadStep> steps, int step, const ProtocolContext& ctx) {
    for (const ReadStep& s : steps) {
        if (s.step == step) {
            return s.condition(ctx) ? &s : nullptr;
        }
    }
    return nullptr;
}

bool HandleReadStepReply(std::span<const ReadStep> steps, ProtocolContext& ctx, int step,
                         const std::string& reply) {
    for (const ReadStep& s : steps) {
        if (s.step == step) {
            ctx.Status(0, s.receivedStatus);
            s.handle(ctx, reply);
            return true;
        }
    }
    return false;
}

bool IsFullRead(const ProtocolContext& c) {
    return c.LinkState().ReadScope == 0;
}

bool WantsPressureTare(const ProtocolContext& c) {
    return c.Config().SetPressureTare == 1 || c.Config().ZeroPressureTare == 1;
}

SoftwareIdentity StoreSoftwareIdentity(ProtocolContext& c, const std::string& reply) {
    TInstrumentConfig& config = c.Config();
    SoftwareIdentity id = ParseSoftwareIdentity(reply);
    config.SoftwareCode = id.code;
    config.SoftwareRevision = id.revision;
    config.SoftwareSubRevision = id.subRevision;
    return id;
}

void StoreSerialNumber(ProtocolContext& c, const std::string& reply) {
    c.Config().SerialNo = reply;
}

void StoreSiteInfo(ProtocolContext& c, const std::string& reply) {
    c.Config().SiteInfo = reply;
}

void StoreOption(ProtocolContext& c, std::string TInstrumentConfig::*option, const std::string& reply,
                 std::string_view standard) {
    c.Config().*option = reply;
    if (reply != standard) {
        c.Config().RestoreDefaults = 1;
    }
}

void StoreStringSeparator(ProtocolContext& c, const std::string& reply) {
    c.Config().StringSeparator = TrimReply(reply);
    if (!Contains(c.Config().StringSeparator, "\t")) {
        c.Config().RestoreDefaults = 1;
    }
}

void StoreMemoryFigures(ProtocolContext& c, const std::string& reply, int usedWord, int totalWord) {
    const long long used = BlankSeparatedNumber(reply, usedWord);
    const long long total = BlankSeparatedNumber(reply, totalWord);
    TInstrumentConfig& config = c.Config();
    config.MemoryUsed = used;
    config.MemoryTotal = total;
    config.MemoryFree = total - used;
}

} // namespace halvane
