/*
 * Turns stored samples and series titles into what a chart draws. Both point functions read
 * numbers from the channel store by slot and sample, and treat NaN as a text that gave no number.
 * GraphPoint takes its x value from SampleDateTime, a day count that ChartSeconds can convert to
 * seconds since 1970. Titles are matched by the texts they contain, so style and axis direction
 * depend on their wording.
 */
#include "app/chart_view_rules.h"

#include <cmath>
#include <utility>

#include "core/number_format.h"
#include "core/text_helpers.h"

namespace halvane::app {

namespace {

struct TitleStyle {
    std::string_view Text;
    Rgb Colour;
    bool Dotted;
};

// Tested in this order; a later match overrides an earlier one.
constexpr std::array<TitleStyle, 9> kTitleStyles = {{
    {"PRESSURE", {0, 255, 0}, false},
    {"CONDUCTIVITY", {128, 255, 255}, false},
    {"SOUND VELOCITY", {255, 0, 0}, false},
    {"TEMPERATURE", {255, 255, 128}, false},
    {"Calc. SPEED", {255, 128, 255}, false},
    {"Calc. DIRECTION", {255, 255, 255}, false},
    {"Calc. DENSITY", {0, 128, 0}, true},
    {"Calc. SALINITY", {255, 0, 255}, true},
    {"Calc. SOUND VELOCITY", {128, 128, 128}, true},
}};

constexpr double kUnixEpochDayCount = 25569.0; // 1 January 1970 as a day count

} // namespace

SeriesStyle StyleForTitle(std::string_view title) {
    SeriesStyle style;
    // The loop has no early exit, which is what lets the longer \"Calc.\" titles override the
    // plain ones they contain. A title without a match keeps no colour and a solid line.
    for (const TitleStyle& s : kTitleStyles) {
        if (Contains(title, s.Text)) {
            style.Colour = s.Colour;
            style.Dotted = s.Dotted;
        }
    }
    return style;
}

bool ValueAxisInverted(std::string_view title) {
    return Contains(title, ", m") || Contains(title, ", dBar");
}

std::string DepthAxisTitle(const ChannelStore& store) {
    if (store.PressureIndex >= 0 && store.PressureIndex <= 29) {
        return "DEPTH, " + store.ChannelUnit(store.PressureIndex);
    }
    return "DEPTH, DBAR";
}

double SampleDateTime(const ChannelStore& store, int sample) {
    // Only whole days count from the date and only the fraction from the time: 45000.25 and 2.5
    // give 45000.5.
    const double date = std::floor(store.SampleDate(sample));
    const double time = store.SampleTime(sample);
    const double timeOfDay = time - std::floor(time);
    // Rounded to the millisecond so that equal stored times give equal x values.
    return std::round((date + timeOfDay) * 86'400'000.0) / 86'400'000.0;
}

ChartPoint GraphPoint(const ChannelStore& store, int slot, int sample) {
    const double value = store.Number(slot, sample);
    return {SampleDateTime(store, sample), std::isnan(value) ? 0.0 : value};
}

std::optional<ChartPoint> ProfilePoint(const ChannelStore& store, int slot, int sample) {
    // Checked before the index is used to read the pressure; without a channel there is no point
    // at all, unlike an unreadable text, which still gives one.
    if (store.PressureIndex < 0 || store.PressureIndex >= MaxChannels) {
        return std::nullopt;
    }
    const double value = store.Number(slot, sample);
    const double pressure = store.Number(store.PressureIndex, sample);
    if (std::isnan(value) || std::isnan(pressure)) {
        return ChartPoint{0, 0};
    }
    return ChartPoint{value, pressure};
}

double ChartSeconds(double dayCount) {
    // For example, 25570.5 is one and a half days after the epoch and gives 129600.
    return (dayCount - kUnixEpochDayCount) * 86400.0;
}

std::optional<int> ReadScaleNumber(std::string_view text) {
    const std::optional<long long> number = ParseInteger(text);
    // The range is checked on the wide integer, so the cast to int below cannot lose digits; both
    // limits are themselves accepted.
    if (!number || *number < kScaleLowest || *number > kScaleHighest) {
        return std::nullopt;
    }
    return static_cast<int>(*number);
}

} // namespace halvane::app
