#include "acquisition/compact_format.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define HALVANE_COMPACT_SSE2 1
#endif

#include "acquisition/text_fields.h"
#include "core/number_format.h"

namespace halvane {
namespace {

constexpr int kPressureModule = 11;
constexpr int kSoundVelocityModule = 12;
constexpr int kTemperatureModule = 14;
constexpr int kConductivityModule = 49;

// Pressure units of a fitted pressure sensor; any other text means none is fitted.
bool IsPressureUnit(std::string_view unit) {
    for (std::string_view known : {"dBar", "DBAR", "Metres", "M", "m", "Feet", "FEET"}) {
        if (unit == known) {
            return true;
        }
    }
    return false;
}

std::string_view FirstCharacter(std::string_view text) {
    return text.substr(0, 1);
}

} // namespace

std::string_view CompactHeaderValue(std::string_view line) {
    return TextAfter(line, ":", 1);
}

bool ReadCompactHeaderLine(int number, std::string_view line, TInstrumentConfig& config,
                           std::optional<DateTime>& startTime) {
    const std::string_view value = CompactHeaderValue(line);
    switch (number) {
    case 1: {
        const auto time = ParseDateTime(value);
        if (!time) {
            return false;
        }
        startTime = *time;
        return true;
    }
    case 2:
        config.PsuVolts = TextBefore(value, "V");
        return true;
    case 3:
        config.InstrumentName = TextBefore(line, ":");
        config.SerialNo = TextAfter(line, "/N ");
        return true;
    case 4:
        config.SiteInfo = value;
        return true;
    case 5: {
        // day "/" month "/" year; a four-digit year keeps its last two digits.
        config.CalibrationDay = TextBefore(value, "/");
        const std::string_view afterDay = TextAfter(value, "/");
        config.CalibrationMonth = TextBefore(afterDay, "/");
        const std::string_view afterMonth = TextAfter(afterDay, "/");
        config.CalibrationYear = afterMonth.size() > 2 ? afterMonth.substr(2, 2) : std::string_view{};
        return true;
    }
    case 6: {
        const auto latitude = ParseNumber(value);
        if (!latitude) {
            return false;
        }
        config.LocalLatitude = *latitude;
        return true;
    }
    case 7: {
        const std::string_view letter = FirstCharacter(value);
        const std::string_view argument = value.substr(letter.size());
        if (letter == "P") {
            const auto interval = ParseNumber(argument);
            if (!interval) {
                return false;
            }
            config.SamplingMode = "TRIP";
            config.ProfileInterval = *interval;
            config.SampleRate = "8";
        } else if (letter == "M") {
            config.SamplingMode = "CONT";
            config.SampleRate = FirstCharacter(argument);
        } else if (letter == "B") {
            config.SamplingMode = "BURST";
            config.BurstSamples = FirstCharacter(argument);
        } else {
            config.SamplingMode = letter;
        }
        return true;
    }
    case 8:
        config.PressureTare = value;
        return true;
    case 9:
        config.PressureUnit = value;
        return true;
    default:
        return true;
    }
}

void DefineCompactChannels(ChannelStore& store, TInstrumentConfig& config) {
    const std::string& name = config.InstrumentName;
    auto measured = [&](std::string_view channel, std::string_view unit, int module) {
        store.DefineChannel(channel, unit, module, 0, 1);
    };
    auto pressureIfFitted = [&] {
        if (IsPressureUnit(config.PressureUnit)) {
            measured("PRESSURE", config.PressureUnit, kPressureModule);
        }
    };
    if (Contains(name, "VeskTide")) {
        measured("PRESSURE", config.PressureUnit, kPressureModule);
        config.CompactDisplayMask = 1;
        store.MeasuredChannelCount = store.ChannelCount();
    } else if (Contains(name, "VeskSVP")) {
        pressureIfFitted();
        measured("TEMPERATURE", "C", kTemperatureModule);
        measured("SOUND VELOCITY", "M/SEC", kSoundVelocityModule);
        config.CompactDisplayMask = 7;
        store.MeasuredChannelCount = store.ChannelCount();
    } else if (Contains(name, "VeskCTD")) {
        pressureIfFitted();
        measured("TEMPERATURE", "C", kTemperatureModule);
        measured("CONDUCTIVITY", "MS/CM", kConductivityModule);
        store.ConductivityModuleFitted = 1;
        store.Address49Fitted = 1;
        store.DefineChannel("Calc. SALINITY", "PSU");
        store.DefineChannel("Calc. DENSITY", "KG/M3");
        store.DefineChannel("Calc. SOUND VELOCITY", "M/SEC");
        config.CompactDisplayMask = 7;
        // The instruments' own count, which leaves out the last calculated slot.
        store.MeasuredChannelCount = store.ChannelCount() - 1;
    } else {
        store.MeasuredChannelCount = store.ChannelCount();
    }
}

std::optional<std::int64_t> CompactSampleStepMs(const TInstrumentConfig& config) {
    if (config.SamplingMode == "BURST") {
        static constexpr std::int64_t kBurstPeriodsMs[] = {60'000, 300'000, 600'000, 900'000, 1'800'000};
        const auto selection = ParseInteger(config.BurstSamples);
        if (selection && *selection >= 1 && *selection <= 5 && config.BurstSamples.size() == 1) {
            return kBurstPeriodsMs[*selection - 1];
        }
        return 0;
    }
    const auto rate = ParseNumber(config.SampleRate);
    if (!rate || !(*rate > 0)) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(std::llround(1000.0 / *rate));
}

int CompactValuesPerLine(const ChannelStore& store) {
    return store.ConductivityIndex < MaxChannels ? 3 : store.ChannelCount();
}

namespace {

// Up to 15 digits are always read exactly as a number, whatever the point's place.
constexpr int kExactDigits = 15;

bool IsDigitChar(char c) {
    return static_cast<unsigned char>(c - '0') <= 9;
}

// The plain-line check for any length, character by character.
bool IsPlainLineByCharacter(std::string_view line, int wanted, std::size_t& used) {
    const char* p = line.data();
    const char* const end = p + line.size();
    for (int i = 0; i < wanted; ++i) {
        if (p == end) {
            return false;
        }
        if (*p == '-') {
            ++p;
        }
        const char* const intStart = p;
        while (p != end && IsDigitChar(*p)) {
            ++p;
        }
        std::ptrdiff_t digits = p - intStart;
        if (p != end && *p == '.') {
            const char* const fracStart = ++p;
            while (p != end && IsDigitChar(*p)) {
                ++p;
            }
            digits += p - fracStart;
        }
        if (digits == 0 || digits > kExactDigits) {
            return false;
        }
        if (p != end) {
            if (*p != kTab) {
                return false;
            }
            ++p;
        }
    }
    used = static_cast<std::size_t>(p - line.data());
    // Fields beyond the wanted ones are not read, but a clock field or an end marker
    // among them changes how the line is taken.
    const std::string_view rest(p, static_cast<std::size_t>(end - p));
    return rest.empty() || (!Contains(rest, ':') && !Contains(rest, '>'));
}

// One bit per character of a line of up to 64, by kind.
struct CharacterMasks {
    std::uint64_t digits = 0;
    std::uint64_t points = 0;
    std::uint64_t minuses = 0;
    std::uint64_t tabs = 0;
    std::uint64_t others = 0;
};

constexpr std::size_t kMaskedLength = 64;

// Character by character: any line, any processor.
void AddMasksByCharacter(std::string_view line, CharacterMasks& masks) {
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        const std::uint64_t bit = std::uint64_t{1} << i;
        masks.digits |= IsDigitChar(c) ? bit : 0;
        masks.points |= c == '.' ? bit : 0;
        masks.minuses |= c == '-' ? bit : 0;
        masks.tabs |= c == kTab ? bit : 0;
    }
}

#ifdef HALVANE_COMPACT_SSE2
// The kinds of sixteen characters, one bit each.
struct SixteenMasks {
    unsigned digits;
    unsigned points;
    unsigned minuses;
    unsigned tabs;
    unsigned crs;
    unsigned lfs;
};

inline SixteenMasks MasksOfSixteen(const char* from) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i offset = _mm_sub_epi8(v, _mm_set1_epi8('0'));
    const auto bits = [](__m128i m) { return static_cast<unsigned>(_mm_movemask_epi8(m)); };
    const auto equal = [&](char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
    return {bits(_mm_cmpeq_epi8(_mm_min_epu8(offset, _mm_set1_epi8(9)), offset)),
            bits(equal('.')),
            bits(equal('-')),
            bits(equal(kTab)),
            bits(equal('\r')),
            bits(equal('\n'))};
}

// Sixteen characters at a time, straight from the line: the last block is loaded so
// that it ends with the line (overlapping the one before), never beyond it.
void AddMasksBySixteen(std::string_view line, CharacterMasks& masks) {
    const auto add = [&](const char* from, unsigned drop, std::size_t at) {
        const SixteenMasks m = MasksOfSixteen(from);
        const auto bits = [&](unsigned mask) { return static_cast<std::uint64_t>(mask >> drop) << at; };
        masks.digits |= bits(m.digits);
        masks.points |= bits(m.points);
        masks.minuses |= bits(m.minuses);
        masks.tabs |= bits(m.tabs);
    };
    std::size_t i = 0;
    for (; i + 16 <= line.size(); i += 16) {
        add(line.data() + i, 0, i);
    }
    if (i < line.size()) {
        const std::size_t left = line.size() - i;
        add(line.data() + line.size() - 16, static_cast<unsigned>(16 - left), i);
    }
}
#endif

CharacterMasks MasksOf(std::string_view line) {
    CharacterMasks masks;
#ifdef HALVANE_COMPACT_SSE2
    if (line.size() >= 16) {
        AddMasksBySixteen(line, masks);
    } else {
        AddMasksByCharacter(line, masks);
    }
#else
    AddMasksByCharacter(line, masks);
#endif
    const std::uint64_t inLine =
        line.size() == kMaskedLength ? ~std::uint64_t{0} : (std::uint64_t{1} << line.size()) - 1;
    masks.others = inLine & ~(masks.digits | masks.points | masks.minuses | masks.tabs);
    return masks;
}

// Bits from..to-1 (from < 64, to <= 64).
std::uint64_t BitRange(std::size_t from, std::size_t to) {
    const std::uint64_t below = to >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << to) - 1;
    return below & ~((std::uint64_t{1} << from) - 1);
}

