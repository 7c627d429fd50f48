#include "acquisition/data_file_reader.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <optional>

#include "acquisition/compact_format.h"
#include "acquisition/family_a_format.h"
#include "acquisition/file_io.h"
#include "acquisition/line_reader.h"
#include "acquisition/text_fields.h"
#include "core/derived_channels.h"
#include "core/number_format.h"

namespace halvane {
namespace {

constexpr std::size_t kKeptSamples = SampleCapacity - 1;
// Samples converted ahead of the kept ones. A failed derived calculation leaves its
// output slots as the previous sample had them; one fully computed sample among these
// makes the kept ones come out exactly as if every line had been converted.
constexpr std::size_t kLeadSamples = 16;
// Longer lines keep only the part that is read, so a ring of megabyte lines stays small.
constexpr std::size_t kShortLine = 4096;
constexpr std::int64_t kProgressEveryLines = 8192;
// Plain compact lines taken at once from the line reader's chunk: more than the samples
// kept, so that most of a long run never needs a slot of its own.
constexpr std::size_t kPlainBatch = 4096;
// Lines read one by one after a look for plain lines found none, so that a file of other
// lines does not pay for looking at every one.
constexpr int kPlainLookPause = 32;
// Plain lines taken at once are never longer than this, so never cut by the line reader
// and always kept whole.
constexpr std::size_t kLongestPlainLine = 63;

// Derived-channel failures are recorded with their line instead of being shown at once.
class RecordingStatus final : public StatusSink {
public:
    void SetStatus(int, const std::string&) override {}
};

// A data line that was read, kept until it is converted. Its fields stay where the line
// reader has them until the reader is about to reuse that memory; only the few samples
// kept by then are copied.
class PendingSample {
public:
    std::int64_t Line = 0;
    DateTime Date = 0;        // family A
    DateTime Time = 0;        // family A
    std::int64_t TimeMs = 0;  // compact: split into date and time when stored
    bool AppendedTab = false; // compact: the last field's TAB is still to be supplied

    // Compact: the normalised fields; family A: the value fields.
    void SetFields(std::string_view fields) {
        fields_ = fields;
        owned_ = false;
    }
    std::string_view Fields() const { return owned_ ? std::string_view(copy_) : fields_; }
    void CopyFields() {
        if (!owned_) {
            copy_.assign(fields_);
            owned_ = true;
        }
    }

private:
    std::string_view fields_;
    std::string copy_; // reused from sample to sample
    bool owned_ = false;
};

// The last samples read, oldest first; slots (and their text buffers) are reused. Slots
// are made as samples arrive, so a short file costs no more than its samples.
class SampleRing {
public:
    explicit SampleRing(std::size_t capacity) : capacity_(capacity) {}
    PendingSample& Push() {
        if (slots_.size() < capacity_) {
            return slots_.emplace_back();
        }
        PendingSample& slot = slots_[start_];
        if (++start_ == capacity_) {
            start_ = 0;
        }
        return slot;
    }
    std::size_t Size() const { return slots_.size(); }
    std::size_t Capacity() const { return capacity_; }
    void CopyFields() {
        for (PendingSample& slot : slots_) {
            slot.CopyFields();
        }
    }
    const PendingSample& operator[](std::size_t i) const { return slots_[(start_ + i) % slots_.size()]; }

private:
    std::size_t capacity_;
    std::vector<PendingSample> slots_;
    std::size_t start_ = 0;
};

void SplitDayCount(std::int64_t ms, DateTime& date, DateTime& time) {
    const DayAndMilliseconds split = SplitDay(ms);
    date = static_cast<double>(split.day);
    time = static_cast<double>(split.milliseconds) / kMillisecondsPerDay;
}

class DataFileReader {
public:
    DataFileReader(LineReader& lines, std::uint64_t totalBytes, ChannelStore& store,
                   TInstrumentConfig& config, DateTime now, const DataFileOptions& options,
                   bool convertEveryLine, DataFileResult& result)
        : lines_(lines), totalBytes_(totalBytes), store_(store), config_(config), now_(now),
          options_(options), convertEveryLine_(convertEveryLine), result_(result),
          ring_(convertEveryLine ? 1 : kKeptSamples + kLeadSamples) {
        lines_.OnBeforeRefill([this] {
            ring_.CopyFields();
            single_.CopyFields();
        });
    }
    ~DataFileReader() { lines_.OnBeforeRefill(nullptr); }
    DataFileReader(const DataFileReader&) = delete;
    DataFileReader& operator=(const DataFileReader&) = delete;

