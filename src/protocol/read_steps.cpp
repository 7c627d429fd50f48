#include "protocol/read_steps.h"

#include <algorithm>
#include <vector>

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

const ReadStep* FindReadStep(std::span<const ReadStep> steps, int step) {
    for (const ReadStep& s : steps) {
        if (s.step == step) {
            return &s;
        }
    }
    return nullptr;
}

bool HandleReadStepReply(std::span<const ReadStep> steps, ProtocolContext& ctx, int step,
                         const std::string& reply) {
    const ReadStep* s = FindReadStep(steps, step);
    if (s == nullptr) {
        return false;
    }
    TLinkState& link = ctx.LinkState();
    bool theInstrumentsOwn = false;
    if (link.CandidatesStep != step) {
        link.CandidatesStep = step;
        link.MisfitCandidates.clear();
        link.ConfirmCandidates.clear();
    }
    const auto seenBefore = [&reply](std::vector<std::string>& seen) {
        if (std::find(seen.begin(), seen.end(), reply) != seen.end()) {
            return true;
        }
        seen.push_back(reply);
        return false;
    };
    if (LooksLikeDamagedError(reply)) {
        ++link.DamagedReplies;
        throw ReplyMisfit(std::string("reply to ") + s->command + " is a damaged refusal");
    }
    if (!s->shape(reply)) {
        // Damage on the line does not repeat itself; the same odd reply twice (among the
        // sends of the step) is what the instrument says, and its handler judges it (an
        // error bit, or a retry). Names that end up as folders and file contents must
        // always fit.
        const bool repeated = seenBefore(link.MisfitCandidates);
        const bool mustFit = s->shape == SerialNumberShape || s->shape == NameShape;
        if (!repeated || mustFit) {
            ++link.DamagedReplies;
            throw ReplyMisfit(std::string("reply to ") + s->command + " does not fit");
        }
        theInstrumentsOwn = true;
    } else if (s->confirm && ctx.verifyReadings) {
        if (!seenBefore(link.ConfirmCandidates)) {
            // A second reply unlike the first: at least one of them was damaged.
            if (link.ConfirmCandidates.size() > 1) {
                ++link.DamagedReplies;
            }
            throw ReplyMisfit(std::string("reply to ") + s->command + " awaits its confirmation");
        }
    }
    ctx.Status(0, s->receivedStatus);
    // Replies laid out in lines and fields keep their layout; any other text is stored
    // without control characters.
    const bool layout = s->shape == LabelsShape || s->shape == DevicesFittedShape ||
                        s->shape == FileTableReplyA || s->shape == DirListingShape ||
                        s->shape == SeparatorShape;
    s->handle(ctx, theInstrumentsOwn && !layout ? WithoutControls(reply) : reply);
    return true;
}

bool IsFullRead(const ProtocolContext& c) {
    return c.LinkState().ReadScope == 0;
}

bool ReadsIdentity(const ProtocolContext& c) {
    return IsFullRead(c) || c.LinkState().ReadScope == kReadScopeUpload;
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
