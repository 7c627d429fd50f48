#pragma once
// What the graph and profile windows draw: series titles and styles, axis rules, the
// points a sample gives, and the numbers the chart scale dialog accepts.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/channel_store.h"

namespace halvane::app {

// A series keeps at most this many points: the store's capacity plus the newest.
constexpr int kMaxSeriesPoints = SampleCapacity + 1;
// Value axes of the graph stand this far apart at the left of the plot; the profile's
// horizontal axes this far apart below it.
constexpr int kGraphAxisSpacing = 60;
constexpr int kProfileAxisSpacing = 40;
// Margins of a chart without series.
constexpr int kGraphEmptyLeftMargin = 10;
constexpr int kProfileEmptyBottomMargin = 20;

struct Rgb {
    int Red = 0;
    int Green = 0;
    int Blue = 0;
    bool operator==(const Rgb&) const = default;
};

struct SeriesStyle {
    std::optional<Rgb> Colour; // none: the chart's own colour for the series
    bool Dotted = false;
};

// Colour and line by series title: each known text the title contains sets them, a
// later one overriding an earlier ("Calc. SOUND VELOCITY" ends grey and dotted).
SeriesStyle StyleForTitle(std::string_view title);

// A graph value axis runs downwards for depths and pressures in these units.
bool ValueAxisInverted(std::string_view title);

// "DEPTH, " and the pressure channel's unit, or "DEPTH, DBAR" without one.
std::string DepthAxisTitle(const ChannelStore& store);

struct ChartPoint {
    double X = 0;
    double Y = 0;
};

// Date and time of a sample as one day count, to the millisecond.
double SampleDateTime(const ChannelStore& store, int sample);
// Graph point of sample i for a slot: (date-time, value); a value that is not a number
// plots as 0 at its time.
ChartPoint GraphPoint(const ChannelStore& store, int slot, int sample);
// Profile point of sample i for a slot: (value, pressure); (0, 0) when either text is not
// a number. No pressure channel: no point.
std::optional<ChartPoint> ProfilePoint(const ChannelStore& store, int slot, int sample);

// Seconds since 1 January 1970 of a day count, as the chart's date-time axis counts.
double ChartSeconds(double dayCount);

// The chart scale dialog's limits and its reading of a typed number.
constexpr int kScaleLowest = -9999;
constexpr int kScaleHighest = 9999;
// A whole number within the limits, blanks allowed around it; anything else is refused.
std::optional<int> ReadScaleNumber(std::string_view text);

} // namespace halvane::app
