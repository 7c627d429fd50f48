/*
 * Reads the two input layouts the survey conversion accepts, told apart by the word "Previous" in
 * the first line. ReadSurveyHeader picks the layout, collects the header values and leaves the
 * reader at the first data line. ParseSurveyLine then takes one data line at a time, and must be
 * given the kind the header reported because the column order differs. Values that cannot be read
 * stay empty rather than ending the header.
 */
#include "translate/survey_input.h"

#include "core/number_format.h"

namespace halvane {
namespace {

constexpr int kCompactHeaderLines = 9;

// The text after the first ":" and one more character.
std::optional<std::string> AfterColon(std::string_view line) {
    // Only the first colon counts: "Time: 10:20" gives "10:20". "A: " gives an empty text, while
    // "A:" has no character to skip and gives nothing.
    const auto colon = line.find(':');
    if (colon == std::string_view::npos || colon + 2 > line.size()) {
        return std::nullopt;
    }
    return std::string(line.substr(colon + 2));
}

std::optional<std::string> After(std::string_view line, std::string_view marker) {
    const auto at = line.find(marker);
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    return std::string(line.substr(at + marker.size()));
}

std::optional<double> Volts(const std::optional<std::string>& text) {
    if (!text) {
        return std::nullopt;
    }
    // "12.5V" is cut to "12.5". Without a "V" the search gives npos and the whole text is taken.
    return ParseNumber(std::string_view(*text).substr(0, text->find('V')));
}

// The next line as a header line (a copy, cut at the header limit).
bool NextHeaderLine(LineReader& lines, std::string& line) {
    std::string_view view;
    if (!lines.Next(view)) {
        return false;
    }
    line.assign(view.substr(0, kSurveyHeaderLineLimit));
    return true;
}

void ReadFamilyA(LineReader& lines, SurveyHeader& h, const std::string& first) {
    std::vector<std::string> start{first};
    std::string line;
    for (int n = 2; n <= 6; ++n) {
        if (!NextHeaderLine(lines, line)) {
            h.complete = false;
            return;
        }
        start.push_back(line);
    }
    // The list counts from 0, so these are the third, fifth and sixth lines of the file.
    h.soundVelocityInstrument =
        start[2].find("SVP") != std::string::npos || start[2].find("QRV") != std::string::npos;
    h.siteText = AfterColon(start[4]);
    h.serialNo = AfterColon(start[5]);

    bool found = false;
    for (const std::string& l : start) {
        found = found || l.find("Tare Time Stamp") != std::string::npos;
    }
    // The flag is tested before the read, so no line is consumed once the marker has been seen.
    while (!found && NextHeaderLine(lines, line)) {
        found = line.find("Tare Time Stamp") != std::string::npos;
    }
    if (!found) {
        h.complete = false;
        return;
    }
    // Density and Gravity, then the Time Stamp line.
    for (int n = 0; n < 3; ++n) {
        if (!NextHeaderLine(lines, line)) {
            h.complete = false;
            return;
        }
    }
    // The loop overwrote the line on each turn, so this is the third one read. An unreadable time
    // leaves complete as it is; HeaderServes decides whether the format needs it.
    const auto startText = AfterColon(line);
    h.startTime = startText ? ParseDateTime(*startText) : std::nullopt;
    if (!NextHeaderLine(lines, line)) {
        h.complete = false;
        return;
    }
    h.supplyVolts = Volts(AfterColon(line));
    // The column-title line.
    if (!NextHeaderLine(lines, line)) {
        h.complete = false;
    }
}

void ReadCompact(LineReader& lines, SurveyHeader& h, const std::string& first) {
    std::vector<std::string> header{first};
    std::string line;
    // The count is tested first, otherwise a tenth line, the first one with data, would be read
    // and lost.
    while (static_cast<int>(header.size()) < kCompactHeaderLines && NextHeaderLine(lines, line)) {
        header.push_back(line);
    }
    h.complete = static_cast<int>(header.size()) == kCompactHeaderLines;
    // Pads a short header with empty lines so that the fixed indexes below stay in range. An empty
    // line has no colon or marker and gives no value.
    header.resize(kCompactHeaderLines);
    const auto startText = AfterColon(header[0]);
    h.startTime = startText ? ParseDateTime(*startText) : std::nullopt;
    h.supplyVolts = Volts(AfterColon(header[1]));
    h.serialNo = After(header[2], "S/N ");
    h.siteText = AfterColon(header[3]);
    const auto latitudeText = AfterColon(header[5]);
    h.latitude = latitudeText ? ParseNumber(*latitudeText) : std::nullopt;
    h.soundVelocityInstrument = header[2].find("SVP") != std::string::npos;
}

// Cuts the field off the front of the caller's view. "1\t2" gives "1", then "2", and from then on
// empty fields, so missing columns need no test of their own.
std::string_view NextField(std::string_view& rest) {
    const auto tab = rest.find('\t');
    const std::string_view field = rest.substr(0, tab);
    rest = tab == std::string_view::npos ? std::string_view{} : rest.substr(tab + 1);
    return field;
}

} // namespace

SurveyHeader ReadSurveyHeader(LineReader& lines) {
    SurveyHeader h;
    std::string first;
    const bool any = NextHeaderLine(lines, first);
    h.kind =
        first.find("Previous") != std::string::npos ? SurveyInputKind::FamilyA : SurveyInputKind::Compact;
    if (!any) {
        h.complete = false;
        return h;
    }
    if (h.kind == SurveyInputKind::FamilyA) {
        ReadFamilyA(lines, h, first);
    } else {
        ReadCompact(lines, h, first);
    }
    return h;
}

SurveyLineStatus ParseSurveyLine(std::string_view line, SurveyInputKind kind, SurveyFields needed,
                                 SurveyRecord& record) {
    // Callers reuse one record for all lines, so it is cleared first and no time or value of the
    // line before can remain.
    record = SurveyRecord{};
    if (kind == SurveyInputKind::Compact) {
        if (line.find('>') != std::string_view::npos) {
            return SurveyLineStatus::EndOfData;
        }
        // A line with a colon loses everything up to its first tab: "10:20\t1.5\t8.2\t1480" is
        // read as depth 1.5, temperature 8.2 and velocity 1480.
        if (line.find(':') != std::string_view::npos) {
            const auto tab = line.find('\t');
            line = tab == std::string_view::npos ? std::string_view{} : line.substr(tab + 1);
        }
        if (!line.empty() && line.front() == '\t') {
            line.remove_prefix(1);
        }
    }
    std::string_view rest = line;
    std::optional<double> depth, soundVelocity, temperature;
    if (kind == SurveyInputKind::Compact) {
        depth = ParseNumber(NextField(rest));
        // The field is taken even when the temperature is not needed, because the sound velocity
        // stands behind it.
        const std::string_view t = NextField(rest);
        if (needed.temperature) {
            temperature = ParseNumber(t);
        }
        soundVelocity = ParseNumber(NextField(rest));
    } else {
        const std::string_view time = NextField(rest);
        if (needed.time) {
            record.time = ParseDateTime(time);
            if (!record.time) {
                return SurveyLineStatus::Invalid;
            }
        }
        soundVelocity = ParseNumber(NextField(rest));
        depth = ParseNumber(NextField(rest));
        const std::string_view t = NextField(rest);
        if (needed.temperature) {
            temperature = ParseNumber(t);
        }
    }
    // A temperature that was not asked for cannot make the line invalid, and is stored as 0.
    if (!depth || !soundVelocity || (needed.temperature && !temperature)) {
        return SurveyLineStatus::Invalid;
    }
    record.depth = *depth;
    record.soundVelocity = *soundVelocity;
    record.temperature = temperature.value_or(0);
    return SurveyLineStatus::Record;
}

} // namespace halvane
