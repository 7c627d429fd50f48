/*
 * Plays the instrument's side of a numbered command exchange. Read builds its replies from the
 * configuration, channels, memory and clock without changing them; Write checks the arguments and
 * then changes the same state, so the next read shows the new value. A command that is unknown, or
 * whose arguments do not fit, gives nullopt and leaves the state as it was. An accepted change
 * answers "OK", except the tare, which answers with its new value. Settings are mostly kept as the
 * text received, so they read back exactly as written.
 */
#include "sim/family_a_instrument.h"

#include "core/instrument_config.h"
#include "core/number_format.h"
#include "sim/family_a_replies.h"
#include "sim/text_fields.h"

#include <fmt/format.h>

#include <cmath>

// The family-A command set: what each read command answers and what each write command
// changes.

namespace halvane::sim {

namespace {

// The comparison is exact, so "on" is refused.
bool IsOnOff(const std::string& s) {
    return s == "ON" || s == "OFF";
}

// "dd;mm;yy;hh;nn;ss" (two-digit year) as a date-time.
std::optional<DateTime> ParseSemicolonDateTime(const std::vector<std::string>& f) {
    // Only a lower bound: the alarm passes a seventh field, and both callers check their exact
    // count themselves.
    if (f.size() < 6) {
        return std::nullopt;
    }
    const auto d = WholeNumberIn(f[0], 1, 31);
    const auto mo = WholeNumberIn(f[1], 1, 12);
    const auto y = WholeNumberIn(f[2], 0, 99);
    const auto h = WholeNumberIn(f[3], 0, 23);
    const auto mi = WholeNumberIn(f[4], 0, 59);
    const auto s = WholeNumberIn(f[5], 0, 59);
    // The field ranges alone would let 31 February through, so the date is checked as a whole,
    // after the test that every field was read. The century is fixed: "05;03;24;13;07;09" is 5
    // March 2024, 13:07:09, and year 99 is 2099.
    if (!d || !mo || !y || !h || !mi || !s || !IsValidDate(2000 + int(*y), int(*mo), int(*d))) {
        return std::nullopt;
    }
    return EncodeDateTime({2000 + int(*y), int(*mo), int(*d), int(*h), int(*mi), int(*s), 0});
}

} // namespace

// Answers one read command. The optional pressure is an index into channels_, so it must be tested
// before use. The time matters only to command 53, which reports the clock.
std::optional<std::string> FamilyAInstrument::Read(int command, std::int64_t nowMs) const {
    const auto& s = config_.settings;
    const auto pressure = PressureChannel();
    switch (command) {
    case 4:
        // Same six parts in the same order as SetRegime takes them, so the reply can be sent back
        // as the arguments of command 3.
        return fmt::format("{};{};{};{};{};{}", s.samplingMode, s.sampleRate, s.burstSamples,
                           s.burstIntervalSeconds, s.averageMode, s.regimeTail);
    case 6:
        return s.addressMode;
    case 10:
        // The tare value, then a three-letter unit code before the ";".
        return fmt::format("{:.3f}DBR;", s.pressureTare);
    case 14:
        // Software codes without an output format do not answer at all; command 13 refuses them by
        // the same test.
        return HasOutputFormat(config_.softwareCode) ? std::optional<std::string>(s.outputFormat)
                                                     : std::nullopt;
    case 17:
        return s.identOption;
    case 19:
        return FamilyALabelsText(config_, channels_, false, hasLogger_);
    case 21:
        return FamilyALabelsText(config_, channels_, true, hasLogger_);
    case 27:
        // The quotes make a blank separator visible in the reply. They are not part of the
        // setting: command 26 takes the bare character.
        return "'" + s.separator + "'";
    case 30:
        return s.profileStart + ";" + s.profileInterval;
    case 32:
        return config_.softwareCode + config_.revision + config_.subRevision;
    case 34:
        return config_.serialNo;
    case 42:
        return s.operatingMode;
    case 44:
        return s.sdLogging;
    case 47:
        return FamilyAFileTableText(memory_, config_.fileTableCorrupt);
    case 53:
        return FormatDateTimeFull(ClockNow(nowMs));
    case 55:
        return fmt::format("{};{}", s.alarmText, s.alarmEnabled);
    case 58:
        return FamilyAMemoryText(memory_);
    case 61:
        return s.siteInfo;
    case 62:
        return FamilyADevicesText(config_);
    case 66:
        if (!pressure) {
            // Without a pressure channel the reads answer with this text, whereas the matching
            // writes 65 and 69 give nullopt.
            return std::string("NO PRESSURE CHANNEL");
        }
        return fmt::format("{};{}", DeviceTypeOf(channels_[*pressure]), s.tareOption);
    case 70:
        if (!pressure) {
            return std::string("NO PRESSURE CHANNEL");
        }
        // The stored trip direction is itself two fields, such as "ABS;DECREASE", so the reply has
        // the four fields that command 69 expects.
        return fmt::format("{};{};{}", DeviceTypeOf(channels_[*pressure]), channels_[*pressure].sub,
                           s.tripDirection);
    case 72:
        return s.conditionalSampling;
    case 73:
        return "EXT;" + config_.psuVolts;
    case 79:
        return "LITHIUM = " + config_.lithiumVolts + "V";
    case 88:
        return s.fskMode;
    case 90:
        return config_.instrumentName;
    case 96:
        return s.salinityParameters;
    case 103:
        return s.rs485Mode;
    case 105:
        return s.rs422Mode;
    case 120:
        return s.sdOutput;
    case 124:
        // An instrument without an EM channel leaves this unanswered, and command 123 refuses to
        // set it.
        return HasEmChannel() ? std::optional<std::string>(s.emHeadDirection) : std::nullopt;
    case 126:
        return HasEmChannel() ? std::optional<std::string>(s.emPolarOption) : std::nullopt;
    case 134:
        return s.rs485Option;
    default:
        return std::nullopt;
    }
}

// Carries out one write command. Simple settings go through the set helper with their test; those
// that touch several fields, a channel or the clock have a branch or method of their own. Some
// tests look at the whole argument text, others at its split fields.
std::optional<std::string> FamilyAInstrument::Write(int command, const std::string& args,
                                                    std::int64_t nowMs) {
    auto& s = config_.settings;
    // Stores the text only when its test held, so a refused value leaves the field alone. The test
    // is worked out by the caller beforehand, from the arguments and not from the field.
    const auto set = [](std::string& field, const std::string& value,
                        bool valid) -> std::optional<std::string> {
        if (!valid) {
            return std::nullopt;
        }
        field = value;
        return std::string("OK");
    };
    const auto fields = SplitFields(args);
    const auto pressure = PressureChannel();
    switch (command) {
    case 3:
        return SetRegime(args);
    case 5:
        return set(s.addressMode, args, IsOnOff(args));
    case 9:
        return SetTare(args, nowMs);
    case 13:
        return set(s.outputFormat, args, HasOutputFormat(config_.softwareCode) && !args.empty());
    case 16:
        return set(s.identOption, args, IsOnOff(args));
    case 20:
        return SetUserUnit(args);
    case 22:
        return SetUserCalibration(args);
    case 23:
        // Changes nothing, but stands among the writes because it needs arguments to pick the
        // channel.
        return UserCalibrationOf(fields);
    case 26:
        // Exactly one character of any kind; an empty text is refused.
        return set(s.separator, args, args.size() == 1);
    case 29:
        // The first value may be any number, the second must be above zero. Both are tested as
        // numbers but kept as text, so command 30 returns them as they were typed.
        if (fields.size() != 2 || !ParseNumber(fields[0]) || !ParseNumber(fields[1]) ||
            *ParseNumber(fields[1]) <= 0) {
            return std::nullopt;
        }
        s.profileStart = fields[0];
        s.profileInterval = fields[1];
        return std::string("OK");
    case 41:
        return set(s.operatingMode, args, IsOneOfTexts(args, {"BOTH", "LOG", "OUTPUT"}));
    case 43:
        return set(s.sdLogging, args, IsOnOff(args));
    case 52:
        return SetClockFrom(args, nowMs) ? std::optional<std::string>("OK") : std::nullopt;
    case 54:
        return SetAlarmFrom(args) ? std::optional<std::string>("OK") : std::nullopt;
    case 60:
        // Up to 60 characters, and an empty text clears the entry.
        return set(s.siteInfo, args, args.size() <= 60);
    case 65:
        // The first field must be the device type of the pressure channel: if that is 11,
        // "11;NOTARE" is taken and "12;NOTARE" is not. The pressure test has to come first, since
        // the index is used right after it.
        if (!pressure || fields.size() != 2 ||
            fields[0] != std::to_string(DeviceTypeOf(channels_[*pressure])) ||
            !IsOneOfTexts(fields[1], {"TARE", "NOTARE"})) {
            return std::nullopt;
        }
        s.tareOption = fields[1];
        return std::string("OK");
    case 69:
        // The type and sub number only address the channel and are not stored. If they are 11 and
        // 0, "11;0;REL;INCREASE" stores "REL;INCREASE", and command 70 puts the two numbers in
        // front again.
        if (!pressure || fields.size() != 4 ||
            fields[0] != std::to_string(DeviceTypeOf(channels_[*pressure])) ||
            fields[1] != std::to_string(channels_[*pressure].sub) ||
            !IsOneOfTexts(fields[2], {"ABS", "REL"}) || !IsOneOfTexts(fields[3], {"INCREASE", "DECREASE"})) {
            return std::nullopt;
        }
        s.tripDirection = fields[2] + ";" + fields[3];
        return std::string("OK");
    case 71:
        // Only the number of fields is tested here, so "1;60;ON;10;1" passes with its five.
        return set(s.conditionalSampling, args, fields.size() == 5);
    case 87:
        return set(s.fskMode, args, IsOnOff(args));
    case 95:
        // Seven fields, of which the first must be ON or OFF; the other six are taken as they
        // come.
        return set(s.salinityParameters, args, fields.size() == 7 && IsOnOff(fields[0]));
    case 102:
        return set(s.rs485Mode, args, IsOnOff(args));
    case 104:
        return set(s.rs422Mode, args, IsOnOff(args));
    case 119:
        return set(s.sdOutput, args, IsOnOff(args));
    case 123:
        return set(s.emHeadDirection, args, HasEmChannel() && (args == "0" || args == "1"));
    case 125:
        return set(s.emPolarOption, args, HasEmChannel() && IsOnOff(args));
    case 133:
        return set(s.rs485Option, args, args == "0" || args == "1");
    default:
        return std::nullopt;
    }
}

std::optional<std::string> FamilyAInstrument::SetRegime(const std::string& args) {
    // mode;rate;burst;seconds;average;tail (the tail may hold further ";").
    auto fields = SplitFields(args);
    if (fields.size() < 6) {
        return std::nullopt;
    }
    // Finds the start of the tail just behind the fifth ";". For "CONT;1;16;60;NONE;A;B" the steps
    // give 5, 7, 10, 13 and 18, so the tail is "A;B". The check for six fields above ensures that
    // five separators exist; otherwise find would fail and the search would start again at 0.
    std::size_t tailStart = 0;
    for (int i = 0; i < 5; ++i) {
        tailStart = args.find(';', tailStart) + 1;
    }
    // The rates are compared as text, so "1" is taken and "1.0" is not. Everything is tested
    // before the first assignment, so a refused regime is never half set.
    if (!IsOneOfTexts(fields[0], {"CONT", "BURST", "TRIP", "DEPTH"}) ||
        !IsOneOfTexts(fields[1], {"0.5", "1", "2", "4", "8", "16"}) || !WholeNumberIn(fields[2], 1, 65535) ||
        !WholeNumberIn(fields[3], 1, 86400) || !IsOneOfTexts(fields[4], {"NONE", "FIXED", "MOVING"})) {
        return std::nullopt;
    }
    auto& s = config_.settings;
    s.samplingMode = fields[0];
    s.sampleRate = fields[1];
    s.burstSamples = fields[2];
    s.burstIntervalSeconds = fields[3];
    s.averageMode = fields[4];
    s.regimeTail = args.substr(tailStart);
    return std::string("OK");
}

// Some software codes use a short form: no argument measures and "0" clears. The others send the
// device type to measure and "USER;0" to clear. Write always passes a text, even an empty one, so
// the short measurement needs a call with nullopt.
std::optional<std::string> FamilyAInstrument::SetTare(const std::optional<std::string>& args,
                                                      std::int64_t nowMs) {
    const auto pressure = PressureChannel();
    if (!pressure) {
        return std::nullopt;
    }
    const std::string type = std::to_string(DeviceTypeOf(channels_[*pressure]));
    const bool shortForm = UsesShortTareCommands(config_.softwareCode);
    auto& tare = config_.settings.pressureTare;
    if ((shortForm && !args) || (!shortForm && args && *args == type)) {
        // Measure: what the sensor reads now becomes zero.
        tare = std::round(CurrentPressure(nowMs) * 1000.0) / 1000.0;
        // The stored tare was rounded to the three decimals shown here, so this reply and command
        // 10 give the same number.
        return fmt::format("{:.3f}", tare);
    }
    if ((shortForm && args && *args == "0") || (!shortForm && args && *args == "USER;0")) {
        tare = 0.0;
        return std::string("0.000");
    }
    return std::nullopt;
}

// Takes type, sub number and a unit that is not empty, and changes the first channel with that
// type and sub number. If no channel matches, nothing changes.
std::optional<std::string> FamilyAInstrument::SetUserUnit(const std::string& args) {
    const auto f = SplitFields(args);
    if (f.size() != 3 || f[2].empty()) {
        return std::nullopt;
    }
    for (auto& ch : channels_) {
        if (std::to_string(DeviceTypeOf(ch)) == f[0] && std::to_string(ch.sub) == f[1]) {
            ch.userUnit = f[2];
            return std::string("OK");
        }
    }
    return std::nullopt;
}

// Looks the channel up by type and sub number and answers "type:sub;" followed by the stored
// coefficients.
std::optional<std::string> FamilyAInstrument::UserCalibrationOf(const std::vector<std::string>& f) const {
    if (f.size() != 2) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < channels_.size(); ++i) {
        const auto& ch = channels_[i];
        if (std::to_string(DeviceTypeOf(ch)) == f[0] && std::to_string(ch.sub) == f[1]) {
            const std::string id = fmt::format("{}:{}", DeviceTypeOf(ch), ch.sub);
            // The configured number is the channel's position in channels_, counted from 0, not
            // its type or sub number. For that channel the coefficients are withheld and the error
            // text is sent.
            if (config_.badCalibrationChannel == static_cast<int>(i)) {
                return id + ";BAD CHECKSUM";
            }
            return id + ";" + ch.userCalibration;
        }
    }
    return std::nullopt;
}

