/*
 * Reads binary records and turns each into one tab-separated text line of time, channel values and
 * derived values. Run chooses a loop by the header's sample mode and calls TranslateRecord for
 * each record. TranslateRecord builds line_, puts the same value texts into the store's staging
 * slots, has ComputeDerivedChannels work there, and hands the line to the PartWriter. recordMs_ is
 * the shared clock: TranslateRecord advances it, and the burst loop sets it anew for each later
 * burst. A status other than Written ends the run, with the message and record count in result_.
 */
#include "translate/record_translator.h"

#include <cmath>

#include "core/derived_channels.h"
#include "core/number_format.h"
#include "translate/fixed_text.h"
#include "translate/part_writer.h"
#include "translate/translate_questions.h"

namespace halvane {
namespace {

constexpr int kRecordsBetweenMessages = 256;

// Writes `value` as `width` digits with leading zeros and returns the end.
char* WriteDigits(char* out, std::int64_t value, int width) {
    // Fills from the last digit back: 7 in width 3 gives "007". The value must not be negative,
    // and digits beyond the width are lost from the front.
    for (int i = width - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return out + width;
}

} // namespace

void RecordTimeText::Append(std::int64_t ms, std::string& out) {
    const auto [day, rest] = SplitDay(ms);
    // The date text is formatted again only when the day changes; other records reuse it.
    if (day != cachedDay_) {
        cachedDay_ = day;
        cachedDate_ = FormatDate(static_cast<DateTime>(day));
    }
    out += cachedDate_;
    // " HH:mm:ss.zzz" in one piece.
    char time[13];
    // For a rest of 45,296,789 ms the pieces are 12, 34, 56 and 789, giving " 12:34:56.789",
    // exactly the 13 characters of the array. There is no closing zero, so the append passes the
    // length.
    char* p = time;
    *p++ = ' ';
    p = WriteDigits(p, rest / 3'600'000, 2);
    *p++ = ':';
    p = WriteDigits(p, rest / 60'000 % 60, 2);
    *p++ = ':';
    p = WriteDigits(p, rest / 1000 % 60, 2);
    *p++ = '.';
    p = WriteDigits(p, rest % 1000, 3);
    out.append(time, static_cast<std::size_t>(p - time));
}

bool AppendChannelValue(const LoggedChannel& channel, double raw, bool isPressure, double tare,
                        std::string& out) {
    // Tested before the gain, so a no-data reading is accepted even from a channel whose gain is
    // zero.
    if (raw <= kNoDataLimit) {
        out += kNoDataText;
        return true;
    }
    if (channel.gain == 0) {
        return false;
    }
    // Each later step works on the number the previous text shows; only the last text
    // is kept, so the earlier ones go to a scratch text.
    const int steps = 1 + (isPressure ? 1 : 0) + (channel.secondaryCal ? 1 : 0);
    // A pressure channel with a secondary calibration has three steps, so the first two texts go
    // to the scratch string and the third to the line.
    int step = 0;
    std::string earlier;
    auto format = [&](double value) {
        double shown = 0;
        if (++step == steps) {
            AppendFixed73(value, out, shown);
        } else {
            earlier.clear();
            AppendFixed73(value, earlier, shown);
        }
        return shown;
    };
    // With offset 500 and gain 100, a raw 1500 shows 10; a tare of 0.5 then makes it 9.5, and that
    // shown number enters the polynomial.
    double shown = format((raw - channel.offset) / channel.gain);
    if (isPressure) {
        shown = format(shown - tare);
    }
    if (channel.secondaryCal) {
        shown = format(channel.polynomial.Apply(shown));
    }
    return std::isfinite(shown);
}

RecordTranslator::RecordTranslator(const LoggedFileHeader& header, ChannelStore& store,
                                   const TInstrumentConfig& config, RecordLoopContext& context,
                                   BinaryInput& binary, PartWriter& writer)
    : header_(header), store_(store), config_(config), ctx_(context), in_(binary), writer_(writer) {
    recordMs_ = DateTimeToMilliseconds(header.startTime);
    // A missing, zero or non-finite rate is not an error yet: records with their own time stamp
    // need none, and TranslateRecord reports it for the others.
    haveRate_ = header.sampleRate && *header.sampleRate != 0 && std::isfinite(*header.sampleRate);
    if (haveRate_) {
        // Rounded to whole milliseconds: 8 per second gives 125, 3 per second gives 333.
        stepMs_ = std::llround(1000.0 / *header.sampleRate);
    }
    // Not-a-number stands for a header without a tare; it matters only to the pressure channel,
    // the one place the tare is subtracted.
    tare_ = header.tare ? *header.tare : std::nan("");
    sd_ = header.SdOutput();
    // An index below MaxChannels adds its group of slots; their order here is the column order in
    // each line.
    if (store.ConductivityIndex < MaxChannels) {
        derivedSlots_.insert(derivedSlots_.end(),
                             {store.SalinityIndex, store.DensityIndex, store.CalcSoundVelocityIndex});
    }
    if (store.EmXIndex < MaxChannels) {
        derivedSlots_.insert(derivedSlots_.end(), {store.SpeedIndex, store.DirectionIndex});
    }
}

RecordStatus RecordTranslator::TranslateRecord(const std::string* tripStamp) {
    line_.clear();
    if (tripStamp) {
        line_ += *tripStamp;
    } else {
        if (!haveRate_) {
            result_.message = "The sample rate \"" + header_.sampleRateText + "\" gives no time step";
            return RecordStatus::Failed;
        }
        timeText_.Append(recordMs_, line_);
        line_ += '\t';
        recordMs_ += stepMs_;
    }

    const int count = header_.ChannelCount();
    for (int c = 0; c < count; ++c) {
        const LoggedChannel& ch = header_.channels[c];
        double raw = 0;
        bool single = false;
        switch (ch.valueBytes) {
        case 2: {
            const auto v = in_.ReadI16();
            if (!v) {
                // The file ended inside a record: the unfinished line is never written, and
                // cutShort tells this from a regular end between records.
                result_.cutShort = true;
                return RecordStatus::EndOfFile;
            }
            raw = *v;
            break;
        }
        case 4:
            if (ch.calType == 6) {
                const auto v = in_.ReadF32();
                if (!v) {
                    result_.cutShort = true;
                    return RecordStatus::EndOfFile;
                }
                raw = *v;
                single = true;
            } else {
                const auto v = in_.ReadI32();
                if (!v) {
                    result_.cutShort = true;
                    return RecordStatus::EndOfFile;
                }
                raw = *v;
            }
            break;
        default:
            break;
        }
        // The value is written straight into the line and stored from there.
        const std::size_t start = line_.size();
        if (ch.valueBytes == 0) {
            // A type without bytes carries no measurement.
            line_ += kNoDataText;
        } else {
            if (single) {
                // A single goes through its general text, as the header values do: the
                // number that text reads back as.
                const auto x = ReadBackGeneral(raw);
                if (!x) {
                    result_.message =
                        "Channel " + std::to_string(c + 1) + " holds a value that is not a number";
                    return RecordStatus::Failed;
                }
                raw = *x;
            }
            if (!AppendChannelValue(ch, raw, c == store_.PressureIndex, tare_, line_)) {
                result_.message =
                    ch.gain == 0 ? "Channel " + std::to_string(c + 1) + " has a gain of zero"
                                 : "Channel " + std::to_string(c + 1) + " gives a value that is not a number";
                return RecordStatus::Failed;
            }
        }
        // Stored before the tab is added, so the slot gets the value text alone, the same text the
        // line shows.
        store_.SetStagingValue(c, std::string_view(line_).substr(start));
        line_ += '\t';
        if (sd_) {
            // The SD value follows each channel in the file, even one whose type has no bytes of
            // its own.
            const auto sd = in_.ReadF32();
            if (!sd) {
                result_.cutShort = true;
                return RecordStatus::EndOfFile;
            }
            const std::size_t sdStart = line_.size();
            double shown = 0;
            AppendFixed73(*sd, line_, shown);
            store_.SetStagingSD(c, std::string_view(line_).substr(sdStart));
            line_ += '\t';
        }
    }

    // Asked once more after the reads; an abort here drops the record before it is written or
    // counted.
    if (AbortRequested()) {
        return RecordStatus::Aborted;
    }
    // A calculation that fails must not leave the previous record's values in this line.
    for (int slot : derivedSlots_) {
        store_.SetStagingValue(slot, kNoDataText);
    }
    ComputeDerivedChannels(store_, config_, ctx_.status);
    for (int slot : derivedSlots_) {
        line_ += store_.StagingValue(slot);
        line_ += '\t';
    }
    line_ += "\r\n";
    if (!writer_.WriteLine(line_)) {
        result_.message = writer_.Error();
        return RecordStatus::Failed;
    }
    ++result_.records;
    if (result_.records % kRecordsBetweenMessages == 0) {
        ctx_.questions.ShowProgress(result_.records, in_.Position(), in_.Size());
        ctx_.questions.LetMessagesRun();
    }
    return RecordStatus::Written;
}

RecordLoopResult RecordTranslator::Run() {
    result_ = RecordLoopResult{};
    auto finish = [this](RecordStatus status) {
        result_.status = status;
        return result_;
    };
    const auto mode = static_cast<SampleMode>(header_.sampleMode);
    switch (mode) {
    case SampleMode::Hold:
    case SampleMode::Single:
    case SampleMode::Cont:
        while (!in_.AtEnd()) {
            if (AbortRequested()) {
                return finish(RecordStatus::Aborted);
            }
            if (const RecordStatus st = TranslateRecord(nullptr); st != RecordStatus::Written) {
                return finish(st);
            }
        }
        return finish(RecordStatus::EndOfFile);
    case SampleMode::Trip:
        while (!in_.AtEnd()) {
            if (AbortRequested()) {
                return finish(RecordStatus::Aborted);
            }
            // The time comes from the file itself in this mode, so neither recordMs_ nor the
            // sample rate is used.
            TimeStampBytes stamp{};
            if (!in_.ReadBytes(stamp.data(), stamp.size())) {
                result_.cutShort = true;
                return finish(RecordStatus::EndOfFile);
            }
            // Record time stamps are shown as they are, never parsed.
            tripStamp_.clear();
            AppendTimeStampText(stamp, tripStamp_);
            tripStamp_ += '\t';
            if (const RecordStatus st = TranslateRecord(&tripStamp_); st != RecordStatus::Written) {
                return finish(st);
            }
        }
        return finish(RecordStatus::EndOfFile);
    case SampleMode::Burst:
        break;
    default:
        if (in_.AtEnd()) {
            return finish(RecordStatus::EndOfFile);
        }
        result_.message = "Sample mode " + std::to_string(header_.sampleMode) + " defines no records";
        return finish(RecordStatus::Failed);
    }

    int perBurst = 0;
    switch (static_cast<AverageMode>(header_.averageMode)) {
    case AverageMode::None:
    case AverageMode::Moving:
        perBurst = static_cast<int>(header_.samplePeriod);
        break;
    case AverageMode::Fixed:
        perBurst = 1;
        break;
    }
    // Zero or less comes from an average mode not listed above or from the sample period itself;
    // it is an error only if data is left.
    if (perBurst <= 0) {
        if (in_.AtEnd()) {
            return finish(RecordStatus::EndOfFile);
        }
        result_.message = "Average mode " + AverageModeName(header_.averageMode) + " with sample period " +
                          std::to_string(header_.samplePeriod) + " defines no records per burst";
        return finish(RecordStatus::Failed);
    }
    // Without a rate the first record fails before any gap matters.
    const bool gaps = haveRate_ && header_.samplePeriod / *header_.sampleRate != header_.sampleInterval;
    // Kept apart from recordMs_ so each burst starts a whole interval after the previous start:
    // with an interval of 60 the second starts 60,000 ms after the first, however far the records
    // moved the clock.
    std::int64_t burstStartMs = recordMs_;
    for (long long burst = 1; !in_.AtEnd(); ++burst) {
        for (int i = 0; i < perBurst && !in_.AtEnd(); ++i) {
            if (AbortRequested()) {
                return finish(RecordStatus::Aborted);
            }
            // With 60 samples at 4 per second a burst lasts 15 seconds; an interval of 15 leaves
            // no gap, while 60 does, and then two bytes are skipped before every burst but the
            // first. A file ending at those bytes ends regularly, not cut short.
            if (i == 0 && burst > 1 && gaps && (!in_.Skip(2) || in_.AtEnd())) {
                return finish(RecordStatus::EndOfFile);
            }
            if (const RecordStatus st = TranslateRecord(nullptr); st != RecordStatus::Written) {
                return finish(st);
            }
        }
        if (!in_.AtEnd()) {
            burstStartMs += static_cast<std::int64_t>(header_.sampleInterval) * 1000;
            recordMs_ = burstStartMs;
        }
    }
    return finish(RecordStatus::EndOfFile);
}

} // namespace halvane