    void Read() {
        std::string_view first;
        const bool any = NextLine(first);
        if (any && Contains(first, kFamilyAFirstLineMark)) {
            ReadFamilyA(first);
        } else {
            ReadCompact(any ? first : std::string_view{});
        }
    }

    // True when the kept samples could differ from converting every line (derived
    // channels that failed for every lead sample): the caller then reads again in full.
    bool NeedsFullConversion() const { return needsFullConversion_; }

private:
    bool NextLine(std::string_view& line) {
        if (result_.Cancelled || !lines_.Next(line)) {
            return false;
        }
        ++result_.LinesRead;
        if (options_.Progress && lines_.LineNumber() % kProgressEveryLines == 0) {
            const double fraction =
                totalBytes_ > 0 ? std::min(1.0, static_cast<double>(lines_.Offset()) / totalBytes_) : 0.0;
            if (!options_.Progress(fraction)) {
                result_.Cancelled = true;
                return false;
            }
        }
        return true;
    }

    void Warn(std::int64_t line, DataFileIssue issue) { result_.Warnings.push_back({line, issue}); }

    PendingSample& NewSample() { return convertEveryLine_ ? single_ : ring_.Push(); }

    // ---- compact series --------------------------------------------------------------

    void ReadCompact(std::string_view firstLine) {
        result_.Format = DataFileFormat::Compact;
        config_.CompactFamily = InstrumentFamily::Vesk;
        std::array<std::string, kCompactHeaderLines> header;
        std::array<std::int64_t, kCompactHeaderLines> headerLineNumbers{};
        header[0] = firstLine;
        headerLineNumbers[0] = 1;
        for (int i = 1; i < kCompactHeaderLines; ++i) {
            std::string_view line;
            if (NextLine(line)) {
                header[i] = line;
            }
            headerLineNumbers[i] = i + 1;
        }
        std::optional<DateTime> start;
        int failedLine = 0;
        for (int i = 0; i < kCompactHeaderLines; ++i) {
            if (!ReadCompactHeaderLine(i + 1, header[i], config_, start)) {
                failedLine = i + 1;
                Warn(headerLineNumbers[i], DataFileIssue::InvalidHeader);
                break;
            }
        }
        result_.ModeLineRead = failedLine == 0 || failedLine > 7;
        if (failedLine == 0) {
            DefineCompactChannels(store_, config_);
        }
        const std::int64_t startMs = DateTimeToMilliseconds(start.value_or(now_));
        auto step = CompactSampleStepMs(config_);
        if (!step) {
            Warn(headerLineNumbers[6], DataFileIssue::BadSampleRate);
            step = 0;
        }
        const int wanted = CompactValuesPerLine(store_);

        std::string_view line;
        std::int64_t counted = 0;
        for (;;) {
            TakePlainLines(startMs, *step, wanted, counted);
            if (!NextLine(line)) {
                break;
            }
            const std::int64_t lineNumber = lines_.LineNumber();
            std::size_t used = 0;
            if (!lines_.Truncated() && IsPlainCompactLine(line, wanted, used)) {
                KeepCompact(lineNumber, startMs + counted * *step, line, used, line.back() != kTab, wanted);
                ++counted;
                continue;
            }
            if (Contains(line, '>')) {
                result_.EndMarkerFound = true;
                break;
            }
            if (lines_.Truncated()) {
                Warn(lineNumber, DataFileIssue::InvalidDataLine);
                continue;
            }
            CompactFieldCursor cursor(line);
            const std::string_view body = cursor.Remaining();
            const bool appendedTab = cursor.AppendedTabPending();
            bool readable = true;
            std::string_view field;
            for (int i = 0; i < wanted && readable; ++i) {
                readable = cursor.Next(field) && IsNumber(field);
            }
            if (!readable) {
                Warn(lineNumber, DataFileIssue::InvalidDataLine);
                continue;
            }
            KeepCompact(lineNumber, startMs + counted * *step, body, body.size() - cursor.Remaining().size(),
                        appendedTab, wanted);
            ++counted;
        }
        result_.SamplesRead = counted;
        if (convertEveryLine_) {
            return;
        }
        const std::size_t pending = ring_.Size();
        const std::size_t lead = pending > kKeptSamples ? pending - kKeptSamples : 0;
        bool leadFullyDerived = false;
        for (std::size_t i = 0; i < pending; ++i) {
            const bool derived = StoreCompact(ring_[i], wanted);
            leadFullyDerived = leadFullyDerived || (i < lead && derived);
        }
        // Nothing depends on earlier lines unless derived channels are computed and can
        // fail half way for some values while succeeding for others.
        const bool linesDropped = counted > static_cast<std::int64_t>(pending);
        const bool derivedPossible = IsChannelSlot(store_.ConductivityIndex) &&
                                     IsChannelSlot(store_.PressureIndex) &&
                                     IsChannelSlot(store_.TemperatureIndex);
        needsFullConversion_ = linesDropped && derivedPossible && !leadFullyDerived;
    }