// The kinds of the characters of a block of up to 64 bytes, one bit per byte.
struct BlockMasks {
    std::uint64_t digits = 0;
    std::uint64_t points = 0;
    std::uint64_t minuses = 0;
    std::uint64_t tabs = 0;
    std::uint64_t crs = 0;
    std::uint64_t lfs = 0;
};

constexpr std::size_t kBlock = 64;

BlockMasks MasksOfBlock(const char* from, std::size_t count) {
    BlockMasks masks;
#ifdef HALVANE_COMPACT_SSE2
    if (count == kBlock) {
        for (std::size_t at = 0; at < kBlock; at += 16) {
            const SixteenMasks m = MasksOfSixteen(from + at);
            masks.digits |= std::uint64_t{m.digits} << at;
            masks.points |= std::uint64_t{m.points} << at;
            masks.minuses |= std::uint64_t{m.minuses} << at;
            masks.tabs |= std::uint64_t{m.tabs} << at;
            masks.crs |= std::uint64_t{m.crs} << at;
            masks.lfs |= std::uint64_t{m.lfs} << at;
        }
        return masks;
    }
#endif
    for (std::size_t i = 0; i < count; ++i) {
        const char c = from[i];
        const std::uint64_t bit = std::uint64_t{1} << i;
        masks.digits |= IsDigitChar(c) ? bit : 0;
        masks.points |= c == '.' ? bit : 0;
        masks.minuses |= c == '-' ? bit : 0;
        masks.tabs |= c == kTab ? bit : 0;
        masks.crs |= c == '\r' ? bit : 0;
        masks.lfs |= c == '\n' ? bit : 0;
    }
    return masks;
}

