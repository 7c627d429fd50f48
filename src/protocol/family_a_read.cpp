/*
 * Interrogates a family-A instrument from a table in which each numbered step holds a query, the
 * condition under which it is due and the handler for its reply. The exchange cycle asks Prepare
 * for a step's command and passes the answer to HandleReply, which goes back to the same table.
 * Handlers write into the configuration and the channel store, and later conditions and handlers
 * read them back, so the step order matters: the software version decides which logger steps
 * follow, the fitted devices supply the channels, and the factory labels must precede the user
 * labels.
 */
#include "protocol/family_a_read.h"

#include <array>

#include "protocol/clock_replies.h"
#include "protocol/family_a_replies.h"
#include "protocol/per_channel.h"
#include "protocol/read_steps.h"
#include "protocol/reply_shapes.h"
#include "protocol/reply_text.h"

namespace halvane {
namespace {

// --- conditions ----------------------------------------------------------------------

bool Logger(const ProtocolContext& c) {
    // Step 1 writes this flag during the same read, and conditions are tested only when their step
    // is prepared, so the later steps follow the instrument that has just answered.
    return c.Config().DirectReadingOnly == 0;
}
bool FullLogger(const ProtocolContext& c) {
    return IsFullRead(c) && Logger(c);
}
bool IdentityLogger(const ProtocolContext& c) {
    return ReadsIdentity(c) && Logger(c);
}
bool FullWithOutputFormat(const ProtocolContext& c) {
    // The test needs the software code, which step 1 has to deliver before step 7 comes up.
    return IsFullRead(c) && HasOutputFormat(c.Config().SoftwareCode);
}
bool FullWithEmX(const ProtocolContext& c) {
    // An index below MaxChannels means that an EM X channel is defined. The channels come from
    // step 2, so the two EM steps have to stay behind it.
    return IsFullRead(c) && c.Store().EmXIndex < MaxChannels;
}
bool WantsRegime(const ProtocolContext& c) {
    return c.Config().SetSamplingRegime == 1;
}
bool WantsLabels(const ProtocolContext& c) {
    // There is no logger test here: direct-reading instruments are asked for their labels too, and
    // MergeUnits has a separate walk for their layout.
    return c.Config().SetUserLabels == 1;
}
bool WantsClock(const ProtocolContext& c) {
    return c.Config().SetClock == 1 && Logger(c);
}
bool WantsDelayStart(const ProtocolContext& c) {
    return c.Config().SetDelayStart == 1 && Logger(c);
}
bool WantsMemory(const ProtocolContext& c) {
    return c.Config().EraseMemory == 1 && Logger(c);
}
bool WantsSiteInfo(const ProtocolContext& c) {
    // SoftwareVersion withdraws the clock, delayed start and memory requests for a direct-reading
    // instrument but leaves this one standing, so the logger test alone keeps step 21 from being
    // sent there.
    return c.Config().SetSiteInfo == 1 && Logger(c);
}
bool CommsTypeChosen(const ProtocolContext& c) {
    // The FSK query uses this test as it stands and so goes to direct-reading instruments as well;
    // the 485 and 422 queries add the logger test.
    return c.Config().CommsTypeChosen == 1;
}
bool CommsTypeChosenLogger(const ProtocolContext& c) {
    return CommsTypeChosen(c) && Logger(c);
}

void Restore(ProtocolContext& c) {
    // Four handlers raise this flag when a setting is not as expected. Nothing in the handlers
    // lowers it again, so one such reply is enough, whatever the later ones say.
    c.Config().RestoreDefaults = 1;
}

// --- reply handlers ------------------------------------------------------------------

void SoftwareVersion(ProtocolContext& c, const std::string& reply) {
    // The identity is stored first and then judged. A version that is too old only adds an error:
    // the handler carries on and still classifies the instrument, because the conditions of the
    // following steps depend on it.
    const SoftwareIdentity id = StoreSoftwareIdentity(c, reply);
    TInstrumentConfig& config = c.Config();
    if (IsTooOld(id.code, id.revision)) {
        c.AddError(kErrorTooOld);
    }
    // Decided afresh for every instrument, so a logger read after a direct-reading one
    // still gets its logger steps.
    config.DirectReadingOnly = IsDirectReadingOnlyCode(id.code) ? 1 : 0;
    if (config.DirectReadingOnly == 1) {
        // These requests belong to steps that need a logger. DelayStartEnabled is cleared with
        // them because step 19, which would otherwise set it, is not sent to a direct-reading
        // instrument, and an earlier value would remain.
        config.SetClock = 0;
        config.SetDelayStart = 0;
        config.DelayStartEnabled = 0;
        config.EraseMemory = 0;
    }
}

void DevicesFitted(ProtocolContext& c, const std::string& reply) {
    // Parsed completely before anything is defined, so a failed reply leaves no half
    // channel list behind for the retry to add to.
    ApplyDevicesFitted(ParseDevicesFitted(reply), c.Store());
}

void SamplingRegimeReply(ProtocolContext& c, const std::string& reply) {
    // The whole reply is parsed into a local value first. If the interval does not convert, the
    // exception leaves before the first assignment and the configuration keeps its previous regime
    // complete.
    const SamplingRegime regime = ParseSamplingRegime(reply);
    TInstrumentConfig& config = c.Config();
    config.SamplingMode = regime.mode;
    config.SampleRate = regime.rate;
    config.BurstSamples = regime.burst;
    config.BurstIntervalMinutes = regime.minutes;
    config.AverageMode = regime.average;
    config.SamplingRegimeTail = regime.tail;
}

void AddressMode(ProtocolContext& c, const std::string& reply) {
    StoreOption(c, &TInstrumentConfig::AddressMode, reply, "OFF");
}

void PressureTare(ProtocolContext& c, const std::string& reply) {
    c.Config().PressureTare = PressureTareFromReply(reply);
}

void OutputFormat(ProtocolContext& c, const std::string& reply) {
    StoreOption(c, &TInstrumentConfig::OutputFormat, reply, "OSTREVAN");
}

void IdentOption(ProtocolContext& c, const std::string& reply) {
    StoreOption(c, &TInstrumentConfig::IdentOption, reply, "OFF");
}

void FactoryLabels(ProtocolContext& c, const std::string& reply) {
    // Kept word for word, because step 10 needs it twice: to compare the number of label fields
    // and to merge the units.
    c.Config().FactoryLabels = reply;
}

void UserLabels(ProtocolContext& c, const std::string& reply) {
    TInstrumentConfig& config = c.Config();
    // Laid out field for field as the factory labels: a line lost on the way is no list.
    if (!config.FactoryLabels.empty() && LabelFieldCount(reply) != LabelFieldCount(config.FactoryLabels)) {
        // Counted before the throw, so the damage stays on record even when a later send brings a
        // good reply. The exception tells the cycle that the reply could not be taken, and the
        // query is sent again while sends remain. With no factory labels to compare against, this
        // check is passed over.
        ++c.LinkState().DamagedReplies;
        throw ReplyMisfit("user labels are not laid out as the factory labels");
    }
    config.UserLabels = reply;
    // The labels are already stored at this point. A failed merge is reported on the panel and
    // goes no further, so the reply counts as taken and is not asked for again; units set before
    // the failure stay in the store.
    try {
        MergeUnits(config.FactoryLabels, config.UserLabels, config.DirectReadingOnly == 0, c.Store(), config);
    } catch (const std::exception&) {
        c.Status(0, "Failed To Receive User Units");
    }
}

void UserCalibration(ProtocolContext& c, const std::string& reply) {
    // Step 11 sends one command per channel, and the reply is filed under the channel noted in the
    // link state rather than by anything in its text. That number must therefore be set before the
    // reply arrives; one that is no channel slot makes the handler drop the reply quietly.
    const int channel = c.LinkState().UserCalChannel;
    if (!IsChannelSlot(channel)) {
        return;
    }
    c.Store().SetChannelUserCal(channel, reply);
    auto& cals = c.Config().ChannelUserCal;
    // The list grows only as far as needed. With one entry present and a reply for channel 3 it is
    // resized to four, leaving empty texts at 1 and 2; a longer list is not cut, so entries for
    // other channels survive.
    if (static_cast<int>(cals.size()) <= channel) {
        cals.resize(channel + 1);
    }
    cals[channel] = reply;
    // The marker in the link state limits this to one error however many channels report a bad
    // calibration. Each reply is still stored above, so the affected channels can be told apart.
    if (Contains(reply, "BAD") && c.LinkState().BadCalibrationCounted == 0) {
        c.AddError(kErrorBadUserCalibration);
        c.LinkState().BadCalibrationCounted = 1;
    }
}

void TripParametersReply(ProtocolContext& c, const std::string& reply) {
    // Both numbers are converted before either is stored, so a bad interval cannot leave a new
    // start beside an old interval.
    const TripParameters trip = ParseTripParameters(reply);
    c.Config().ProfileStart = trip.start;
    c.Config().ProfileInterval = trip.interval;
}

void OperatingMode(ProtocolContext& c, const std::string& reply) {
    StoreOption(c, &TInstrumentConfig::OperatingMode, reply, "BOTH");
}

void SdLoggingOption(ProtocolContext& c, const std::string& reply) {
    StoreOption(c, &TInstrumentConfig::SdLoggingOption, reply, "ON");
}

void RtcTime(ProtocolContext& c, const std::string& reply) {
    ApplyClockReply(c, reply);
}

void RtcAlarmTime(ProtocolContext& c, const std::string& reply) {
    ApplyDelayedStartReply(c, reply);
}

void MemoryFree(ProtocolContext& c, const std::string& reply) {
    StoreMemoryFigures(c, reply, 1, 4);
}

void TareSettings(ProtocolContext& c, const std::string& reply) {
    c.Config().TareSettings = reply;
    // The reply is stored whichever way this goes; the word anywhere in it is enough to raise the
    // restore flag.
    if (Contains(reply, "NOT")) {
        Restore(c);
    }
}

void TripParameter(ProtocolContext& c, const std::string& reply) {
    c.Config().TripParameter = reply;
    const ChannelStore& store = c.Store();
    const int pressure = store.PressureIndex;
    // The expected text is built from the pressure channel, so step 2 must have defined the
    // channels. For module address 3 and sub-index 1 it is "3;1;ABS;INCREASE". The comparison is
    // exact, and any difference raises the restore flag. Without a pressure channel there is
    // nothing to compare and the reply is only stored.
    if (pressure < MaxChannels) {
        const std::string standard = std::to_string(store.ChannelModuleAddress(pressure)) + ";" +
                                     std::to_string(store.ChannelSubIndex(pressure)) + ";ABS;INCREASE";
        if (reply != standard) {
            Restore(c);
        }
    }
}

void ConditionalSampling(ProtocolContext& c, const std::string& reply) {
    c.Config().ConditionalSampling = reply;
    if (Contains(reply, "ON")) {
        Restore(c);
    }
}

void PsuStatus(ProtocolContext& c, const std::string& reply) {
    c.Config().PsuVolts = PsuVoltsFromReply(reply);
}

void LithiumVolts(ProtocolContext& c, const std::string& reply) {
    const std::string volts = LithiumVoltsFromReply(reply);
    c.Config().LithiumVolts = volts;
    // The limit itself still passes: "2.85" adds the error, "2.90" does not. The text is stored
    // before it is converted, so it remains in the configuration even if the conversion throws.
    if (ReplyReal(volts) < 2.9) {
        c.AddError(kErrorMemoryBatteryFlat);
    }
}

void FskMode(ProtocolContext& c, const std::string& reply) {
    // The configuration holds the mode that was chosen, and the reply is only checked against it,
    // not stored. The mismatch flag is shared with the 485 and 422 steps, and none of the three
    // clears it, so a later match does not hide an earlier mismatch.
    if (reply != c.Config().FskMode) {
        c.Config().CommsModeMismatch = 1;
    }
    // Follows the chosen mode in the configuration, whether or not the reply agreed with it.
    c.state.Flags.ZmodemSlowLink = c.Config().FskMode;
}

void InstrumentName(ProtocolContext& c, const std::string& reply) {
    c.Config().InstrumentName = reply;
}

void SalinityParameters(ProtocolContext& c, const std::string& reply) {
    c.Config().SalinityParameters = reply;
    if (Contains(reply, "ON")) {
        Restore(c);
    }
}

void Rs485Mode(ProtocolContext& c, const std::string& reply) {
    // As in the FSK step, a difference is only flagged; the chosen mode stays as it was.
    if (reply != c.Config().Rs485Mode) {
        c.Config().CommsModeMismatch = 1;
    }
}

void Rs422Mode(ProtocolContext& c, const std::string& reply) {
    if (reply != c.Config().Rs422Mode) {
        c.Config().CommsModeMismatch = 1;
    }
}

void SdOutputOption(ProtocolContext& c, const std::string& reply) {
    StoreOption(c, &TInstrumentConfig::SdOutputOption, reply, "ON");
}

void EmHeadDirection(ProtocolContext& c, const std::string& reply) {
    c.Config().EmHeadDirection = static_cast<std::int32_t>(ReplyInteger(reply));
}

void EmPolarOption(ProtocolContext& c, const std::string& reply) {
    c.Config().EmPolarOption = reply;
}

void Rs485Option(ProtocolContext& c, const std::string& reply) {
    StoreOption(c, &TInstrumentConfig::Rs485Option, reply, "1");
}

void FileTable(ProtocolContext& c, const std::string& reply) {
    TInstrumentConfig& config = c.Config();
    // Cleared before the reply is looked at, so the files of an earlier read do not remain when
    // this one reports an empty memory and returns early.
    config.ClearFileTable();
    // Corruption adds an error but does not end the handler: whatever lines the reply still holds
    // are parsed below.
    if (Contains(reply, "FAT CORRUPTION")) {
        c.AddError(kErrorCorruptFileTable);
    }
    if (Contains(reply, "MEMORY EMPTY!")) {
        c.Status(0, "MEMORY EMPTY!");
        return;
    }
    c.Status(1, reply);
    config.FileTable = ParseFileTableA(reply);
    // Counts the entries that were kept, which ParseFileTableA limits to kMaxFileTableEntries, and
    // not the lines in the reply.
    config.FileCount = static_cast<int>(config.FileTable.size());
}

// clang-format off
constexpr std::array<ReadStep, 34> kSteps = {{
    {1,  "#032", "Getting Software Version",       "Received Software Version",       ReadsIdentity,        SoftwareVersion, SoftwareCodeShape, false, "SoftwareCode SoftwareRevision SoftwareSubRevision DirectReadingOnly"},
    {2,  "#062", "Getting Devices Fitted",         "Received Devices Fitted",         ReadsIdentity,        DevicesFitted, DevicesFittedShape, false, "Channels"},
    {4,  "#004", "Getting Sampling Regime",        "Received Sampling Regime",        WantsRegime,          SamplingRegimeReply, SamplingRegimeShape, false, "SamplingMode SampleRate BurstSamples BurstIntervalMinutes AverageMode SamplingRegimeTail"},
    {5,  "#006", "Getting Address Mode",           "Received Address Mode",           IsFullRead,           AddressMode, OnOffShape, false, "AddressMode"},
    {6,  "#010", "Getting Pressure Tare",          "Received Pressure Tare",          WantsPressureTare,    PressureTare, PressureTareReplyA, false, "PressureTare"},
    {7,  "#014", "Getting Output Format",          "Received Output Format",          FullWithOutputFormat, OutputFormat, OutputFormatShape, false, "OutputFormat"},
    {8,  "#017", "Getting Ident Option",           "Received Ident Option",           IsFullRead,           IdentOption, OnOffShape, false, "IdentOption"},
    {9,  "#019", "Getting Factory Labels",         "Received Factory Labels",         WantsLabels,          FactoryLabels, LabelsShape, true, "FactoryLabels"},
    {10, "#021", "Getting User Labels",            "Received User Labels",            WantsLabels,          UserLabels, LabelsShape, true, "UserLabels ImperialUnits DepthOutput"},
    {11, "#023;", "Getting User Calibration",      "Received User Calibration",       WantsLabels,          UserCalibration, AnyText, false, "ChannelUserCal"},
    {12, "#027", "Getting String Seperator",       "Received String Seperator",       IsFullRead,           StoreStringSeparator, SeparatorShape, false, "StringSeparator"},
    {13, "#030", "Getting Trip Parameters",        "Received Trip Parameters",        IsFullRead,           TripParametersReply, TripParametersShape, false, "ProfileStart ProfileInterval"},
    {14, "#034", "Getting Serial Number",          "Received Serial Number",          ReadsIdentity,        StoreSerialNumber, SerialNumberShape, true, "SerialNo"},
    {15, "#042", "Getting Operating Mode",         "Received Operating Mode",         FullLogger,           OperatingMode, OperatingModeShapeA, false, "OperatingMode"},
    {16, "#044", "Getting SD Logging Option",      "Received SD Logging Option",      FullLogger,           SdLoggingOption, OnOffShape, false, "SdLoggingOption"},
    {18, "#053", "Getting RTC Time",               "Received RTC Time",               WantsClock,           RtcTime, DateTimeShape, false, "ClockText InstrumentClock ClockOffsetMs"},
    {19, "#055", "Getting RTC Alarm Time",         "Received RTC Alarm Time",         WantsDelayStart,      RtcAlarmTime, DelayedStartShape, true, "DelayStartText DelayStartTime DelayStartEnabled"},
    {20, "#058", "Getting Memory Free",            "Received Memory Free",            WantsMemory,          MemoryFree, MemoryReplyA, true, "MemoryUsed MemoryTotal MemoryFree"},
    {21, "#061", "Getting Site Info",              "Received Site Info",              WantsSiteInfo,        StoreSiteInfo, AnyText, false, "SiteInfo"},
    {22, "#066", "Getting Tare Settings",          "Received Tare Settings",          FullLogger,           TareSettings, TareSettingsShape, false, "TareSettings"},
    {23, "#070", "Getting Trip Parameter",         "Received Trip Parameter",         FullLogger,           TripParameter, TripParameterShape, false, "TripParameter"},
    {24, "#072", "Getting Conditional Sampling",   "Received Conditional Sampling",   FullLogger,           ConditionalSampling, ConditionalSamplingShape, false, "ConditionalSampling"},
    {25, "#073", "Getting PSU Status",             "Received PSU Status",             FullLogger,           PsuStatus, PsuStatusShape, false, "PsuVolts"},
    {26, "#079", "Getting Lithium Volts",          "Received Lithium Volts",          FullLogger,           LithiumVolts, LithiumVoltsShape, true, "LithiumVolts"},
    {28, "#088", "Getting FSK Mode",               "Received FSK Mode",               CommsTypeChosen,      FskMode, OnOffShape, false, "CommsModeMismatch"},
    {29, "#090", "Getting Instrument Name",        "Received Instrument Name",        IdentityLogger,       InstrumentName, NameShape, true, "InstrumentName"},
    {31, "#096", "Getting Salinity Parameters",    "Received Salinity Parameters",    FullLogger,           SalinityParameters, SalinityParametersShape, false, "SalinityParameters"},
    {33, "#103", "Getting 485 Mode",               "Received 485 Mode",               CommsTypeChosenLogger, Rs485Mode, OnOffShape, false, "CommsModeMismatch"},
    {34, "#105", "Getting 422 Mode",               "Received 422 Mode",               CommsTypeChosenLogger, Rs422Mode, OnOffShape, false, "CommsModeMismatch"},
    {35, "#120", "Getting SD Output Option",       "Received SD Output Option",       FullLogger,           SdOutputOption, OnOffShape, false, "SdOutputOption"},
    {36, "#124", "Getting EM Head Direction",      "Received EM Head Direction",      FullWithEmX,          EmHeadDirection, HeadDirectionShape, false, "EmHeadDirection"},
    {37, "#126", "Getting EM Polar Option",        "Received EM Polar Option",        FullWithEmX,          EmPolarOption, OnOffShape, false, "EmPolarOption"},
    {39, "#134", "Getting 485 Option",             "Received 485 Option",             FullLogger,           Rs485Option, FlagShape, false, "Rs485Option"},
    {40, "#047", "Getting File Table",             "Received File Table",             WantsMemory,          FileTable, FileTableReplyA, true, "FileTable FileCount"},
}};
// clang-format on

} // namespace

std::optional<PreparedStep> FamilyARead::Prepare(int step, ExchangeCycle& cycle) {
    const ReadStep* s = FindDueReadStep(kSteps, step, ctx_);
    // Covers a step whose condition is false as well as a number without a table entry. The
    // numbering has gaps, at 3, 17, 27, 30, 32 and 38, and the cycle passes over them in the same
    // way.
    if (s == nullptr) {
        return std::nullopt;
    }
    // User calibration takes one command per channel. The table supplies only the condition and
    // the status here; the lambda builds each full command, so it adds the CR LF itself. Module
    // address 2 with sub-index 1 gives "#023;2;1" and the terminator. All commands but the last go
    // out through the cycle during this call, and the last is returned as the step's own.
    if (step == kFamilyAUserCalStep) {
        const ChannelStore& store = ctx_.Store();
        return PreparePerChannelStep(ctx_, cycle, SequenceKind::Read, s->sentStatus, [&store](int slot) {
            return "#023;" + std::to_string(store.ChannelModuleAddress(slot)) + ";" +
                   std::to_string(store.ChannelSubIndex(slot)) + "\r\n";
        });
    }
    return CommandStep(s->sentStatus, s->command);
}

void FamilyARead::HandleReply(int step, const std::string& reply) {
    // The result, false for an unknown step, is dropped here, while exceptions pass through to the
    // caller, which judges the reply by them.
    HandleFamilyAReadReply(ctx_, step, reply);
}

bool HandleFamilyAReadReply(ProtocolContext& ctx, int step, const std::string& reply) {
    return HandleReadStepReply(kSteps, ctx, step, reply);
}

std::span<const ReadStep> FamilyAReadSteps() {
    // The table has static storage, so the span stays valid for the life of the program.
    return kSteps;
}

} // namespace halvane
