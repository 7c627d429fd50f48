/*
 * Interrogates a family-B instrument from a table of steps, each row joining a command to its
 * status texts, its condition, its reply handler and the expected reply shape. Prepare looks up
 * the row that is due and sends its command; the reply then goes through the same table to the
 * handler, which stores it in the shared configuration, channel store or session flags. Later
 * steps build on earlier ones: the logger version decides which steps a tide gauge skips, and the
 * software code and fitted sensors decide the channels. Step numbers therefore may not be
 * reordered freely.
 */
#include "protocol/family_b_read.h"

#include <array>

#include "protocol/clock_replies.h"
#include "protocol/family_a_replies.h"
#include "protocol/family_b_replies.h"
#include "protocol/read_steps.h"
#include "protocol/reply_shapes.h"
#include "protocol/reply_text.h"

namespace halvane {
namespace {

// Must stay equal to the number of the "$DIR" row in kSteps, because Prepare uses it to recognise
// that step.
constexpr int kFileTableStep = 25;

// Condition of steps 1 and 2. A pass without IdentifyOnly does not ask for the version and
// software code again, so the other conditions and the channel setup work with the values already
// in the configuration.
bool Identify(const ProtocolContext& c) {
    return c.LinkState().IdentifyOnly == 1;
}
bool NotTide(const ProtocolContext& c) {
    return !IsVeskTideGauge(c.Config().LoggerVersion);
}
// Keeps the fitted-sensor queries away from tide gauges, whose single channel follows from the
// logger version. The temperature reply would run ApplyChannelSetup, which resets the display mask
// that ApplyTideGaugeSetup had set to 1.
bool FullNotTide(const ProtocolContext& c) {
    return IsFullRead(c) && NotTide(c);
}
// The file table is read only under this condition, so a full read without EraseMemory at 1
// fetches the memory figures but no directory listing.
bool WantsMemory(const ProtocolContext& c) {
    return c.Config().EraseMemory == 1;
}
// The re-read after an erase shows the memory figures again, so they are read again too.
bool FullOrWantsMemory(const ProtocolContext& c) {
    return IsFullRead(c) || WantsMemory(c);
}

// The version has to be stored before ApplyTideGaugeSetup is called, since that function takes it
// from the configuration and does nothing unless it names a tide gauge.
void LoggerVersion(ProtocolContext& c, const std::string& reply) {
    c.Config().LoggerVersion = reply;
    c.Status(1, reply);
    ApplyTideGaugeSetup(c.Store(), c.Config());
}

// Derives the instrument family from the code just stored: a code that is not family A is passed
// on as compact. Only when the result is Vesk is ZmodemSlowLink forced to "OFF"; for other
// families the flag keeps its value.
void SoftwareVersion(ProtocolContext& c, const std::string& reply) {
    const SoftwareIdentity id = StoreSoftwareIdentity(c, reply);
    TInstrumentConfig& config = c.Config();
    config.CompactFamily = FamilyFromCompact(!IsFamilyACode(id.code));
    if (config.CompactFamily == InstrumentFamily::Vesk) {
        c.state.Flags.ZmodemSlowLink = "OFF";
    }
}

// Keeps the raw text and builds no channel yet. ApplyChannelSetup reads it once the temperature
// reply has arrived, and there "0" means not fitted while other texts count as fitted.
void PressureFitted(ProtocolContext& c, const std::string& reply) {
    c.Config().PressureFitted = reply;
}

// The last piece the channel list needs. The software code and the pressure reply of step 3 must
// already be stored, otherwise ApplyChannelSetup would choose the channels from old values.
void TemperatureFitted(ProtocolContext& c, const std::string& reply) {
    c.Config().TemperatureFitted = reply;
    ApplyChannelSetup(c.Store(), c.Config());
}

void Header(ProtocolContext& c, const std::string& reply) {
    c.Config().LoggerHeader = reply;
}

void HeaderInfo(ProtocolContext& c, const std::string& reply) {
    c.Config().HeaderInfo = reply;
}

void PressureTare(ProtocolContext& c, const std::string& reply) {
    c.Config().PressureTare = reply;
}

void TareMode(ProtocolContext& c, const std::string& reply) {
    c.Config().TareMode = reply;
}

// ReplyReal throws when the text is no number, and the assignment is then never reached, so the
// former latitude stays.
void Latitude(ProtocolContext& c, const std::string& reply) {
    c.Config().LocalLatitude = ReplyReal(reply);
}

// Relies on the channels being defined already, because the unit belongs to the pressure slot.
// Without such a slot the reply is dropped and PressureUnit stays as it was. The unit ends at the
// first blank, so "DBAR ABS" gives "DBAR"; a reply without a blank is taken whole.
void PressureUnits(ProtocolContext& c, const std::string& reply) {
    const int pressure = c.Store().PressureIndex;
    if (pressure >= MaxChannels) {
        return;
    }
    const std::string unit = reply.substr(0, reply.find(' '));
    c.Store().SetChannelUnit(pressure, unit);
    c.Config().PressureUnit = unit;
}

// Sets the same field as the profile interval in the second operating-mode reply. That reply comes
// later, at step 18, so its interval replaces this one when the instrument is in profile mode.
void PressureTrip(ProtocolContext& c, const std::string& reply) {
    c.Config().ProfileInterval = ReplyReal(reply);
}

void OperatingModeFirst(ProtocolContext& c, const std::string& reply) {
    ApplyOperatingModeFirstForm(reply, c.Config(), c.state.Flags);
}

// Runs after the first form and sets the sampling mode again, so where the two replies differ,
// this one decides.
void OperatingModeSecond(ProtocolContext& c, const std::string& reply) {
    ApplyOperatingModeSecondForm(reply, c.Config(), c.state.Flags);
}

void StartupMode(ProtocolContext& c, const std::string& reply) {
    StoreOption(c, &TInstrumentConfig::StartupMode, reply, "ON");
}

void ModuleSerialNumbers(ProtocolContext& c, const std::string& reply) {
    c.Config().ModuleSerialNumbers = reply;
}

// The three parts are kept as texts, not numbers, so leading zeros survive.
void CalibrationDateReply(ProtocolContext& c, const std::string& reply) {
    const CalibrationDate date = ParseCalibrationDate(reply);
    c.Config().CalibrationDay = date.day;
    c.Config().CalibrationMonth = date.month;
    c.Config().CalibrationYear = date.year;
}

void LoggerDateTime(ProtocolContext& c, const std::string& reply) {
    ApplyClockReply(c, reply);
}

void LoggerVolts(ProtocolContext& c, const std::string& reply) {
    c.Config().PsuVolts = PsuVoltsFromVoltReply(reply);
}

void MemoryFree(ProtocolContext& c, const std::string& reply) {
    StoreMemoryFigures(c, reply, 3, 5);
}

// The old table is cleared before the listing is parsed, so a listing without file lines leaves an
// empty table and a count of 0. FileCount comes from the stored vector, which keeps the two in
// agreement; the parser's entry limit keeps the size within int.
void FileTable(ProtocolContext& c, const std::string& reply) {
    TInstrumentConfig& config = c.Config();
    config.ClearFileTable();
    c.Status(1, reply);
    config.FileTable = ParseDirListing(reply);
    config.FileCount = static_cast<int>(config.FileTable.size());
}

// clang-format off
constexpr std::array<ReadStep, 23> kSteps = {{
    {1,  "$CODE", "Getting Logger Software Version", "Received Logger Software Version", Identify,          LoggerVersion, LoggerVersionShape, false, "LoggerVersion"},
    {2,  "#032",  "Getting Software Version",        "Received Software Version",        Identify,          SoftwareVersion, SoftwareCodeShape, false, "SoftwareCode SoftwareRevision SoftwareSubRevision CompactFamily"},
    {3,  "#084",  "Getting Pressure Fitted",         "Received Pressure Fitted",         FullNotTide,       PressureFitted, FittedShape, false, "PressureFitted Channels"},
    {4,  "#094",  "Getting Temperature Fitted",      "Received Temperature Fitted",      FullNotTide,       TemperatureFitted, OnOffShape, false, "TemperatureFitted Channels"},
    {6,  "#004",  "Getting Header",                  "Received Header",                  IsFullRead,        Header, AnyText, false, "LoggerHeader"},
    {8,  "#008",  "Getting Header Info",             "Received Header Info",             IsFullRead,        HeaderInfo, AnyText, false, "HeaderInfo"},
    {9,  "#010",  "Getting Pressure Tare",           "Received Pressure Tare",           WantsPressureTare, PressureTare, NumberShape, false, "PressureTare"},
    {10, "#012",  "Getting Tare Mode",               "Received Tare Mode",               FullNotTide,       TareMode, OnOffShape, false, "TareMode"},
    {11, "#017",  "Getting Latitude",                "Received Latitude",                IsFullRead,        Latitude, LatitudeShape, false, "LocalLatitude"},
    {12, "#019",  "Getting Pressure Units",          "Received Pressure Units",          IsFullRead,        PressureUnits, PressureUnitsShape, false, "PressureUnit"},
    {13, "#021",  "Getting Pressure Units",          "Received Pressure Trip",           FullNotTide,       PressureTrip, NumberShape, false, "ProfileInterval"},
    {14, "#027",  "Getting String Seperator",        "Received String Seperator",        FullNotTide,       StoreStringSeparator, SeparatorShape, false, "StringSeparator"},
    {15, "#029",  "Getting Operating Mode",          "Received Operating Mode",          IsFullRead,        OperatingModeFirst, OperatingModeFirstFormB, false, "SamplingMode SampleRate BurstSamples"},
    {16, "#034",  "Getting Serial Number",           "Received Serial Number",           ReadsIdentity,     StoreSerialNumber, SerialNumberShape, true, "SerialNo"},
    {17, "#038",  "Getting Site Information",        "Received Site Information",        IsFullRead,        StoreSiteInfo, AnyText, false, "SiteInfo"},
    {18, "#040",  "Getting Operating Mode",          "Received Operating Mode",          IsFullRead,        OperatingModeSecond, OperatingModeSecondFormB, false, "SamplingMode SampleRate BurstSamples ProfileInterval"},
    {19, "#092",  "Getting Startup Mode",            "Received Startup Mode",            FullNotTide,       StartupMode, OnOffShape, false, "StartupMode"},
    {20, "#136",  "Getting Module Serial Numbers",   "Received Module Serial Numbers",   IsFullRead,        ModuleSerialNumbers, AnyText, false, "ModuleSerialNumbers"},
    {21, "#138",  "Getting Salinity Parameters",     "Received DOI, MOI, YOI",           IsFullRead,        CalibrationDateReply, CalibrationDateShape, false, "CalibrationDay CalibrationMonth CalibrationYear"},
    {22, "$OCLK", "Getting Logger Date Time",        "Received RTC Time",                IsFullRead,        LoggerDateTime, DateTimeShape, false, "ClockText InstrumentClock ClockOffsetMs"},
    {23, "$VOLT", "Getting Logger Volts",            "Received PSU Volts",               IsFullRead,        LoggerVolts, VoltReplyB, false, "PsuVolts"},
    {24, "$FREE", "Getting Memory Free",             "Received Memory Free",             FullOrWantsMemory, MemoryFree, MemoryReplyB, true, "MemoryUsed MemoryTotal MemoryFree"},
    {25, "$DIR",  "Getting File Table",              "Received File Table",              WantsMemory,       FileTable, DirListingShape, true, "FileTable FileCount"},
}};
// clang-format on

} // namespace

// A null row means that nothing is to be sent for this number. That covers numbers missing from
// the table, such as 5 and 7, as well as steps whose condition does not hold.
std::optional<PreparedStep> FamilyBRead::Prepare(int step, ExchangeCycle&) {
    const ReadStep* s = FindDueReadStep(kSteps, step, ctx_);
    if (s == nullptr) {
        return std::nullopt;
    }
    // Comes after the null check, so the reply matcher is changed only when the listing is really
    // going to be requested.
    if (step == kFileTableStep) {
        // The listing is a command reply again, whatever framing the link was left in.
        ctx_.replyMatcher.SetStartString("\r\n");
    }
    return CommandStep(s->sentStatus, s->command);
}

// Discards the bool of the free function, which exists separately so that a reply can also be
// handled with just a context and no FamilyBRead object.
void FamilyBRead::HandleReply(int step, const std::string& reply) {
    HandleFamilyBReadReply(ctx_, step, reply);
}

bool HandleFamilyBReadReply(ProtocolContext& ctx, int step, const std::string& reply) {
    return HandleReadStepReply(kSteps, ctx, step, reply);
}

// The span refers to the constant table itself, which lives as long as the program, so callers may
// keep it.
std::span<const ReadStep> FamilyBReadSteps() {
    return kSteps;
}

} // namespace halvane