// a + b + carry (0 or 1) into `sum`; the carry out of the top bit.
std::uint64_t AddWithCarry(std::uint64_t a, std::uint64_t b, std::uint64_t carry, std::uint64_t& sum) {
    const std::uint64_t partial = a + b;
    sum = partial + carry;
    return static_cast<std::uint64_t>(partial < a) | static_cast<std::uint64_t>(sum < partial);
}

// Plain lines are read no longer than this, so that the line reader never cuts one.
constexpr std::size_t kLongestTakenLine = 63;

} // namespace

bool IsPlainCompactLine(std::string_view line, int wanted, std::size_t& used) {
    if (wanted < 1) {
        return false;
    }
    if (line.size() > kMaskedLength) {
        return IsPlainLineByCharacter(line, wanted, used);
    }
    // The whole line at once: only digits, points, minus signs and TABs (so neither a
    // clock field nor an end marker), a sign only where a field starts; then per field at
    // least one digit, at most one point and at most 15 characters.
    const CharacterMasks masks = MasksOf(line);
    const std::uint64_t fieldStarts = (masks.tabs << 1) | 1;
    if (masks.others != 0 || (masks.minuses & ~fieldStarts) != 0) {
        return false;
    }
    std::uint64_t tabs = masks.tabs;
    std::size_t start = 0;
    for (int i = 0; i < wanted; ++i) {
        if (start >= line.size()) {
            return false;
        }
        const std::size_t end = tabs != 0 ? static_cast<std::size_t>(std::countr_zero(tabs)) : line.size();
        tabs &= tabs - 1;
        // At most 15 characters hold at most 15 digits; longer fields go the long way.
        const std::uint64_t field = BitRange(start, end);
        const std::uint64_t points = masks.points & field;
        if (end - start > kExactDigits || (masks.digits & field) == 0 || (points & (points - 1)) != 0) {
            return false;
        }
        start = end + 1;
    }
    used = std::min(start, line.size());
    return true;
}