    // Takes the plain data lines ahead in the line reader's chunk, found in one sweep, as
    // the loop in ReadCompact would take them one by one. A line that reaches a progress
    // report is left to NextLine.
    void TakePlainLines(std::int64_t startMs, std::int64_t step, int wanted, std::int64_t& counted) {
        if (plainLookPause_ > 0) {
            --plainLookPause_;
            return;
        }
        if (options_.LineByLine || result_.Cancelled || lines_.MaxLineLength() < kLongestPlainLine) {
            return;
        }
        std::size_t room = plainLines_.size();
        if (options_.Progress) {
            const std::int64_t beforeReport =
                kProgressEveryLines - 1 - lines_.LineNumber() % kProgressEveryLines;
            room = std::min(room, static_cast<std::size_t>(beforeReport));
        }
        const std::string_view text = lines_.Unread();
        std::size_t consumed = 0;
        if (room == 0) {
            return;
        }
        const std::size_t taken =
            TakePlainCompactLines(text, wanted, std::span(plainLines_.data(), room), consumed);
        if (taken == 0) {
            plainLookPause_ = kPlainLookPause;
            return;
        }
        const std::int64_t firstLine = lines_.LineNumber() + 1;
        // Lines that later lines of the same run push out of the ring are only counted.
        const std::size_t pushedOut = convertEveryLine_ ? 0 : taken - std::min(taken, ring_.Capacity());
        counted += static_cast<std::int64_t>(pushedOut);
        for (std::size_t i = pushedOut; i < taken; ++i) {
            const PlainCompactLine& plain = plainLines_[i];
            const std::string_view line = text.substr(plain.Start, plain.Length);
            KeepWholeCompact(firstLine + static_cast<std::int64_t>(i), startMs + counted * step, line,
                             line.back() != kTab, wanted);
            ++counted;
        }
        lines_.Skip(consumed, static_cast<std::int64_t>(taken));
        result_.LinesRead += static_cast<std::int64_t>(taken);
    }

    // A readable data line: `body` holds its fields without a clock field, of which the
    // first `used` bytes are read; `appendedTab` says that its last field has no TAB.
    void KeepCompact(std::int64_t lineNumber, std::int64_t timeMs, std::string_view body, std::size_t used,
                     bool appendedTab, int wanted) {
        if (body.size() <= kShortLine || used == body.size()) {
            KeepWholeCompact(lineNumber, timeMs, body, appendedTab, wanted);
        } else {
            KeepWholeCompact(lineNumber, timeMs, body.substr(0, used), false, wanted);
        }
    }

    // A readable data line kept with all its fields.
    void KeepWholeCompact(std::int64_t lineNumber, std::int64_t timeMs, std::string_view body,
                          bool appendedTab, int wanted) {
        PendingSample& sample = NewSample();
        sample.Line = lineNumber;
        sample.TimeMs = timeMs;
        sample.SetFields(body);
        sample.AppendedTab = appendedTab;
        if (convertEveryLine_) {
            StoreCompact(sample, wanted);
        }
    }

    // Returns true when the derived channels (if any) were computed in full.
    bool StoreCompact(const PendingSample& sample, int wanted) {
        DateTime date = 0;
        DateTime time = 0;
        SplitDayCount(sample.TimeMs, date, time);
        store_.SetStagingTimestamp(date, time);
        CompactFieldCursor cursor(sample.Fields(), sample.AppendedTab);
        std::string_view field;
        for (int slot = 0; slot < wanted; ++slot) {
            cursor.Next(field);
            store_.SetStagingValue(slot, FormatGeneral(ParseNumber(field).value_or(0.0)));
        }
        bool derived = true;
        if (store_.ConductivityIndex < MaxChannels) {
            derived = ComputeDerivedChannels(store_, config_, derivedStatus_);
            if (!derived) {
                Warn(sample.Line, DataFileIssue::CalculationError);
            }
        }
        store_.CommitSample();
        return derived;
    }

