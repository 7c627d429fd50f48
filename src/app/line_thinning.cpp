#include "app/line_thinning.h"

#include <algorithm>
#include <cmath>

namespace halvane::app {

namespace {

// The stretch being gathered on one pixel line.
struct OpenSpan {
    double Line = 0; // as a number: lines far out of sight need not fit an int
    double From = 0;
    double To = 0;
    void Widen(double across) {
        From = std::min(From, across);
        To = std::max(To, across);
    }
};

} // namespace

std::vector<PixelSpan> ThinnedSpans(const std::vector<PixelPoint>& points, PixelLines lines, int firstLine,
                                    int lastLine) {
    const bool columns = lines == PixelLines::Columns;
    std::vector<PixelSpan> spans;
    spans.reserve(std::min<std::size_t>(points.size(),
                                        4 * static_cast<std::size_t>(std::max(0, lastLine - firstLine + 1))));
    const auto close = [&](const OpenSpan& s) {
        if (s.Line >= firstLine && s.Line <= lastLine) {
            spans.push_back({static_cast<int>(s.Line), s.From, s.To});
        }
    };
    bool open = false; // false at the start and after a gap
    OpenSpan span;
    double lastAlong = 0;
    double lastAcross = 0;
    for (const PixelPoint& p : points) {
        const double along = columns ? p.X : p.Y;
        const double across = columns ? p.Y : p.X;
        if (std::isnan(along) || std::isnan(across)) {
            if (open) {
                close(span);
            }
            open = false;
            continue;
        }
        if (open && along >= span.Line && along < span.Line + 1) {
            span.Widen(across); // most points: still on the same pixel line
            lastAlong = along;
            lastAcross = across;
            continue;
        }
        const double line = std::floor(along);
        if (!open) {
            span = {line, across, across};
        } else if (line == span.Line) {
            span.Widen(across); // so far out that a pixel is below the numbers' resolution
        } else {
            // The segment from the last point crosses into other pixel lines: where it
            // crosses each boundary ends what it lights on one line and starts the next.
            const auto acrossAt = [&](double boundary) {
                return lastAcross + (boundary - lastAlong) / (along - lastAlong) * (across - lastAcross);
            };
            const double step = line > span.Line ? 1 : -1;
            span.Widen(acrossAt(step > 0 ? span.Line + 1 : span.Line));
            close(span);
            // Lines passed through on the way, those in sight only.
            const double low = std::max(std::min(span.Line, line) + 1, static_cast<double>(firstLine));
            const double high = std::min(std::max(span.Line, line) - 1, static_cast<double>(lastLine));
            for (double k = step > 0 ? low : high; k >= low && k <= high; k += step) {
                OpenSpan through{k, acrossAt(k), acrossAt(k)};
                through.Widen(acrossAt(k + 1));
                close(through);
            }
            const double entry = acrossAt(step > 0 ? line : line + 1);
            span = {line, entry, entry};
            span.Widen(across);
        }
        open = true;
        lastAlong = along;
        lastAcross = across;
    }
    if (open) {
        close(span);
    }
    return spans;
}

} // namespace halvane::app
