#include "protocol/family_b_read.h"

#include <array>

#include "protocol/clock_replies.h"
#include "protocol/family_a_replies.h"
#include "protocol/family_b_replies.h"
#include "protocol/reply_text.h"

namespace halvane {
namespace {

using Condition = bool (*)(const ProtocolContext&);
using Handler = void (*)(ProtocolContext&, const std::string&);

struct ReadStep {
    int step;
    const char* command;
    const char* sentStatus;
    const char* receivedStatus;
    Condition condition;
    Handler handle;
};

constexpr int kFileTableStep = 25;

bool Identify(const ProtocolContext& c) {
    return c.LinkState().IdentifyOnly == 1;
}
bool Full(const ProtocolContext& c) {
    return c.LinkState().ReadScope == 0;
}
bool NotTide(const ProtocolContext& c) {
    return !IsVeskTideGauge(c.Config().LoggerVersion);
}
bool FullNotTide(const ProtocolContext& c) {
    return Full(c) && NotTide(c);
}
bool WantsTare(const ProtocolContext& c) {
    return c.Config().SetPressureTare == 1 || c.Config().ZeroPressureTare == 1;
}
bool WantsMemory(const ProtocolContext& c) {
    return c.Config().EraseMemory == 1;
}

void LoggerVersion(ProtocolContext& c, const std::string& reply) {
    c.Config().LoggerVersion = reply;
    c.Status(1, reply);
    ApplyTideGaugeSetup(c.Store(), c.Config());
}

void SoftwareVersion(ProtocolContext& c, const std::string& reply) {
    TInstrumentConfig& config = c.Config();
    const SoftwareIdentity id = ParseSoftwareIdentity(reply);
    config.SoftwareCode = id.code;
    config.SoftwareRevision = id.revision;
    config.SoftwareSubRevision = id.subRevision;
    config.CompactFamily = IsFamilyACode(id.code) ? 0 : 1;
    if (config.CompactFamily == 1) {
        c.state.Flags.ZmodemSlowLink = "OFF";
    }
}

void PressureFitted(ProtocolContext& c, const std::string& reply) {
    c.Config().PressureFitted = reply;
}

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

void Latitude(ProtocolContext& c, const std::string& reply) {
    c.Config().LocalLatitude = ReplyReal(reply);
}

void PressureUnits(ProtocolContext& c, const std::string& reply) {
    const int pressure = c.Store().PressureIndex;
    if (pressure >= MaxChannels) {
        return;
    }
    const std::string unit = reply.substr(0, reply.find(' '));
    c.Store().SetChannelUnit(pressure, unit);
    c.Config().PressureUnit = unit;
}

void PressureTrip(ProtocolContext& c, const std::string& reply) {
    c.Config().ProfileInterval = ReplyReal(reply);
}

void StringSeparator(ProtocolContext& c, const std::string& reply) {
    c.Config().StringSeparator = TrimReply(reply);
    if (!Contains(c.Config().StringSeparator, "\t")) {
        c.Config().RestoreDefaults = 1;
    }
}

void OperatingModeFirst(ProtocolContext& c, const std::string& reply) {
    ApplyOperatingModeFirstForm(reply, c.Config(), c.state.Flags);
}

void SerialNumber(ProtocolContext& c, const std::string& reply) {
    c.Config().SerialNo = reply;
}

void SiteInformation(ProtocolContext& c, const std::string& reply) {
    c.Config().SiteInfo = reply;
}

void OperatingModeSecond(ProtocolContext& c, const std::string& reply) {
    ApplyOperatingModeSecondForm(reply, c.Config(), c.state.Flags);
}

void StartupMode(ProtocolContext& c, const std::string& reply) {
    c.Config().StartupMode = reply;
    if (reply != "ON") {
        c.Config().RestoreDefaults = 1;
    }
}

void ModuleSerialNumbers(ProtocolContext& c, const std::string& reply) {
    c.Config().ModuleSerialNumbers = reply;
}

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
    const long long used = BlankSeparatedNumber(reply, 3);
    const long long total = BlankSeparatedNumber(reply, 5);
    TInstrumentConfig& config = c.Config();
    config.MemoryUsed = used;
    config.MemoryTotal = total;
    config.MemoryFree = total - used;
}

void FileTable(ProtocolContext& c, const std::string& reply) {
    TInstrumentConfig& config = c.Config();
    config.ClearFileTable();
    c.Status(1, reply);
    config.FileTable = ParseDirListing(reply);
    config.FileCount = static_cast<int>(config.FileTable.size());
}

// clang-format off
constexpr std::array<ReadStep, 23> kSteps = {{
    {1,  "$CODE", "Getting Logger Software Version", "Received Logger Software Version", Identify,    LoggerVersion},
    {2,  "#032",  "Getting Software Version",        "Received Software Version",        Identify,    SoftwareVersion},
    {3,  "#084",  "Getting Pressure Fitted",         "Received Pressure Fitted",         FullNotTide, PressureFitted},
    {4,  "#094",  "Getting Temperature Fitted",      "Received Temperature Fitted",      FullNotTide, TemperatureFitted},
    {6,  "#004",  "Getting Header",                  "Received Header",                  Full,        Header},
    {8,  "#008",  "Getting Header Info",             "Received Header Info",             Full,        HeaderInfo},
    {9,  "#010",  "Getting Pressure Tare",           "Received Pressure Tare",           WantsTare,   PressureTare},
    {10, "#012",  "Getting Tare Mode",               "Received Tare Mode",               FullNotTide, TareMode},
    {11, "#017",  "Getting Latitude",                "Received Latitude",                Full,        Latitude},
    {12, "#019",  "Getting Pressure Units",          "Received Pressure Units",          Full,        PressureUnits},
    {13, "#021",  "Getting Pressure Units",          "Received Pressure Trip",           FullNotTide, PressureTrip},
    {14, "#027",  "Getting String Seperator",        "Received String Seperator",        FullNotTide, StringSeparator},
    {15, "#029",  "Getting Operating Mode",          "Received Operating Mode",          Full,        OperatingModeFirst},
    {16, "#034",  "Getting Serial Number",           "Received Serial Number",           Full,        SerialNumber},
    {17, "#038",  "Getting Site Information",        "Received Site Information",        Full,        SiteInformation},
    {18, "#040",  "Getting Operating Mode",          "Received Operating Mode",          Full,        OperatingModeSecond},
    {19, "#092",  "Getting Startup Mode",            "Received Startup Mode",            FullNotTide, StartupMode},
    {20, "#136",  "Getting Module Serial Numbers",   "Received Module Serial Numbers",   Full,        ModuleSerialNumbers},
    {21, "#138",  "Getting Salinity Parameters",     "Received DOI, MOI, YOI",           Full,        CalibrationDateReply},
    {22, "$OCLK", "Getting Logger Date Time",        "Received RTC Time",                Full,        LoggerDateTime},
    {23, "$VOLT", "Getting Logger Volts",            "Received PSU Volts",               Full,        LoggerVolts},
    {24, "$FREE", "Getting Memory Free",             "Received Memory Free",             Full,        MemoryFree},
    {25, "$DIR",  "Getting File Table",              "Received File Table",              WantsMemory, FileTable},
}};
// clang-format on

const ReadStep* FindStep(int step) {
    for (const ReadStep& s : kSteps) {
        if (s.step == step) {
            return &s;
        }
    }
    return nullptr;
}

} // namespace

std::optional<PreparedStep> FamilyBRead::Prepare(int step, ExchangeCycle&) {
    const ReadStep* s = FindStep(step);
    if (s == nullptr || !s->condition(ctx_)) {
        return std::nullopt;
    }
    if (step == kFileTableStep) {
        // The listing is a command reply again, whatever framing the link was left in.
        ctx_.replyMatcher.SetStartString("\r\n");
    }
    return PreparedStep{s->sentStatus, std::string(s->command) + "\r\n"};
}

bool HandleFamilyBReadReply(ProtocolContext& ctx, int step, const std::string& reply) {
    const ReadStep* s = FindStep(step);
    if (s == nullptr) {
        return false;
    }
    ctx.Status(0, s->receivedStatus);
    s->handle(ctx, reply);
    return true;
}

} // namespace halvane