CompactFieldCursor::CompactFieldCursor(std::string_view line) : rest_(line) {
    if (Contains(rest_, ':')) {
        SkipField(rest_); // the clock field
    }
    if (!rest_.empty() && rest_.front() == kTab) {
        rest_.remove_prefix(1);
    }
    appendedTab_ = rest_.empty() || rest_.back() != kTab;
}

bool CompactFieldCursor::Next(std::string_view& field) {
    const auto tab = rest_.find(kTab);
    if (tab != std::string_view::npos) {
        field = rest_.substr(0, tab);
        rest_.remove_prefix(tab + 1);
        return true;
    }
    if (appendedTab_) {
        appendedTab_ = false;
        field = rest_;
        rest_ = {};
        return true;
    }
    field = {};
    return false;
}

} // namespace halvane

namespace halvane {

std::size_t TakePlainCompactLines(std::string_view text, int wanted, std::span<PlainCompactLine> found,
                                  std::size_t& consumed) {
    std::size_t count = 0;
    std::size_t lineStart = 0;
    consumed = 0;
    if (wanted < 1 || found.empty() || text.size() >= (std::uint64_t{1} << 32)) {
        return 0;
    }
    // Block by block, each condition on a line is a few operations on the block's bits,
    // carried over to the next block where a line goes on: a fault anywhere in a line sets
    // a bit within it, up to its line end, and the lines that end before the first fault
    // are taken.
    std::uint64_t afterDelimiter = 1; // the text starts a line
    std::uint64_t afterTab = 0;
    std::uint64_t afterCr = 0;
    std::uint64_t afterPoint = 0;
    std::uint64_t signCarry = 0;  // a field's signs and points run on into the next block
    std::uint64_t digitCarry = 0; // digits after a point run on into the next block
    std::size_t fieldRun = 0;     // field characters at the end of the block before
    int fieldsInLine = 0;         // of the line that goes on from the block before
    for (std::size_t base = 0; base < text.size(); base += kBlock) {
        const std::size_t size = std::min(kBlock, text.size() - base);
        const BlockMasks m = MasksOfBlock(text.data() + base, size);
        const std::uint64_t valid = size == kBlock ? ~std::uint64_t{0} : (std::uint64_t{1} << size) - 1;
        const std::uint64_t lineEnds = m.crs | m.lfs;
        const std::uint64_t joinedLfs = m.lfs & ((m.crs << 1) | afterCr); // the LF of a CR LF
        const std::uint64_t delimiters = m.tabs | lineEnds;
        const std::uint64_t fieldStarts = ((delimiters << 1) | afterDelimiter) & ~joinedLfs;
        // Nothing but digits, points, minus signs, TABs and line ends; a sign only where a
        // field starts.
        std::uint64_t faults = ~(m.digits | m.points | m.minuses | delimiters);
        faults |= m.minuses & ~fieldStarts;
        // A digit in every field: from each field start the carry runs over the signs and
        // points before the first digit and must land on one. Only the empty field after
        // a last TAB may land on the line end; an empty line lands there at once.
        const std::uint64_t signsAndPoints = m.points | m.minuses;
        std::uint64_t sum = 0;
        signCarry = AddWithCarry(signsAndPoints, fieldStarts, signCarry, sum);
        const std::uint64_t afterTabs = (m.tabs << 1) | afterTab;
        faults |= sum & ~signsAndPoints & (m.tabs | (lineEnds & ~afterTabs));
        // At most one point per field: from just after each point the carry runs over the
        // digits and must not land on another point.
        digitCarry = AddWithCarry(m.digits, (m.points << 1) | afterPoint, digitCarry, sum);
        faults |= sum & ~m.digits & m.points;
        // At most 15 characters per field: no run of 16 field characters, here or on from
        // the block before.
        const std::uint64_t fieldChars = valid & ~delimiters;
        std::uint64_t run = fieldChars;
        run &= run >> 1;
        run &= run >> 2;
        run &= run >> 4;
        run &= run >> 8;
        faults |= run;
        const auto lead = static_cast<std::size_t>(std::countr_one(fieldChars));
        if (lead > 0 && fieldRun + lead >= 16) {
            faults |= 1;
        }
        fieldRun = lead == kBlock ? fieldRun + kBlock : static_cast<std::size_t>(std::countl_one(fieldChars));
        afterDelimiter = delimiters >> 63;
        afterTab = m.tabs >> 63;
        afterCr = m.crs >> 63;
        afterPoint = m.points >> 63;
        faults &= valid;

        // A line ends at its LF, or at a CR that no LF follows. A CR that ends the text
        // may be half of a CR LF: no line ends there.
        const std::size_t following = base + kBlock;
        const std::uint64_t lfFollows =
            (m.lfs >> 1) | (following < text.size() && text[following] == '\n' ? std::uint64_t{1} << 63 : 0);
        const std::uint64_t lastByte = base + size == text.size() ? std::uint64_t{1} << (size - 1) : 0;
        const std::uint64_t beforeFault = faults == 0 ? ~std::uint64_t{0} : (faults & (0 - faults)) - 1;
        std::uint64_t ends = (m.lfs | (m.crs & ~lfFollows & ~lastByte)) & beforeFault;
        // The fields of the lines, by their first characters.
        std::uint64_t starts = fieldStarts & ~lineEnds & valid;
        const std::size_t startBit = lineStart - std::min(lineStart, base);
        starts &= startBit >= kBlock ? 0 : ~std::uint64_t{0} << startBit;
        while (ends != 0) {
            const auto bit = static_cast<unsigned>(std::countr_zero(ends));
            ends &= ends - 1;
            const std::size_t at = base + bit;
            const std::size_t length = at - lineStart - ((joinedLfs >> bit) & 1);
            const std::uint64_t below = (std::uint64_t{1} << bit) - 1;
            // Enough fields: the wanted one starts within the line.
            std::uint64_t lineStarts = starts & below;
            starts &= ~below;
            for (int i = fieldsInLine + 1; i < wanted; ++i) {
                lineStarts &= lineStarts - 1;
            }
            if ((lineStarts == 0 && fieldsInLine < wanted) || length > kLongestTakenLine) {
                consumed = lineStart;
                return count;
            }
            found[count++] = {static_cast<std::uint32_t>(lineStart), static_cast<std::uint32_t>(length)};
            lineStart = at + 1;
            fieldsInLine = 0;
            if (count == found.size()) {
                consumed = lineStart;
                return count;
            }
        }
        if (faults != 0) {
            break;
        }
        // The fields of the line that goes on into the next block, up to the wanted one.
        for (; starts != 0 && fieldsInLine < wanted; starts &= starts - 1) {
            ++fieldsInLine;
        }
    }
    consumed = lineStart;
    return count;
}

} // namespace halvane