std::optional<std::string> FamilyAInstrument::SetUserCalibration(const std::string& args) {
    // The text as read back: "type:sub" and six coefficients; or as the PC's units page
    // makes it: type, sub, the calibration kind 15 and the six coefficients.
    auto f = SplitFields(args);
    if (f.size() == 9 && f[2] == "15") {
        // Brings the nine-field form into the seven-field one: "11;0;15;0;1;0;0;0;0" becomes
        // "11:0" and the coefficients 0, 1, 0, 0, 0, 0. The kind is dropped, and one set of checks
        // serves both forms.
        f = {f[0] + ":" + f[1], f[3], f[4], f[5], f[6], f[7], f[8]};
    }
    if (f.size() != 7) {
        return std::nullopt;
    }
    // Starts at 1 because field 0 is the "type:sub" text and no number.
    for (std::size_t i = 1; i < 7; ++i) {
        if (!ParseNumber(f[i])) {
            return std::nullopt;
        }
    }
    for (auto& ch : channels_) {
        if (f[0] == fmt::format("{}:{}", DeviceTypeOf(ch), ch.sub)) {
            // The coefficients are kept as typed, not converted, and without the channel's id,
            // which UserCalibrationOf adds again.
            ch.userCalibration = fmt::format("{};{};{};{};{};{}", f[1], f[2], f[3], f[4], f[5], f[6]);
            return std::string("OK");
        }
    }
    return std::nullopt;
}

// Exactly six fields are required. The clock is set together with the present nowMs, from which a
// later read works out the time.
bool FamilyAInstrument::SetClockFrom(const std::string& args, std::int64_t nowMs) {
    const auto f = SplitFields(args);
    const auto value = f.size() == 6 ? ParseSemicolonDateTime(f) : std::nullopt;
    if (!value) {
        return false;
    }
    Clock().Set(*value, nowMs);
    return true;
}

// Six date and time fields and a seventh that switches the alarm on (1) or off (0). Nothing is
// stored unless all seven fit. The date is kept in the full format of the clock reply, not in the
// semicolon form received, and is not compared with the clock.
bool FamilyAInstrument::SetAlarmFrom(const std::string& args) {
    const auto f = SplitFields(args);
    const auto value = f.size() == 7 ? ParseSemicolonDateTime(f) : std::nullopt;
    if (!value || !(f[6] == "0" || f[6] == "1")) {
        return false;
    }
    config_.settings.alarmText = FormatDateTimeFull(*value);
    config_.settings.alarmEnabled = f[6] == "1" ? 1 : 0;
    return true;
}

} // namespace halvane::sim
