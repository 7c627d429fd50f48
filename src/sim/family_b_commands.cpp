/*
 * Answers the numbered reads and writes and the dollar commands of a family-B instrument. Read,
 * Write and Dollar return the reply text, or an empty optional when the command is unknown or its
 * arguments are refused; Dollar returns an empty string where it has already called Reply or
 * BeginUpload itself. Settings are shared through config_, and a write's number is one below that
 * of the matching read, such as 16 and 17 for the latitude.
 */
#include "sim/family_b_instrument.h"

#include "core/number_format.h"
#include "sim/text_fields.h"

#include <fmt/format.h>

#include <algorithm>

// The family-B command set: the "#" reads and writes and the "$" commands.

namespace halvane::sim {

// Each entry brings its own leading line break, so an empty memory gives the heading alone.
// Numbers start at 1 and are padded to three places.
std::string FamilyBInstrument::DirectoryText() const {
    std::string text = "LOGGER DIRECTORY";
    int index = 1;
    for (const auto& f : memory_.Files()) {
        text += fmt::format("\r\n{:3d}\t{}\t{}\t[{}] (OK)", index++, f.name, FormatDateTimeFull(f.start),
                            f.content.size());
    }
    return text;
}

std::optional<std::string> FamilyBInstrument::Read(int command, std::int64_t nowMs) const {
    (void)nowMs;
    const auto& s = config_.settings;
    switch (command) {
    case 4:
        return s.loggerHeader;
    case 6:
        return s.addressMode;
    case 8:
        return s.headerInfo;
    case 10:
        return fmt::format("{:.3f}", s.pressureTare);
    case 12:
        return s.tareMode;
    case 17:
        return s.latitude;
    case 19:
        return PressureUnitText();
    case 21:
        return s.profileInterval;
    case 27:
        // The quotes show where the separator begins and ends, which a bare tab or blank would
        // not.
        return "'" + s.separator + "'";
    case 29:
        return FirstFormMode();
    case 32:
        return config_.softwareCode + config_.revision + config_.subRevision;
    case 34:
        return config_.serialNo;
    case 38:
        return s.siteInfo;
    case 40:
        return s.operatingMode;
    case 84:
        return config_.pressureFitted;
    case 92:
        return s.startupMode;
    case 94:
        return config_.temperatureFitted;
    case 136:
        return config_.moduleSerialNumbers;
    case 138:
        return config_.calibrationDate;
    default:
        return std::nullopt;
    }
}

std::optional<std::string> FamilyBInstrument::Write(int command, const std::string& args,
                                                    std::int64_t nowMs) {
    (void)nowMs;
    auto& s = config_.settings;
    // Matches capitals only; a refused value leaves the field as it was.
    const auto onOff = [&args](std::string& field) -> std::optional<std::string> {
        if (args != "ON" && args != "OFF") {
            return std::nullopt;
        }
        field = args;
        return std::string("OK");
    };
    switch (command) {
    case 5:
        return onOff(s.addressMode);
    case 11:
        return onOff(s.tareMode);
    case 16: {
        const auto lat = ParseNumber(args);
        // Both limits are allowed. The text itself is stored, not the parsed number, so read 17
        // returns it exactly as sent.
        if (!lat || *lat < -90.0 || *lat > 90.0) {
            return std::nullopt;
        }
        s.latitude = args;
        return std::string("OK");
    }
    case 18: {
        const auto unit = WholeNumberIn(args, 0, 2);
        // With pressureFitted at "0" even a valid unit number is refused.
        if (!unit || config_.pressureFitted == "0") {
            return std::nullopt;
        }
        s.pressureUnit = static_cast<int>(*unit);
        return std::string("OK");
    }
    case 20: {
        const auto interval = ParseNumber(args);
        if (!interval || *interval <= 0.0) {
            return std::nullopt;
        }
        s.profileInterval = args;
        return std::string("OK");
    }
    case 26:
        if (args.size() != 1) {
            return std::nullopt;
        }
        s.separator = args;
        return std::string("OK");
    case 37:
        // Sixty bytes are still accepted, 61 are not.
        if (args.size() > 60) {
            return std::nullopt;
        }
        s.siteInfo = args;
        return std::string("OK");
    case 39:
        return SetOperatingMode(args) ? std::optional<std::string>("OK") : std::nullopt;
    case 91:
        return onOff(s.startupMode);
    default:
        return std::nullopt;
    }
}

std::optional<std::string> FamilyBInstrument::Dollar(const std::string& line, std::int64_t nowMs) {
    if (line == "$CODE") {
        return config_.loggerVersion;
    }
    if (line == "$OCLK") {
        return FormatDateTimeFull(ClockNow(nowMs));
    }
    if (line == "$VOLT") {
        return "VOLT\tBattery = " + config_.batteryVolts;
    }
    if (line == "$FREE") {
        return fmt::format("Memory used: {} of {} bytes", memory_.UsedBytes(), memory_.TotalBytes());
    }
    if (line == "$DIR") {
        return DirectoryText();
    }
    if (line == "$CLR") {
        // Taken from the used bytes before Erase changes them: one millisecond per 200 bytes, at
        // least 200 and at most 15,000, so 100,000 bytes take 500 ms.
        const std::int64_t duration = std::clamp<std::int64_t>(memory_.UsedBytes() / 200, 200, 15000);
        memory_.Erase();
        BusyUntil(nowMs + duration);
        Reply("MEMORY CLEARED", nowMs, duration);
        return std::string();
    }
    if (line.rfind("$ICLK;", 0) == 0) {
        // day;month;century;year;hours;minutes;seconds
        const auto f = SplitFields(line.substr(6));
        // The count is checked first because f[0] to f[6] are read without further tests.
        if (f.size() != 7) {
            return std::nullopt;
        }
        const auto d = WholeNumberIn(f[0], 1, 31);
        const auto mo = WholeNumberIn(f[1], 1, 12);
        const auto c = WholeNumberIn(f[2], 19, 21);
        const auto y = WholeNumberIn(f[3], 0, 99);
        const auto h = WholeNumberIn(f[4], 0, 23);
        const auto mi = WholeNumberIn(f[5], 0, 59);
        const auto s = WholeNumberIn(f[6], 0, 59);
        // The seven presence tests must come before IsValidDate, whose arguments dereference the
        // parsed values. Century 20 and year 25 make 2025; IsValidDate then turns down a day the
        // month lacks, such as 31 February.
        if (!d || !mo || !c || !y || !h || !mi || !s || !IsValidDate(int(*c * 100 + *y), int(*mo), int(*d))) {
            return std::nullopt;
        }
        Clock().Set(EncodeDateTime({int(*c * 100 + *y), int(*mo), int(*d), int(*h), int(*mi), int(*s), 0}),
                    nowMs);
        return std::string("OK");
    }
    if (line.rfind("$EXTZ;", 0) == 0) {
        // The prefix is six characters long, so what follows it is the file name.
        const LoggedFile* file = memory_.Find(line.substr(6));
        if (!file) {
            return std::nullopt;
        }
        // The file is chosen by name, so the position is given as 0; block flag and count, which
        // family A takes from the command, are fixed at false and 1.
        BeginUpload({file->name, file->content, 0, false, 1});
        return std::string();
    }
    return std::nullopt;
}

} // namespace halvane::sim
