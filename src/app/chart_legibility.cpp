/*
 * Computes label steps, axis room and line colours for charts from plain numbers, without keeping
 * any state. A label count from MaxLabelCount feeds the two step functions, where 0 asks for a
 * step longer than the range. Offsets from StackedAxisOffsets go to StackedAxesThatFit, which
 * decides how many axes leave the plot enough room. Colours are judged by relative luminance and
 * lightened until they stand out.
 */
#include "app/chart_legibility.h"

#include <algorithm>
#include <cmath>

namespace halvane::app {
namespace {

// Undoes the sRGB curve, because the luminance weights apply to linear light; 0 gives 0 and 255
// gives 1.
double Linear(int channel) {
    const double c = std::clamp(channel, 0, 255) / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(Rgb c) {
    return 0.2126 * Linear(c.Red) + 0.7152 * Linear(c.Green) + 0.0722 * Linear(c.Blue);
}

} // namespace

int MaxLabelCount(int axisLength, int labelExtent, int gap) {
    // At least 1, so the division below is defined even for an empty label.
    const int pitch = std::max(1, labelExtent + std::max(0, gap));
    return std::max(0, axisLength / pitch);
}

double ValueTickStep(double range, int maxLabels, double leastStep) {
    range = std::abs(range);
    if (!(range > 0) || !std::isfinite(range)) {
        return std::max(leastStep, 1.0);
    }
    if (maxLabels < 1) {
        // Not even two labels fit: a step longer than the range leaves at most one.
        const double step = ValueTickStep(range, 1, leastStep);
        return step > range ? step : 2 * step;
    }
    // For a range of 10 and 3 labels, raw is 3.33 and magnitude 1, so 1, 2 and 2.5 are passed over
    // and the step is 5.
    const double raw = range / maxLabels;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    double step = 10 * magnitude;
    for (const double mantissa : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        // A little tolerance, so a step that is exactly right is not passed over.
        if (mantissa * magnitude >= raw * (1 - 1e-9)) {
            step = mantissa * magnitude;
            break;
        }
    }
    return std::max(step, leastStep);
}

double TimeTickStep(double rangeSeconds, int maxLabels) {
    static const double kSteps[] = {1,    2,    5,    10,    15,    30,    60,    120,    300,    600,    900,
                                    1800, 3600, 7200, 10800, 21600, 43200, 86400, 172800, 604800, 1209600};
    if (maxLabels < 1) {
        const double step = TimeTickStep(rangeSeconds, 1);
        // A range of 60 gives a step of 60, which could still show a label at both ends, so it
        // becomes 120.
        return step > std::abs(rangeSeconds) ? step : 2 * step;
    }
    const double raw = std::abs(rangeSeconds) / maxLabels;
    for (const double step : kSteps) {
        if (step >= raw * (1 - 1e-9)) {
            return step;
        }
    }
    constexpr double kFourWeeks = 28 * 86400.0;
    // Beyond 14 days the step is rounded up to whole four-week blocks: 30 days becomes 56.
    return std::ceil(raw / kFourWeeks) * kFourWeeks;
}

std::vector<int> StackedAxisOffsets(const std::vector<int>& axisWidths, int leastSpacing) {
    std::vector<int> offsets{0};
    for (const int width : axisWidths) {
        offsets.push_back(offsets.back() + std::max(width, leastSpacing));
    }
    return offsets;
}

int StackedAxesThatFit(const std::vector<int>& offsets, int extent) {
    // With an extent of 300 the plot keeps 100, so offsets 0, 60, 120, 180, 240 leave room for
    // three axes.
    const int room = extent - std::max(kLeastPlotExtent, extent / 3);
    int fit = 0;
    while (fit + 1 < static_cast<int>(offsets.size()) && offsets[static_cast<std::size_t>(fit) + 1] <= room) {
        ++fit;
    }
    return fit;
}

double ContrastRatio(Rgb a, Rgb b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Rgb WithContrast(Rgb colour, Rgb background, double leastRatio) {
    Rgb mixed = colour;
    // The condition tests the previous pass's mix, and the first pass repeats the colour
    // unchanged. At 100 percent the mix is white, which is returned even if it misses the ratio.
    for (int percent = 0; percent <= 100 && ContrastRatio(mixed, background) < leastRatio; percent += 5) {
        const auto towardsWhite = [percent](int c) { return c + (255 - c) * percent / 100; };
        mixed = {towardsWhite(colour.Red), towardsWhite(colour.Green), towardsWhite(colour.Blue)};
    }
    return mixed;
}

} // namespace halvane::app