    // ---- family A --------------------------------------------------------------------

    void ReadFamilyA(std::string_view firstLine) {
        result_.Format = DataFileFormat::FamilyA;
        config_.CompactFamily = InstrumentFamily::KorvaRunda;
        std::string_view line = firstLine;
        bool headerEnd = Contains(line, kFamilyAHeaderEnd);
        while (!headerEnd && NextLine(line)) {
            headerEnd = Contains(line, kFamilyAHeaderEnd);
        }
        if (!headerEnd || !NextLine(line)) {
            if (!result_.Cancelled) {
                Warn(std::max<std::int64_t>(lines_.LineNumber(), 1), DataFileIssue::NoColumnLine);
            }
            return;
        }
        const std::int64_t columnLineNumber = lines_.LineNumber();
        const FamilyAColumns columns = DefineFamilyAColumns(line, store_, config_);
        if (columns.EmptyTitleSkipped) {
            Warn(columnLineNumber, DataFileIssue::EmptyColumnTitle);
        }
        if (columns.TooManyColumns) {
            Warn(columnLineNumber, DataFileIssue::TooManyColumns);
        }
        columns_ = columns;
        burst_ = config_.SamplingMode == "BURST";
        const int channels = store_.ChannelCount();

        FamilyALineSplitter splitter;
        std::int64_t counted = 0;
        while (NextLine(line)) {
            const std::int64_t lineNumber = lines_.LineNumber();
            const auto start = lines_.Truncated() ? std::nullopt : splitter.Split(line);
            if (!start) {
                Warn(lineNumber, DataFileIssue::InvalidDataLine);
                continue;
            }
            PendingSample& sample = NewSample();
            sample.Line = lineNumber;
            sample.Date = start->Date;
            sample.Time = start->Time;
            if (start->Values.size() <= kShortLine) {
                sample.SetFields(start->Values);
            } else {
                sample.SetFields(
                    start->Values.substr(0, FamilyAValuesExtent(start->Values, columns_, channels)));
            }
            ++counted;
            if (convertEveryLine_) {
                StoreFamilyA(sample);
            }
        }
        result_.SamplesRead = counted;
        if (!convertEveryLine_) {
            // Each family-A sample depends on its own line only.
            for (std::size_t i = 0; i < ring_.Size(); ++i) {
                StoreFamilyA(ring_[i]);
            }
        }
    }

    void StoreFamilyA(const PendingSample& sample) {
        store_.SetStagingTimestamp(sample.Date, sample.Time);
        StoreFamilyAValues(sample.Fields(), columns_, burst_, store_);
        store_.CommitSample();
    }

