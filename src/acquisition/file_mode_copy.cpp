/*
 * Copies a compact-series file to an open output, adding to each readable sample line the values
 * of all channels. The header is copied first, and reading it also updates config, which then
 * decides the time step and whether lines get a time stamp. Each data line is parsed into the
 * staging row of a scratch store, completed with derived channels and written out. The first write
 * failure ends the copy with an error, while unreadable data lines are only counted and left out.
 */
#include "acquisition/file_mode_copy.h"

#include <cerrno>
#include <optional>

#include "acquisition/compact_format.h"
#include "acquisition/file_io.h"
#include "acquisition/line_reader.h"
#include "acquisition/record_format.h"
#include "acquisition/text_fields.h"
#include "core/derived_channels.h"
#include "core/number_format.h"

namespace halvane {
namespace {

// A private store with the displayed channels, to compute each line's texts in.
ChannelStore ScratchStoreLike(const ChannelStore& displayed) {
    ChannelStore scratch;
    for (int slot = 0; slot < displayed.ChannelCount(); ++slot) {
        scratch.DefineChannel(displayed.ChannelName(slot), displayed.ChannelUnit(slot),
                              displayed.ChannelModuleAddress(slot), displayed.ChannelCalType(slot),
                              displayed.ChannelSubIndex(slot));
        scratch.SetChannelFormat(slot, displayed.ChannelFormat(slot));
    }
    // Derived channels find their inputs and outputs through these indexes, so they must name the
    // same slots as in the displayed store.
    scratch.CopyRoleIndexesFrom(displayed);
    return scratch;
}

// Output is buffered by stdio, so a full disk may show up only in a later write or when the caller
// closes the file.
bool WriteLine(std::FILE* out, const std::string& line) {
    return std::fwrite(line.data(), 1, line.size(), out) == line.size() && std::fputs(kLineEnd, out) >= 0;
}

} // namespace

FileModeCopyResult CopyCompactFileWithValues(const std::filesystem::path& source, std::FILE* out,
                                             const std::filesystem::path& target,
                                             const ChannelStore& displayed, TInstrumentConfig& config,
                                             DateTime now, StatusSink& status, const MessagePump& pump) {
    FileModeCopyResult result;
    status.SetStatus(1, PathText(source));
    UniqueFile in = OpenFile(source, "rb");
    if (!in) {
        result.Error = FileErrorText("Cannot open", source, errno);
        return result;
    }
    LineReader lines(in.get());
    auto writeFailed = [&] { result.Error = FileErrorText("Cannot write", target, errno); };

    // The nine header lines are copied unchanged; the start time and the mode are read.
    std::optional<DateTime> start;
    bool headerReadable = true;
    std::string text;
    for (int number = 1; number <= kCompactHeaderLines; ++number) {
        std::string_view line;
        if (!lines.Next(line)) {
            // A file with fewer than nine lines is padded with empty ones, so the copy still has a
            // full header.
            line = {};
        }
        // Once one of these lines fails, the other is no longer interpreted, but the copying goes
        // on.
        if (headerReadable && (number == 1 || number == 7)) {
            headerReadable = ReadCompactHeaderLine(number, line, config, start);
            if (!headerReadable) {
                status.SetStatus(0, kInvalidDataFormat);
            }
        }
        text.assign(line);
        if (!WriteLine(out, text)) {
            writeFailed();
            return result;
        }
    }

    ChannelStore scratch = ScratchStoreLike(displayed);
    // Has to follow the header loop, which may change SamplingMode.
    const bool profile = config.SamplingMode == "TRIP";
    // Without a usable step the time stands still and every sample gets the start time.
    const std::int64_t stepMs = CompactSampleStepMs(config).value_or(0);
    // Whole milliseconds add up without rounding drift: with a step of 250 the fourth sample is
    // stamped exactly 750 ms after the start.
    std::int64_t timeMs = DateTimeToMilliseconds(start.value_or(now));
    const int wanted = CompactValuesPerLine(scratch);
    std::string_view line;
    while (lines.Next(line)) {
        if (Contains(line, '>')) {
            result.EndedAtMarker = true;
            break;
        }
        CompactFieldCursor cursor(line);
        // A line cut at the length limit counts as unreadable, even if its first fields would
        // convert.
        bool readable = !lines.Truncated();
        std::string_view field;
        for (int slot = 0; slot < wanted && readable; ++slot) {
            const auto value = cursor.Next(field) ? ParseNumber(field) : std::nullopt;
            readable = value.has_value();
            if (readable) {
                // Values staged before a bad field do no harm: the next readable line sets all
                // wanted slots again before they are used.
                scratch.SetStagingValue(slot, FormatGeneral(*value));
            }
        }
        if (!readable) {
            status.SetStatus(0, kInvalidDataFormat);
            ++result.LinesSkipped;
            // A skipped line does not advance the time. With a step of 1000 ms, a good, a bad and
            // a good line yield two samples, stamped 0 and 1000 ms after the start.
            continue;
        }
        if (scratch.ConductivityIndex < MaxChannels) {
            ComputeDerivedChannels(scratch, config, status);
        }
        text.clear();
        if (!profile) {
            text += FormatDateTime(MillisecondsToDateTime(timeMs));
            text += kTab;
        }
        text += cursor.Remaining(); // fields that were not taken as values
        if (cursor.AppendedTabPending()) {
            text += kTab;
        }
        // Runs over all channels, not just the wanted ones, which is how the calculated values
        // reach the line.
        for (int slot = 0; slot < scratch.ChannelCount(); ++slot) {
            text += scratch.StagingValue(slot);
            text += kTab;
        }
        if (!WriteLine(out, text)) {
            writeFailed();
            return result;
        }
        timeMs += stepMs;
        scratch.CommitSample();
        ++result.SamplesCopied;
    }
    // Next returns false both at the end of the file and on a read error; only this test tells
    // them apart. Lines copied before the error stay in the output.
    if (lines.Failed()) {
        result.Error = FileErrorText("Cannot read", source, lines.ErrorCode());
    }
    LetMessagesRun(pump);
    return result;
}

} // namespace halvane
