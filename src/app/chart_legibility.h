#pragma once
// What keeps a chart readable at any window size: how far apart axis labels stand (from
// the width of a label, never touching), how much room each stacked value axis takes, and
// series colours bright enough on the chart's dark background.

#include <vector>

#include "app/chart_view_rules.h"

namespace halvane::app {

// How many steps between labels fit along an axis of `axisLength` pixels when each label
// takes `labelExtent` pixels along it and neighbours keep at least `gap` pixels between
// them. 0 when not even two labels fit: the steps below then leave at most one.
int MaxLabelCount(int axisLength, int labelExtent, int gap);

// The step between value labels: the least 1, 2, 2.5 or 5 times a power of ten that puts
// at most `maxLabels` steps on `range`, and never finer than `leastStep`.
// (Steps of at least range / maxLabels keep labels length / maxLabels pixels apart.)
double ValueTickStep(double range, int maxLabels, double leastStep);

// The step between date-time labels, in seconds: the least of 1, 2, 5, 10, 15 and 30
// seconds, 1, 2, 5, 10, 15 and 30 minutes, 1, 2, 3, 6 and 12 hours, 1, 2, 7, 14 days (and
// whole multiples of 28 days beyond) that puts at most `maxLabels` steps on the range.
double TimeTickStep(double rangeSeconds, int maxLabels);

// Offsets of value axes stacked side by side, the first at 0: each further axis stands the
// width of the one before it away, and never less than `leastSpacing`. The last entry is
// the total room, for the chart's margin (so the result has one entry more than widths).
std::vector<int> StackedAxisOffsets(const std::vector<int>& axisWidths, int leastSpacing);

// The least room a chart keeps for its plot beside stacked axes: a third of what axes and
// plot share, and never less than this many pixels.
constexpr int kLeastPlotExtent = 40;

// How many of the stacked axes (`offsets` as StackedAxisOffsets gives them) fit in
// `extent` pixels shared by axes and plot while the plot keeps its least room. More
// channels than the window has room for would otherwise push the plot to nothing (or
// less): the series of the axes left out are still drawn, and a larger window shows them.
int StackedAxesThatFit(const std::vector<int>& offsets, int extent);

// WCAG contrast ratio of two colours (1 for equal ones, 21 for black on white).
double ContrastRatio(Rgb a, Rgb b);

// The colour itself when it stands out from the background by `leastRatio`, else the same
// hue mixed towards white until it does.
Rgb WithContrast(Rgb colour, Rgb background, double leastRatio);

// Least contrast of a line on the chart: dotted lines, which show only half their length,
// need more.
constexpr double kSolidLineContrast = 4.5;
constexpr double kDottedLineContrast = 7.0;

} // namespace halvane::app