    LineReader& lines_;
    std::uint64_t totalBytes_;
    ChannelStore& store_;
    TInstrumentConfig& config_;
    DateTime now_;
    const DataFileOptions& options_;
    bool convertEveryLine_;
    DataFileResult& result_;
    SampleRing ring_;
    PendingSample single_;
    std::vector<PlainCompactLine> plainLines_ = std::vector<PlainCompactLine>(kPlainBatch);
    int plainLookPause_ = 0;
    RecordingStatus derivedStatus_;
    FamilyAColumns columns_;
    bool burst_ = false;
    bool needsFullConversion_ = false;
};

void Finish(DataFileResult& result) {
    std::stable_sort(result.Warnings.begin(), result.Warnings.end(),
                     [](const DataFileWarning& a, const DataFileWarning& b) { return a.Line < b.Line; });
    result.StatusText = result.Warnings.empty() ? std::string() : StatusTextOf(result.Warnings.back().Issue);
}

DataFileResult ReadLines(LineReader& lines, std::uint64_t totalBytes, const std::filesystem::path* path,
                         ChannelStore& store, TInstrumentConfig& config, DateTime now,
                         const DataFileOptions& options) {
    DataFileResult result;
    result.Opened = true;
    bool startOver = false;
    {
        DataFileReader reader(lines, totalBytes, store, config, now, options, options.ConvertEveryLine,
                              result);
        reader.Read();
        startOver = reader.NeedsFullConversion() && !lines.Failed();
    }
    if (startOver) {
        const double day = std::floor(now);
        store.Empty(day, now - day);
        result = DataFileResult{};
        result.Opened = true;
        if (lines.Rewind()) {
            DataFileReader reader(lines, totalBytes, store, config, now, options, true, result);
            reader.Read();
        }
    }
    if (lines.Failed()) {
        result.Error = path ? FileErrorText("Cannot read", *path, lines.ErrorCode())
                            : std::string("Cannot read the data");
    }
    Finish(result);
    return result;
}

} // namespace

const char* StatusTextOf(DataFileIssue issue) {
    return issue == DataFileIssue::CalculationError ? kCalculationError : kInvalidDataFormat;
}

std::string UnusableDataReason(const DataFileResult& result, const ChannelStore& store) {
    if (!result.Opened || result.Cancelled) {
        return {};
    }
    if (result.LinesRead == 0) {
        return "the file is empty";
    }
    const auto isHeaderIssue = [](const DataFileWarning& warning) {
        return warning.Issue == DataFileIssue::InvalidHeader || warning.Issue == DataFileIssue::NoColumnLine;
    };
    if (store.ChannelCount() == 0) {
        const auto header = std::find_if(result.Warnings.begin(), result.Warnings.end(), isHeaderIssue);
        if (header != result.Warnings.end()) {
            return "not a data file: line " + std::to_string(header->Line) + ": " +
                   DescriptionOf(header->Issue);
        }
        return "not a data file: its header defines no channels";
    }
    if (result.SamplesRead == 0) {
        const auto invalid = std::count_if(result.Warnings.begin(), result.Warnings.end(), [](const auto& w) {
            return w.Issue == DataFileIssue::InvalidDataLine;
        });
        return invalid == 0 ? std::string("no data lines after the header")
                            : "none of its " + std::to_string(invalid) + " data lines can be read";
    }
    return {};
}

const char* DescriptionOf(DataFileIssue issue) {
    switch (issue) {
    case DataFileIssue::InvalidHeader:
        return "header value cannot be read; no channels defined";
    case DataFileIssue::NoColumnLine:
        return "no column line (\"External PSU Voltage\" line missing); no channels defined";
    case DataFileIssue::EmptyColumnTitle:
        return "column without a title left out";
    case DataFileIssue::TooManyColumns:
        return "more than 30 channel columns; the extra columns are ignored";
    case DataFileIssue::BadSampleRate:
        return "sample rate is not a positive number; samples keep the start time";
    case DataFileIssue::InvalidDataLine:
        return "data line cannot be read; skipped";
    case DataFileIssue::CalculationError:
        return "derived channels cannot be computed for this sample";
    }
    return "";
}

DataFileResult ReadDataFile(const std::filesystem::path& path, ChannelStore& store, TInstrumentConfig& config,
                            DateTime now, const DataFileOptions& options) {
    UniqueFile file = OpenFile(path, "rb");
    if (!file) {
        DataFileResult result;
        result.Error = FileErrorText("Cannot open", path, errno);
        return result;
    }
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    LineReader lines(file.get());
    return ReadLines(lines, ec ? 0 : size, &path, store, config, now, options);
}

DataFileResult ReadDataText(std::string_view text, ChannelStore& store, TInstrumentConfig& config,
                            DateTime now, const DataFileOptions& options) {
    LineReader lines(text);
    return ReadLines(lines, text.size(), nullptr, store, config, now, options);
}

void CopyFileHeaderFields(const TInstrumentConfig& from, TInstrumentConfig& to) {
    to.CompactFamily = from.CompactFamily;
    to.PsuVolts = from.PsuVolts;
    to.InstrumentName = from.InstrumentName;
    to.SerialNo = from.SerialNo;
    to.SiteInfo = from.SiteInfo;
    to.CalibrationDay = from.CalibrationDay;
    to.CalibrationMonth = from.CalibrationMonth;
    to.CalibrationYear = from.CalibrationYear;
    to.LocalLatitude = from.LocalLatitude;
    to.SamplingMode = from.SamplingMode;
    to.SampleRate = from.SampleRate;
    to.ProfileInterval = from.ProfileInterval;
    to.BurstSamples = from.BurstSamples;
    to.AverageMode = from.AverageMode;
    to.PressureTare = from.PressureTare;
    to.PressureUnit = from.PressureUnit;
    to.CompactDisplayMask = from.CompactDisplayMask;
}

} // namespace halvane
